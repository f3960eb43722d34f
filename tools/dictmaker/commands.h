#pragma once

#include <ostream>
#include <string>
#include <vector>

// Runs one dictmaker command (args without the program name), writing
// results to out and messages to err. Returns the exit status: 0 done or
// found, 1 nothing found, 2 bad arguments or files.
int runDictmaker(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The usage text.
std::string dictmakerUsage();
