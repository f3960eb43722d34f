#pragma once

// Names for the cases of parameterised tests: test names may hold only ASCII
// letters, digits and underscores, so every other run of characters becomes
// one underscore ("http://h:81/a" -> "http_h_81_a").

#include <string>
#include <string_view>

inline std::string caseName(std::string_view text) {
    std::string name;
    for (const char ch : text) {
        const bool plain =
            (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (plain) {
            name += ch;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    return name.empty() ? "empty" : name;
}
