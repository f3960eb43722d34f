#pragma once

#include <string>
#include <vector>

// A golden trace: the whole list of steps of one routine on one scene, kept
// as a text file beside the tests. A run compares its steps with the file
// line by line; with the environment variable UPDATE_GOLDEN set (to anything
// but "0" or the empty text) it writes them into the file instead, so that a
// deliberate change of a routine is one regeneration and a diff to review.
class GoldenTrace {
public:
    explicit GoldenTrace(std::string path) : path_(std::move(path)) {}

    // Empty when the lines equal the file (or were just written to it);
    // otherwise what differs, as a readable diff of the file against them.
    std::string check(const std::vector<std::string>& lines) const;

    static bool updating();

private:
    std::string path_;

    std::vector<std::string> read(bool& exists) const;
    std::string write(const std::vector<std::string>& lines) const;
};
