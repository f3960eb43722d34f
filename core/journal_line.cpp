/*
 * Writes a journal entry as one tab-separated line and reads it back. format blanks tabs and line
 * breaks in every field but time, so parse can split on tabs alone, taking the first three fields
 * by position and later ones by prefix. The blanking is one-way: a tab in a text comes back as a
 * space.
 */
#include "core/journal_line.h"

#include <cstdio>
#include <ctime>
#include <vector>

namespace {
std::string oneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        // A count of npos takes the rest of the line, so "a\t" gives "a" and an empty field, and
        // an empty line gives one empty field.
        fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}
}  // namespace

std::string JournalLine::format() const {
    std::string out = time + '\t' + oneLine(kind) + '\t' + oneLine(text);
    if (!reason.empty()) out += "\treason=" + oneLine(reason);
    if (!picture.empty()) out += "\tpicture=" + oneLine(picture);
    return out;
}

std::optional<JournalLine> JournalLine::parse(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto fields = splitTabs(line);
    if (fields.size() < 3) return std::nullopt;
    JournalLine out{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]), {}, {}};
    for (std::size_t i = 3; i < fields.size(); ++i) {
        // 7 and 8 are the prefix lengths. Fields with other prefixes are ignored, and a repeated
        // one overwrites the earlier value.
        if (fields[i].starts_with("reason=")) out.reason = fields[i].substr(7);
        if (fields[i].starts_with("picture=")) out.picture = fields[i].substr(8);
    }
    return out;
}

std::string JournalLine::localTime(std::int64_t msSinceEpoch) {
    std::int64_t seconds = msSinceEpoch / 1000;
    int ms = static_cast<int>(msSinceEpoch % 1000);
    // Division truncates toward zero: -1 gives 0 s and -1 ms, which this borrow turns into second
    // -1 and 999 ms.
    if (ms < 0) {
        ms += 1000;
        --seconds;
    }
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ms);
    return buffer;
}
