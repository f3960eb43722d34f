#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs one dictmaker command (args without the program name), writing
// results to out and messages to err. Returns the exit status: 0 done or
// found, 1 nothing found, 2 bad arguments or files, 3 nothing stored (a cut
// in doubt, or entries it would replace, without the flag that allows it).
int runDictmaker(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The usage text.
std::string dictmakerUsage();
