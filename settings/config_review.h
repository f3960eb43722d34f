#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The lines of a hand-edited Config.ini that the program cannot take as they
// stand, each with what the program does instead: damaged characters (a
// file re-saved in another encoding), lines that are no item, repeated
// sections and keys that the profile routines pass over, and values of the
// settings window's items that are none of their forms.
struct UnclearLine {
    int number;            // from 1
    std::string text;      // the line as read, without the blanks around it
    std::string instead;   // what the program does with it, a Chinese sentence
    bool damaged = false;  // holds characters that did not decode
};

// questNames: the names the task runner knows.
std::vector<UnclearLine> unclearLines(std::string_view fileBytes,
                                      std::span<const std::string_view> questNames);

// The file at path; nothing for a missing or unreadable file.
std::vector<UnclearLine> unclearLinesOfFile(const std::string& path,
                                            std::span<const std::string_view> questNames);

// One message that names every line (the first maxLines of them, with the
// count of the rest) and what is done instead.
std::string describeUnclearLines(const std::vector<UnclearLine>& lines, std::size_t maxLines = 12);
