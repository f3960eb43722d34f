#pragma once

#include <string>

// The directory of the program file, without a trailing separator. Every file
// of the program is this directory followed by a relative path such as
// "/Config.ini" or "/Plugin/win.txt".
std::string runDirectory();

// Overrides the run directory for this process (tests, and the command line
// option that points the program at another folder).
void setRunDirectory(std::string dir);
