#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "vision/image.h"

// The user's own shots of the game's screens, kept in the run folder's 画面库
// so that the health check can run every search over them whenever the data
// or the game changes. A shot's file is "<screen> <when>.bmp" ("hud
// 20270104-091700.bmp"): the screen's code name first, so that `dictmaker
// check --library` reads which screen it shows from the name alone; a file
// named just "<screen>.bmp" is read the same way.
inline constexpr std::string_view kScreenLibraryFolder = "画面库";

struct LibraryShot {
    std::string path;    // the whole path
    std::string file;    // the file's name in the folder
    std::string screen;  // the screen's code name
};

class ScreenLibrary {
public:
    // folder: the library folder itself.
    explicit ScreenLibrary(std::string folder);
    // The library of a run folder.
    static ScreenLibrary ofRunDir(const std::string& runDir);

    const std::string& folder() const { return folder_; }

    // The shots, by file name. Files that are not BMP shots named by a
    // screen are left out; no folder: none.
    std::vector<LibraryShot> list() const;

    // Saves a picture as a new shot of the screen, creating the folder. An
    // error text for a screen name that is not a code name, an empty
    // picture, or a write that failed (nothing is left behind then).
    std::variant<LibraryShot, std::string> save(const Image& picture, std::string_view screen,
                                                std::time_t when) const;

    // Deletes a shot of the folder, by file name; an error text when the
    // name is not one of its shots or the file cannot be removed.
    std::optional<std::string> remove(std::string_view file) const;

    // The screen a shot's file name names, "" for one that names none.
    static std::string screenOfFile(std::string_view file);
    // Whether a text can be a screen's code name: lower-case letters,
    // digits and hyphens.
    static bool isScreenName(std::string_view screen);

private:
    std::string folder_;
};
