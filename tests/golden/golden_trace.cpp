/*
 * Compares a run's lines with the file at path_ or rewrites that file, and reports either outcome
 * as text, where empty means success. check() asks updating() first, so an update run never reads
 * the old file.
 */
#include "tests/golden/golden_trace.h"

#include <cstdlib>
#include <fstream>

#include "tests/golden/line_diff.h"

bool GoldenTrace::updating() {
    const char* value = std::getenv("UPDATE_GOLDEN");
    return value && *value && std::string(value) != "0";
}

std::vector<std::string> GoldenTrace::read(bool& exists) const {
    std::vector<std::string> lines;
    std::ifstream in(path_, std::ios::binary);
    // Taken before the loop, because reading to the end puts the stream in a failed state and an
    // existing file would then look missing.
    exists = static_cast<bool>(in);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string GoldenTrace::write(const std::vector<std::string>& lines) const {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    for (const auto& line : lines) out << line << '\n';
    // The flush brings out errors still hidden by buffering; a failed open ends here too.
    return out.flush() ? std::string() : "cannot write " + path_;
}

std::string GoldenTrace::check(const std::vector<std::string>& lines) const {
    if (updating()) return write(lines);
    bool exists = false;
    const auto expected = read(exists);
    if (!exists)
        return path_ + " is missing; run the test with UPDATE_GOLDEN=1 to write it, then review it";
    const std::string diff = LineDiff(expected, lines).str();
    if (diff.empty()) return {};
    return "the steps differ from " + path_ +
           " (- golden, + this run); if the change is meant, run the test with UPDATE_GOLDEN=1 "
           "and review the file's diff:\n" +
           diff;
}
