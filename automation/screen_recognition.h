#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "automation/screen_check.h"
#include "catalogue/search.h"
#include "vision/image.h"

class ScreenPlugin;

// Which game screens a frame shows, told from the catalogue: every entry
// names the screens on which what it looks for shows.
//
// The rule: a screen is shown when one of its marks finds what it looks for.
// The marks are the text, picture and read entries (a relative one when what
// its area hangs on was found). The game draws its texts as exact glyphs in
// one exact colour at fixed places, and its pictures are matched nearly
// pixel for pixel, so the browser's error page, a blank page, another site
// or the portal (which draws the game lower, below its advertisement frame)
// show none of them. A pixel entry with a colour only adds its screens to a
// frame on which a mark found something, since one pixel's colour can turn up
// on any page; a pixel entry that takes whatever colour shows never counts.

class ScreenPlugin;

// Which game screens a frame shows, told from the catalogue: every entry
// names the screens on which what it looks for shows.
//
// The rule: a screen is shown when at least one of its marks is found, where
// a mark is a text, picture or read entry with a fixed area of at most a
// quarter of the page. Relative entries hang on other finds; a pixel's colour
// can turn up on any page; a picture searched over the whole page says
// nothing about where the page stands. The texts of the game are exact
// glyphs in one exact colour at a fixed place, so the browser's error page, a
// blank page, another site or the portal (which draws the game lower, below
// its advertisement frame) show none of them.

// Whether the entry is a mark of its screens.
bool marksScreen(const Search& entry);
// Whether it is a pixel entry with a colour, which adds its screens to a
// frame that marks name.
bool supportsScreen(const Search& entry);

// The screens the outcomes of the catalogue's entries show, in catalogue
// order, each once.
std::vector<std::string> screensShown(std::span<const EntryOutcome> outcomes);

// Runs every mark and supporting pixel of the catalogue on the plugin, in
// catalogue order, and tells the screens shown.
std::vector<std::string> recogniseScreens(ScreenPlugin& plugin, std::string_view runDir);

// What the screen check says of them: "此画面：hud、welfare", or
// "未识别到游戏画面".
std::string screensText(const std::vector<std::string>& screens);

// Recognition on one picture of the client area, taken once: the marks are
// searched on that still picture, not on the live window.
class StillScreenRecogniser {
public:
    explicit StillScreenRecogniser(std::string runDir);
    ~StillScreenRecogniser();
    StillScreenRecogniser(const StillScreenRecogniser&) = delete;
    StillScreenRecogniser& operator=(const StillScreenRecogniser&) = delete;

    // dictionary: the dictionary the settings select; it is read again when
    // the file changes.
    std::vector<std::string> recognise(Image frame, const std::string& dictionary);

private:
    struct Engine;
    std::string runDir_;
    std::unique_ptr<Engine> engine_;
};
