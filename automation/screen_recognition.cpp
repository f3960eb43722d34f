/*
 * Tells which screens a frame shows by running the catalogue's marks and coloured pixels and
 * collecting the screen names of those that found something. recogniseScreens runs the searches
 * and screensShown judges their outcomes; StillScreenRecogniser feeds both from a single picture
 * through a plugin of its own.
 */
#include "automation/screen_recognition.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "automation/engine_plugin.h"
#include "automation/searching.h"
#include "automation/still_frame_source.h"
#include "catalogue/search_catalogue.h"
#include "catalogue/sightings.h"

namespace {

// Splits a "|" list, so "hud|welfare" adds two names. Empty parts and names already in out are
// skipped, which keeps the order of first appearance.
void addScreens(std::vector<std::string>& out, std::string_view screens) {
    while (!screens.empty()) {
        const std::size_t bar = screens.find('|');
        const std::string screen(screens.substr(0, bar));
        if (!screen.empty() && std::find(out.begin(), out.end(), screen) == out.end())
            out.push_back(screen);
        if (bar == std::string_view::npos) break;
        screens.remove_prefix(bar + 1);
    }
}

// The still picture's plugin never clicks.
class NoInput : public InputSink {
public:
    void move(Point) override {}
    void click(Point, MouseButton) override {}
};

}  // namespace

// The screens list and the kind alone decide; the size of the area and whether it is relative play
// no part.
bool marksScreen(const Search& entry) {
    return !entry.screens.empty() && entry.kind != SearchKind::Pixel;
}

bool supportsScreen(const Search& entry) {
    return !entry.screens.empty() && entry.kind == SearchKind::Pixel && !entry.text.empty();
}

std::vector<std::string> screensShown(std::span<const EntryOutcome> outcomes) {
    std::vector<std::string> screens;
    const auto found = [](const EntryOutcome& o) {
        return o.search != nullptr && o.result.ran && o.result.found;
    };
    for (const EntryOutcome& o : outcomes)
        if (found(o) && marksScreen(*o.search)) addScreens(screens, o.search->screens);
    // Without a mark, found pixels count for nothing. With a mark for hud and a pixel for welfare
    // the result is hud, welfare; with the pixel alone it is empty.
    if (screens.empty()) return screens;
    for (const EntryOutcome& o : outcomes)
        if (found(o) && supportsScreen(*o.search)) addScreens(screens, o.search->screens);
    return screens;
}

std::vector<std::string> recogniseScreens(ScreenPlugin& plugin, std::string_view runDir) {
    std::vector<EntryOutcome> outcomes;
    Sightings seen;
    for (const Search* entry : searchCatalogue()) {
        // Only entries run here are noted in seen, so the base of a relative entry must pass this
        // test too.
        if (!marksScreen(*entry) && !supportsScreen(*entry)) continue;
        SearchResult result = runSearch(plugin, runDir, *entry, seen);
        if (result.ran && isFound(result.point)) seen.note(*entry, result.point);
        outcomes.push_back({entry, std::move(result)});
    }
    return screensShown(outcomes);
}

std::string screensText(const std::vector<std::string>& screens) {
    if (screens.empty()) return "未识别到游戏画面";
    std::string text = "此画面：";
    for (std::size_t i = 0; i < screens.size(); ++i) text += (i > 0 ? "、" : "") + screens[i];
    return text;
}

// The plugin is built on frames and input, so it must stay declared after them. The last three
// members describe the dictionary file as it was when last loaded.
struct StillScreenRecogniser::Engine {
    StillFrameSource frames;
    NoInput input;
    EnginePlugin plugin{frames, input};
    std::string dictionary;
    std::filesystem::file_time_type dictionaryTime{};
    std::uintmax_t dictionarySize = 0;
};

StillScreenRecogniser::StillScreenRecogniser(std::string runDir)
    : runDir_(std::move(runDir)), engine_(std::make_unique<Engine>()) {
    engine_->plugin.bindWindow();
}

// Engine is complete only in this file, so the destructor that deletes it must be defined here.
StillScreenRecogniser::~StillScreenRecogniser() = default;

std::vector<std::string> StillScreenRecogniser::recognise(Image frame,
                                                          const std::string& dictionary) {
    Engine& e = *engine_;
    std::error_code ec;
    // Taken before the load, so a change made during loading shows as a difference at the next
    // call. A missing file yields the minimum time and size 0, so its return is noticed as well.
    const auto time = std::filesystem::last_write_time(dictionary, ec);
    const auto size = ec ? 0 : std::filesystem::file_size(dictionary, ec);
    if (dictionary != e.dictionary || time != e.dictionaryTime || size != e.dictionarySize) {
        e.plugin.setDictionary(0, dictionary);
        e.dictionary = dictionary;
        e.dictionaryTime = time;
        e.dictionarySize = size;
    }
    e.frames.setPicture(std::move(frame));
    return recogniseScreens(e.plugin, runDir_);
}
