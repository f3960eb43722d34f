#pragma once

#include <string>
#include <vector>

// A unified-style diff of two lists of lines: "-" for lines only in the
// expected list, "+" for lines only in the actual one, a few unchanged lines
// of context around each change, and the line numbers of both sides in each
// hunk header. Empty when the lists are equal.
class LineDiff {
public:
    LineDiff(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

    std::string str() const { return text_; }

private:
    enum class Op { Same, Removed, Added };
    struct Edit {
        Op op;
        std::size_t expectedLine;  // 0-based, of the expected side
        std::size_t actualLine;    // 0-based, of the actual side
        const std::string* text;
    };

    std::string text_;

    static std::vector<Edit> edits(const std::vector<std::string>& expected,
                                   const std::vector<std::string>& actual);
    static std::string hunks(const std::vector<Edit>& edits);
};
