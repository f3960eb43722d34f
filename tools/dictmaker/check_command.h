#pragma once

#include <ostream>
#include <string>
#include <vector>

// `dictmaker check SHOT [ROUTINE|all [SCREEN]]`: runs the routines' searches
// from the catalogue on a screenshot with the Plugin data of the current
// folder (the dictionary "操作系统" in its Config.ini selects, as in the
// program) and prints per entry found or not found, with the place and the
// time. The screen is SCREEN, else the shot's file name without extension.
// Exit status: 0 when every entry the screen shows is found (for a screen no
// entry names: when anything is found), 1 otherwise, 2 bad arguments or files.
//
// `dictmaker check --library DIR`: the health check over every shot of a
// screen library folder, each file named "SCREEN[ anything].bmp": per entry
// and shot of its screens, found, found only just, missed only just or not
// found, with the best similarity of picture and text entries and the moved
// area proposed for a target found near its old place. Exit status 1 when an
// expected entry is missed, 2 for bad arguments, a folder with no shot or no
// dictionary. With accept, every proposed move is written into the layout's
// change file (through the Plugin history, so `dictmaker undo` takes it
// back) and the shots are checked again.
int checkShot(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int checkLibrary(const std::string& folder, bool accept, std::ostream& out, std::ostream& err);
