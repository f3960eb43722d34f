#include "tests/golden/line_diff.h"

#include <algorithm>
#include <cstdint>

namespace {

// Unchanged lines shown before and after a change.
constexpr std::size_t kContext = 3;
// Diff lines shown at most; a routine that changed everything needs no more.
constexpr std::size_t kMaxLines = 200;
// Above this many cells the changed middle is shown as removed then added
// instead of being matched line by line.
constexpr std::size_t kMaxTable = 16'000'000;

}  // namespace

LineDiff::LineDiff(const std::vector<std::string>& expected,
                   const std::vector<std::string>& actual) {
    if (expected != actual) text_ = hunks(edits(expected, actual));
}

// The edits that turn expected into actual: the common head and tail kept
// as they are, the middle matched by its longest common subsequence.
std::vector<LineDiff::Edit> LineDiff::edits(const std::vector<std::string>& expected,
                                            const std::vector<std::string>& actual) {
    std::size_t head = 0;
    while (head < expected.size() && head < actual.size() && expected[head] == actual[head]) ++head;
    std::size_t tail = 0;
    while (tail < expected.size() - head && tail < actual.size() - head &&
           expected[expected.size() - 1 - tail] == actual[actual.size() - 1 - tail])
        ++tail;
    const std::size_t n = expected.size() - head - tail;
    const std::size_t m = actual.size() - head - tail;

    std::vector<Edit> out;
    for (std::size_t i = 0; i < head; ++i) out.push_back({Op::Same, i, i, &expected[i]});
    if (n * m <= kMaxTable) {
        // lcs[i][j]: length of the common subsequence of the middles from i and j on.
        std::vector<std::uint32_t> lcs((n + 1) * (m + 1), 0);
        auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& {
            return lcs[i * (m + 1) + j];
        };
        for (std::size_t i = n; i-- > 0;)
            for (std::size_t j = m; j-- > 0;)
                at(i, j) = expected[head + i] == actual[head + j]
                               ? at(i + 1, j + 1) + 1
                               : std::max(at(i + 1, j), at(i, j + 1));
        std::size_t i = 0, j = 0;
        while (i < n || j < m) {
            const std::size_t e = head + i, a = head + j;
            if (i < n && j < m && expected[e] == actual[a]) {
                out.push_back({Op::Same, e, a, &expected[e]});
                ++i, ++j;
            } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
                out.push_back({Op::Removed, e, a, &expected[e]});
                ++i;
            } else {
                out.push_back({Op::Added, e, a, &actual[a]});
                ++j;
            }
        }
    } else {
        for (std::size_t i = 0; i < n; ++i)
            out.push_back({Op::Removed, head + i, head, &expected[head + i]});
        for (std::size_t j = 0; j < m; ++j)
            out.push_back({Op::Added, head + n, head + j, &actual[head + j]});
    }
    for (std::size_t k = 0; k < tail; ++k)
        out.push_back({Op::Same, head + n + k, head + m + k, &expected[head + n + k]});
    return out;
}

// The changes with their context, one "@@ expected line N, actual line M @@"
// header per group of nearby changes.
std::string LineDiff::hunks(const std::vector<Edit>& edits) {
    std::vector<bool> shown(edits.size(), false);
    for (std::size_t k = 0; k < edits.size(); ++k) {
        if (edits[k].op == Op::Same) continue;
        const std::size_t from = k >= kContext ? k - kContext : 0;
        const std::size_t to = std::min(edits.size(), k + kContext + 1);
        for (std::size_t s = from; s < to; ++s) shown[s] = true;
    }
    std::string out;
    std::size_t lines = 0;
    for (std::size_t k = 0; k < edits.size(); ++k) {
        if (!shown[k]) continue;
        if (lines == kMaxLines) {
            out += "... (more changes follow)\n";
            break;
        }
        if (k == 0 || !shown[k - 1])
            out += "@@ expected line " + std::to_string(edits[k].expectedLine + 1) +
                   ", actual line " + std::to_string(edits[k].actualLine + 1) + " @@\n";
        const char mark = edits[k].op == Op::Same ? ' ' : edits[k].op == Op::Removed ? '-' : '+';
        out += mark;
        out += *edits[k].text;
        out += '\n';
        ++lines;
    }
    return out;
}
