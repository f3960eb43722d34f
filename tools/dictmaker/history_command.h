#pragma once

#include <ostream>
#include <string>
#include <vector>

// `dictmaker history [PLUGIN]`: the saves of the Plugin folder (default
// ./Plugin, in any letter case) that undo can take back, newest first, one
// line each: its number, when it was saved and its files ("(made)" for a file
// the save made). Exit status 0, or 2 when the folder is not there.
int listHistory(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `dictmaker undo [PLUGIN]`: puts back the files of the newest save as they
// were before it, and prints each. Exit status 0 done, 1 nothing to undo, 2
// when the folder is not there or a file cannot be put back.
int undoLastSave(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
