/*
 * Hands the arguments after the program name to runDictmaker and returns its status.
 */
#include <iostream>

#include "commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return runDictmaker(args, std::cout, std::cerr);
}
