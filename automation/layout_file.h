#pragma once

#include <set>
#include <string>
#include <vector>

#include "catalogue/layout_changes.h"

struct Game;

// The change file of the layout: Plugin/layout.json of a run folder, holding
// only what the user changed (layout_changes.h).

// The path of the change file in the run folder (the Plugin folder's name
// in any letter case).
std::string layoutFilePath(const std::string& runDir);

// The defaults with the file's changes. No file: the defaults, no problem.
// A file that cannot be read, or is too large, changes nothing and is named.
LoadedLayout readLayoutFile(const std::string& runDir);

// The file's text for editing: an empty text when there is no file; false
// with a message when it exists but cannot be read or is too large.
bool readLayoutText(const std::string& runDir, std::string& text, std::string& error);

// Replaces the change file with text, through the Plugin folder's history
// (so that undo brings the old file back) and a temporary file and a rename,
// so that a reader sees the old content or the new. Every write of the change
// file goes through here. False with a message on failure.
bool writeLayoutFile(const std::string& runDir, const std::string& text, std::string& error);

// Reads the change file of the game's run folder into game.layout. Each
// problem not yet in `named` is recorded in the journal (a settings line: a
// picture of the screen would show nothing of it) and added to `named`, so
// that reading the file again after a save names only what is new. Returns
// the new problems, for the caller to show the user.
std::vector<std::string> loadLayout(Game& game, std::set<std::string>& named);
// The same for a first read.
std::vector<std::string> loadLayout(Game& game);

// What tells a change of the change file: its size and time, "" without one.
std::string layoutFileStamp(const std::string& runDir);
