/*
 * Runs the layout's searches on one still frame and keeps what each gave, then makes new Plugin
 * data from the same frame. Set the dictionary and the frame before runAll; its outcomes then
 * supply the finds from which rerun and runAsGiven measure relative entries, and boxOf turns an
 * outcome into a rectangle. The kept outcomes point at entries of the current layout, so whatever
 * replaces the layout also drops them. Saved pictures pass through the folder's history.
 */
#include "automation/screen_check.h"

#include <algorithm>
#include <filesystem>

#include "automation/engine_plugin.h"
#include "automation/layout_file.h"
#include "automation/searching.h"
#include "catalogue/search_catalogue.h"
#include "catalogue/sightings.h"
#include "vision/bmp.h"
#include "vision/dictionary.h"
#include "vision/path_case.h"

namespace {

// The screen check never clicks.
class NoInput : public InputSink {
public:
    void move(Point) override {}
    void click(Point, MouseButton) override {}
};

bool isSafePictureName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    // The length is given because the list holds a NUL byte; taken from the literal alone, the
    // view would end after "|". "|" is refused because it separates the names in an entry's text.
    return name.find_first_of(std::string_view("/\\|\0\t\r\n", 8)) == std::string_view::npos;
}

}  // namespace

// The plugin keeps working on frames_ and *input_, so both must be declared before plugin_ in the
// class: members are built in that order and destroyed in reverse.
ScreenCheck::ScreenCheck(std::string runDir)
    : runDir_(std::move(runDir)),
      input_(std::make_unique<NoInput>()),
      plugin_(std::make_unique<EnginePlugin>(frames_, *input_)) {
    plugin_->bindWindow();
    reloadLayout();
}

void ScreenCheck::reloadLayout() {
    LoadedLayout loaded = readLayoutFile(runDir_);
    layout_ = std::move(loaded.layout);
    layoutProblems_ = std::move(loaded.problems);
    // The outcomes name entries of the layout they were run with.
    outcomes_.clear();
}

void ScreenCheck::useLayout(LoadedLayout loaded) {
    layout_ = std::move(loaded.layout);
    layoutProblems_ = std::move(loaded.problems);
    // The outcomes hold plain pointers to entries taken from the previous layout, which may be
    // gone once layout_ lets go of it.
    outcomes_.clear();
}

// Defined here because the header only declares InputSink and EnginePlugin, and unique_ptr needs
// the complete types to delete them.
ScreenCheck::~ScreenCheck() = default;

void ScreenCheck::setDictionary(const std::string& path) {
    dictionaryPath_ = path;
    reloadDictionary();
}

// The dictionary is loaded twice: the plugin searches with its own, while boxOf measures found
// texts with dictionary_. Reload both together, or the boxes would follow old glyphs.
void ScreenCheck::reloadDictionary() {
    plugin_->setDictionary(0, dictionaryPath_);
    dictionary_ = Dictionary::load(dictionaryPath_);
}

void ScreenCheck::setFrame(Image frame) { frames_.setPicture(std::move(frame)); }

const std::vector<EntryOutcome>& ScreenCheck::runAll() {
    outcomes_.clear();
    Sightings seen;
    for (const Search& entry : layout_->searches()) {
        SearchResult result = runSearch(*plugin_, runDir_, entry, seen);
        // Noted before the next entry runs, since a later relative entry may be measured from this
        // point.
        if (result.ran && isFound(result.point)) seen.note(entry, result.point);
        outcomes_.push_back({&entry, std::move(result)});
    }
    return outcomes_;
}

// Replaces the kept outcome of the same name. If there is none, as after a layout change, the new
// outcome is only returned. Entries measured from this one keep their earlier outcomes until they
// are run again.
EntryOutcome ScreenCheck::rerun(const Search& given) {
    // The entry as the layout has it, whichever copy the caller holds.
    const Search& entry = layout_->search(given);
    Sightings seen;
    for (const EntryOutcome& o : outcomes_)
        if (o.search->name != entry.name && o.result.ran && isFound(o.result.point))
            seen.note(*o.search, o.result.point);
    EntryOutcome outcome{&entry, runSearch(*plugin_, runDir_, entry, seen)};
    for (EntryOutcome& o : outcomes_)
        if (o.search->name == entry.name) o = outcome;
    return outcome;
}

// The returned outcome points at the caller's own entry, which must therefore outlive it.
EntryOutcome ScreenCheck::runAsGiven(const Search& entry) {
    Sightings seen;
    for (const EntryOutcome& o : outcomes_)
        if (o.search->name != entry.name && o.result.ran && isFound(o.result.point))
            seen.note(*o.search, o.result.point);
    return {&entry, runSearch(*plugin_, runDir_, entry, seen)};
}

FileOutcome ScreenCheck::picturePath(std::string_view name) const {
    if (!isSafePictureName(name))
        return {
            {},
            "a picture name must not be empty, start with a dot, or hold / \\ | or line breaks"};
    // ok() on this result vouches for the name only; the file itself may not exist yet.
    return {resolvePathIgnoringCase(runDir_ + "/Plugin/" + std::string(name) + ".bmp"), {}};
}

FileOutcome ScreenCheck::savePicture(const Rect& area, std::string_view name) {
    return savePicture(pictureOf(area), name);
}

FileOutcome ScreenCheck::savePicture(const Image& picture, std::string_view name) {
    FileOutcome out = picturePath(name);
    if (!out.ok()) return out;
    if (picture.empty()) return {out.path, "the area lies outside the picture"};
    const std::vector<std::uint8_t> bytes = encodeBmp24(picture);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Folder and file name come from the resolved path, so a picture stored under other letter
    // case is replaced instead of gaining a twin.
    const std::string folder = std::filesystem::path(out.path).parent_path().string();
    const std::string file = std::filesystem::path(out.path).filename().string();
    if (auto error = PluginHistory(folder).save(file, text)) return {out.path, *error};
    return out;
}

Image ScreenCheck::pictureOf(const Rect& area) { return frames_.capture(area).image; }

PluginHistory ScreenCheck::history() const {
    return PluginHistory(resolvePathIgnoringCase(runDir_ + "/Plugin"));
}

std::variant<TextLesson, std::string> ScreenCheck::prepareText(const Rect& area,
                                                               const ColorFormat& format,
                                                               std::string_view text,
                                                               TextLesson::Form form) const {
    return TextLesson::prepare(frames_.picture(), area, format, text, dictionaryPath_, form);
}

// Corners are inclusive: a picture 10 wide found at x = 100 ends at 109. A pixel at x = 50 gets 48
// to 52.
Rect ScreenCheck::boxOf(const EntryOutcome& o) const {
    const SearchResult& r = o.result;
    if (!r.ran) return {};
    if (!r.found || o.search->kind == SearchKind::Read) return r.area;
    if (o.search->kind == SearchKind::Pixel)
        return {r.area.x1 - 2, r.area.y1 - 2, r.area.x1 + 2, r.area.y1 + 2};
    const Point at = r.point;
    if (o.search->kind == SearchKind::Picture) {
        std::string_view names = o.search->text;
        while (true) {
            const std::size_t bar = names.find('|');
            // The size comes from the first listed picture whose file can be read. If none can,
            // the box is the single point of the find.
            if (const FileOutcome file = picturePath(names.substr(0, bar)); file.ok())
                if (const auto picture = readBmpFile(file.path))
                    return {at.x, at.y, at.x + picture->width - 1, at.y + picture->height - 1};
            if (bar == std::string_view::npos) return {at.x, at.y, at.x, at.y};
            names.remove_prefix(bar + 1);
        }
    }
    // A text: its whole-word entry, or its characters side by side.
    int width = 0, height = 0;
    for (const Glyph& g : dictionary_.glyphs)
        if (g.text == o.search->text) return {at.x, at.y, at.x + g.width - 1, at.y + g.height - 1};
    for (const std::string& c : splitUtf8(o.search->text))
        for (const Glyph& g : dictionary_.glyphs)
            if (g.text == c) {
                // One blank column is counted between characters: widths 7 and 8 give 7, then 7 +
                // 8 + 1 = 16. Only the first glyph of a character counts, and a character without
                // a glyph adds nothing.
                width += g.width + (width > 0 ? 1 : 0);
                height = std::max(height, g.height);
                break;
            }
    // The lower limit of 1 keeps the box at least one pixel in size when no character has a glyph.
    return {at.x, at.y, at.x + std::max(width, 1) - 1, at.y + std::max(height, 1) - 1};
}

std::string firstPictureName(const Search& entry) {
    if (entry.kind != SearchKind::Picture) return {};
    return std::string(entry.text.substr(0, entry.text.find('|')));
}
