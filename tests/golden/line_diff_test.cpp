// The diff a failing golden trace prints: where the run departs, with the
// golden side marked "-" and the run's side "+", and nothing when equal.
#include "tests/golden/line_diff.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

struct DiffCase {
    // Ends the test's name, so it must be unique among the cases and hold only letters, digits and
    // underscores, as GoogleTest requires.
    const char* name;
    Lines expected;
    Lines actual;
    std::string diff;
};

const Lines kEight{"a", "b", "c", "d", "e", "f", "g", "h"};

// A replaced line is expected as its removal, then its addition. In the ten-line case "5" and "6"
// lie beyond the context of both changes, which splits the output into two hunks.
std::vector<DiffCase> diffCases() {
    return {
        {"EqualListsGiveNothing", kEight, kEight, ""},
        {"ChangedLineWithThreeLinesOfContext",
         kEight,
         {"a", "b", "c", "d", "E", "f", "g", "h"},
         "@@ expected line 2, actual line 2 @@\n b\n c\n d\n-e\n+E\n f\n g\n h\n"},
        {"InsertedLine",
         {"wait 500", "click (1,1)"},
         {"wait 500", "wait 100", "click (1,1)"},
         "@@ expected line 1, actual line 1 @@\n wait 500\n+wait 100\n click (1,1)\n"},
        {"RemovedTail", {"x", "y"}, {"x"}, "@@ expected line 1, actual line 1 @@\n x\n-y\n"},
        {"TwoDistantChangesAreTwoHunks",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
         {"one", "2", "3", "4", "5", "6", "7", "8", "9", "ten"},
         "@@ expected line 1, actual line 1 @@\n-1\n+one\n 2\n 3\n 4\n"
         "@@ expected line 7, actual line 7 @@\n 7\n 8\n 9\n-10\n+ten\n"},
        {"EmptyGoldenShowsEverythingAdded",
         {},
         {"a"},
         "@@ expected line 1, actual line 1 @@\n+a\n"},
    };
}

class LineDiffCases : public ::testing::TestWithParam<DiffCase> {};

TEST_P(LineDiffCases, ShowsWhatChanged) {
    const DiffCase& c = GetParam();
    // The whole text is compared, so header numbers and the final newline count too.
    EXPECT_EQ(LineDiff(c.expected, c.actual).str(), c.diff);
}

INSTANTIATE_TEST_SUITE_P(, LineDiffCases, ::testing::ValuesIn(diffCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
