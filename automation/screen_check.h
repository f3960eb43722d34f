#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "automation/search_result.h"
#include "automation/still_frame_source.h"
#include "catalogue/layout.h"
#include "catalogue/layout_changes.h"
#include "catalogue/search.h"
#include "core/plugin_history.h"
#include "vision/color_format.h"
#include "vision/dictionary.h"
#include "vision/text_lesson.h"

class EnginePlugin;
class InputSink;

// A file the screen check writes: its path, or why it could not.
struct FileOutcome {
    std::string path;
    std::string error;
    bool ok() const { return error.empty(); }
};

// One catalogue entry and what it gave on the still frame.
struct EntryOutcome {
    const Search* search = nullptr;
    SearchResult result;
};

// The routines' searches run on a still picture of the client area with the
// Plugin data of a run directory, and the making of that data from the
// picture: the logic of the program's screen check window, without widgets,
// so that scripts and tests do the same without a display.
class ScreenCheck {
public:
    // runDir: the folder that holds Plugin/ (its name in any letter case).
    explicit ScreenCheck(std::string runDir);
    ~ScreenCheck();

    // The dictionary the text searches read: the one the settings select.
    void setDictionary(const std::string& path);
    const std::string& dictionaryPath() const { return dictionaryPath_; }

    // The layout the searches run with: the defaults with the run folder's
    // change file, read at construction and by reloadLayout (after a save).
    // The problems name the faulty changes, whose entries keep their defaults.
    void reloadLayout();
    // Runs with a layout made from changes not saved yet (the window's
    // edits), until the next reloadLayout.
    void useLayout(LoadedLayout loaded);
    const Layout& layout() const { return *layout_; }
    const std::vector<std::string>& layoutProblems() const { return layoutProblems_; }

    void setFrame(Image frame);
    Image frame() const { return frames_.picture(); }

    // Runs every entry of the catalogue in its order, as the routines run
    // them with the layout; the outcomes name the layout's entries; a relative entry is measured
    // from what earlier entries found, and does not run when its base found nothing.
    const std::vector<EntryOutcome>& runAll();
    const std::vector<EntryOutcome>& outcomes() const { return outcomes_; }
    // Runs one entry again (after its picture or glyphs changed) with the
    // finds of the last runAll, and keeps its new outcome.
    EntryOutcome rerun(const Search& entry);
    // Runs an entry exactly as given (an area the layout does not have yet),
    // with the finds of the last runAll; keeps nothing.
    EntryOutcome runAsGiven(const Search& entry);

    // Where an entry's find lies on the frame: the found picture's or text's
    // box, the area of a read, a small square around a pixel; for an entry
    // that found nothing, its area. Empty for an entry that did not run.
    Rect boxOf(const EntryOutcome& outcome) const;

    // The picture file an entry's name stands for: <runDir>/Plugin/NAME.bmp,
    // or the existing file of that name in any letter case. An error message
    // for a name that is empty or would leave the folder.
    FileOutcome picturePath(std::string_view name) const;
    // The area of the frame as a picture would hold it; empty outside it.
    Image pictureOf(const Rect& area);
    // Saves the area of the frame as that picture, a 24-bit BMP as the
    // routines read it (through a temporary file and a rename, so a routine
    // reading it meanwhile sees the old picture or the new one). A picture
    // it replaces is kept in the Plugin folder's history first.
    FileOutcome savePicture(const Rect& area, std::string_view name);
    // Saves a picture taken before (the one shown to the user), the same way.
    FileOutcome savePicture(const Image& picture, std::string_view name);

    // The history of the Plugin folder, which every save here goes through.
    PluginHistory history() const;

    // Cuts a text out of the area of the frame for the dictionary; nothing is
    // stored until the lesson's store(). After storing, call
    // reloadDictionary() so the searches read the new glyphs.
    std::variant<TextLesson, std::string> prepareText(
        const Rect& area, const ColorFormat& format, std::string_view text,
        TextLesson::Form form = TextLesson::Form::Glyphs) const;
    void reloadDictionary();

private:
    std::string runDir_;
    std::string dictionaryPath_;
    StillFrameSource frames_;
    std::unique_ptr<InputSink> input_;
    std::unique_ptr<EnginePlugin> plugin_;
    std::vector<EntryOutcome> outcomes_;
    std::shared_ptr<const Layout> layout_;
    std::vector<std::string> layoutProblems_;
    Dictionary dictionary_;
};

// The first picture name of a picture entry ("任务+" of "任务+|任务-"), or ""
// for other kinds.
std::string firstPictureName(const Search& entry);
