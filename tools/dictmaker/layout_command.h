#pragma once

#include <ostream>
#include <string>
#include <vector>

// dictmaker layout: changes where the routines look and click, in the change
// file of the Plugin folder under the current folder.
//   layout set NAME FIELD VALUE...   area X1 Y1 X2 Y2, point X Y, offset DX DY,
//                                    pitch DX DY, left|top|right|bottom N,
//                                    text T, format F, similarity S, direction D
//   layout reset NAME                back to the default
//   layout list                      the entries that differ from their default
// args start with "layout". Exit status 0 done, 2 for an unknown entry, a
// value that does not fit it, or a change file that cannot be used.
int layoutCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
