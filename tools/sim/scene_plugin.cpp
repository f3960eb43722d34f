/*
 * Answers the plugin's operations from a Scene, on the scheduler's virtual time. Each operation
 * first calls checkStop(), then does its work, records a TraceEntry and finally spends its virtual
 * time in cost(). The scene and the mouse position are shared between threads and used under
 * mutex_, which is released before the scheduler, the trace or the settings file is called.
 * Clicks, reloads, status texts and due timers can make the scene return config items, which are
 * written to the settings once the lock is gone.
 */
#include "tools/sim/scene_plugin.h"

#include <cstdint>
#include <fstream>

#include "settings/settings_file.h"
#include "tools/sim/virtual_scheduler.h"

namespace {

// Areas larger than this are not captured (a capture covers at most the
// client area; this bound only keeps a mistaken area from using gigabytes).
constexpr int kMaxCaptureSide = 4096;

// Appends the lowest byte first, as BMP headers need: the value 0x0102 in two bytes becomes 02 01.
void putLe(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// The second argument is a character offset, not a channel number: in "rrggbb" red is at 0, green
// at 2 and blue at 4. For "ff8000" and offset 2 the result is 128.
int hexByte(const std::string& color, int at) {
    return std::stoi(color.substr(static_cast<std::size_t>(at), 2), nullptr, 16);
}

}  // namespace

ScenePlugin::ScenePlugin(Scene scene, VirtualScheduler& scheduler, Trace& trace,
                         SettingsFile& settings, std::string runDir)
    : scene_(std::move(scene)),
      scheduler_(scheduler),
      trace_(trace),
      settings_(settings),
      runDir_(std::move(runDir)) {
    // A scene built in C++ has not passed through fromJson(), so it is checked here as well. A
    // SceneError leaves the constructor, and no plugin exists to run the faulty scene.
    scene_.validate();
}

Point ScenePlugin::mouse() const {
    std::lock_guard lock(mutex_);
    return mouse_;
}

// Replaces every occurrence, since one argument can hold several paths joined by "|". With the run
// directory /tmp/r, "/tmp/r/a.bmp|/tmp/r/b.bmp" becomes "<run>/a.bmp|<run>/b.bmp", so the trace
// does not depend on where the run took place. The check for an empty directory is needed: an
// empty string is found at position 0 each time, and the loop would never end.
std::string ScenePlugin::shortPath(std::string_view path) const {
    if (runDir_.empty()) return std::string(path);
    std::string out;
    while (true) {
        const auto at = path.find(runDir_);
        if (at == std::string_view::npos) break;
        out += path.substr(0, at);
        out += "<run>";
        path.remove_prefix(at + runDir_.size());
    }
    out += path;
    return out;
}

// Time and thread name are filled in here, so callers leave them unset. Operations record before
// they call cost(), so an entry bears the time before the operation's own wait.
void ScenePlugin::record(TraceEntry entry) {
    entry.timeMs = scheduler_.now();
    entry.thread = scheduler_.currentThreadName();
    trace_.add(std::move(entry));
}

void ScenePlugin::writeConfig(const std::vector<SceneRule::ConfigItem>& items) {
    if (items.empty()) return;
    std::vector<SettingsFile::Item> out;
    for (const auto& i : items) out.push_back({i.section, i.key, i.value});
    settings_.writeSettings(out);
}

// Call this without holding mutex_; otherwise other threads that need the scene would be blocked
// for the length of the wait.
void ScenePlugin::cost() { scheduler_.wait(scene_.operationMs); }

void ScenePlugin::reload() {
    // The time is read before locking, so the scheduler is never called with mutex_ held. status()
    // and clickAtMouse() follow the same order.
    const auto now = scheduler_.now();
    std::vector<SceneRule::ConfigItem> items;
    {
        std::lock_guard lock(mutex_);
        items = scene_.reload(now);
    }
    writeConfig(items);
}

void ScenePlugin::status(const std::string& text) {
    const auto now = scheduler_.now();
    std::vector<SceneRule::ConfigItem> items;
    {
        std::lock_guard lock(mutex_);
        items = scene_.status(text, now);
    }
    writeConfig(items);
}

std::optional<std::int64_t> ScenePlugin::nextEventTime() {
    std::lock_guard lock(mutex_);
    return scene_.nextEventTime();
}

void ScenePlugin::fireDue(std::int64_t now) {
    std::vector<SceneRule::ConfigItem> items;
    {
        std::lock_guard lock(mutex_);
        items = scene_.fireDue(now);
    }
    writeConfig(items);
}

void ScenePlugin::doBindWindow() {
    scheduler_.checkStop();
    TraceEntry e;
    e.step = Step::BindWindow;
    record(std::move(e));
    cost();
}

void ScenePlugin::doSetDictionary(int slot, const std::string& path) {
    scheduler_.checkStop();
    TraceEntry e;
    e.step = Step::SetDictionary;
    // The ms field carries the slot number here, not a duration.
    e.ms = slot;
    e.text = shortPath(path);
    record(std::move(e));
    cost();
}

// The similarity is only recorded; the scene's search does not receive it. If the search throws,
// for instance on a malformed colour format, the operation leaves no trace entry and spends no
// virtual time.
Point ScenePlugin::doFindText(const Rect& area, std::string_view text, std::string_view colorFormat,
                              double similarity) {
    scheduler_.checkStop();
    Point found;
    {
        std::lock_guard lock(mutex_);
        found = scene_.findText(area, text, colorFormat);
    }
    TraceEntry e;
    e.step = Step::FindText;
    e.area = area;
    e.text = std::string(text);
    e.color = std::string(colorFormat);
    e.similarity = similarity;
    e.point = found;
    record(std::move(e));
    cost();
    return found;
}

// The colour tolerance and the similarity go only into the trace; area, paths and direction alone
// decide the result.
Point ScenePlugin::doFindPicture(const Rect& area, std::string_view paths,
                                 std::string_view deltaColor, double similarity, int direction) {
    scheduler_.checkStop();
    Point found;
    {
        std::lock_guard lock(mutex_);
        found = scene_.findPicture(area, paths, direction);
    }
    TraceEntry e;
    e.step = Step::FindPicture;
    e.area = area;
    e.text = shortPath(paths);
    e.color = std::string(deltaColor);
    e.similarity = similarity;
    e.direction = direction;
    e.point = found;
    record(std::move(e));
    cost();
    return found;
}

std::string ScenePlugin::doReadText(const Rect& area, std::string_view colorFormat,
                                    double similarity) {
    scheduler_.checkStop();
    std::string text;
    {
        std::lock_guard lock(mutex_);
        text = scene_.readText(area, colorFormat);
    }
    TraceEntry e;
    e.step = Step::ReadText;
    e.area = area;
    e.color = std::string(colorFormat);
    e.similarity = similarity;
    e.result = text;
    record(std::move(e));
    cost();
    return text;
}

// Writes the area as an uncompressed 24-bit BMP, both corner points included. An empty or
// oversized area and a failed write all give false, and these cases are still recorded and cost
// time like a success.
bool ScenePlugin::doCaptureRegion(const Rect& area, const std::string& bmpPath) {
    scheduler_.checkStop();
    bool ok = !area.empty() && area.width() <= kMaxCaptureSide && area.height() <= kMaxCaptureSide;
    if (ok) {
        const int w = area.width(), h = area.height();
        // BMP rows are padded to a multiple of four bytes. A width of 5 has 15 bytes of colour and
        // a stride of 16; a width of 4 has 12 and needs no padding. At the largest allowed size
        // the image takes 12288 * 4096 = 50,331,648 bytes, so the product fits an int.
        const int stride = (w * 3 + 3) / 4 * 4;
        const auto imageSize = static_cast<std::uint32_t>(stride * h);
        std::string bmp;
        bmp.reserve(54 + imageSize);
        bmp += "BM";
        // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of
        // the pixel data written below.
        putLe(bmp, 54 + imageSize, 4);
        putLe(bmp, 0, 4);
        putLe(bmp, 54, 4);
        putLe(bmp, 40, 4);
        putLe(bmp, static_cast<std::uint32_t>(w), 4);
        // A positive height tells readers that the bottom row comes first, which the loop below
        // must match.
        putLe(bmp, static_cast<std::uint32_t>(h), 4);
        putLe(bmp, 1, 2);
        putLe(bmp, 24, 2);
        putLe(bmp, 0, 4);
        putLe(bmp, imageSize, 4);
        putLe(bmp, 2835, 4);
        putLe(bmp, 2835, 4);
        putLe(bmp, 0, 4);
        putLe(bmp, 0, 4);
        {
            // Held for the whole image, so that no rule can change the scene between two pixels.
            std::lock_guard lock(mutex_);
            // Rows bottom-up, pixels as blue, green, red.
            for (int y = area.y2; y >= area.y1; --y) {
                for (int x = area.x1; x <= area.x2; ++x) {
                    const std::string c = scene_.pixelColor({x, y});
                    bmp += static_cast<char>(hexByte(c, 4));
                    bmp += static_cast<char>(hexByte(c, 2));
                    bmp += static_cast<char>(hexByte(c, 0));
                }
                bmp.append(static_cast<std::size_t>(stride - w * 3), '\0');
            }
        }
        std::ofstream out(bmpPath, std::ios::binary | std::ios::trunc);
        out.write(bmp.data(), static_cast<std::streamsize>(bmp.size()));
        // Flushing first matters, because a write error may show only when the buffer reaches the
        // file. A file that could not be opened is caught here too, as the stream stays in its
        // failed state.
        ok = static_cast<bool>(out.flush());
    }
    TraceEntry e;
    e.step = Step::Capture;
    e.area = area;
    e.text = shortPath(bmpPath);
    e.result = ok ? "ok" : "failed";
    record(std::move(e));
    cost();
    return ok;
}

void ScenePlugin::doMoveTo(int x, int y) {
    scheduler_.checkStop();
    {
        std::lock_guard lock(mutex_);
        mouse_ = {x, y};
    }
    TraceEntry e;
    e.step = Step::Move;
    e.point = {x, y};
    record(std::move(e));
    cost();
}

void ScenePlugin::doLeftClick() { clickAtMouse(false); }

void ScenePlugin::doItemAction() { clickAtMouse(true); }

// A left click, or the right click of itemAction, at the mouse position: the
// scene's click rules fire and the trace records it.
void ScenePlugin::clickAtMouse(bool right) {
    scheduler_.checkStop();
    const auto now = scheduler_.now();
    Point at;
    std::vector<SceneRule::ConfigItem> items;
    {
        // Position and click share one lock, so a move by another thread cannot slip in between
        // and the trace shows the point that was really clicked.
        std::lock_guard lock(mutex_);
        at = mouse_;
        items = scene_.click(at, right, now);
    }
    // Done before cost(), so the new settings are already written when the click's wait begins.
    writeConfig(items);
    TraceEntry e;
    e.step = right ? Step::RightClick : Step::Click;
    e.point = at;
    record(std::move(e));
    cost();
}

std::string ScenePlugin::doGetPixelColor(int x, int y) {
    scheduler_.checkStop();
    std::string color;
    {
        std::lock_guard lock(mutex_);
        color = scene_.pixelColor({x, y});
    }
    TraceEntry e;
    e.step = Step::PixelColor;
    e.point = {x, y};
    e.result = color;
    record(std::move(e));
    cost();
    return color;
}
