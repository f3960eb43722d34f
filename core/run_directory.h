#pragma once

#include <string>

// The run directory: the folder that holds Config.ini, Plugin/, logs/ and the
// capture file, without a trailing separator. Every file of the program is
// this directory followed by a relative path such as "/Config.ini" or
// "/Plugin/win.txt". The program sets it once at start (chooseRunDirectory);
// until then it is the program's own folder.
std::string runDirectory();

// Overrides the run directory for this process (the choice made at start,
// and tests).
void setRunDirectory(std::string dir);

// The folder of the program file, without a trailing separator.
std::string programDirectory();

// The program's name on disk: the executable, its folder under share/ and
// under the user's data folder.
inline constexpr const char* kProgramName = "webgame-assistant";

// What decides where the files are.
struct RunDirectoryInputs {
    std::string programDir;   // the folder of the program file
    std::string overrideDir;  // --run-dir, or empty
    std::string xdgDataHome;  // $XDG_DATA_HOME, or empty
    std::string home;         // the user's home folder
};

struct RunDirectoryChoice {
    std::string dir;  // the run directory
    // Installed programs: the shipped data (Plugin/, the change log) to copy
    // into the run directory and keep current. Empty when the data is
    // beside the program already.
    std::string shippedData;
};

// An installed program (a bin/ folder with share/<program>/Plugin beside
// it, as under /usr) keeps its files in the user's data folder,
// $XDG_DATA_HOME/<program> or ~/.local/share/<program>; anywhere else (a
// build tree, a portable folder) they are beside the program. overrideDir
// replaces either; an installed program still copies its data there. The
// directory is empty when no home folder is known.
RunDirectoryChoice chooseRunDirectory(const RunDirectoryInputs& inputs);

// The same, from this process: its program file, $XDG_DATA_HOME and $HOME
// (or the account's home folder when $HOME is unset).
RunDirectoryChoice chooseRunDirectory(const std::string& overrideDir);
