#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One line of the run journal: local date and time, the kind of event, its
// text, and optional "key=value" fields, separated by tabs:
//
//     2026-12-13 19:04:05.123<TAB>status<TAB>天道令任务→开始
//     2026-12-13 19:20:05.123<TAB>watchdog<TAB>...<TAB>picture=2026-12-13_192005123_watchdog.png
//
// Tabs and line breaks inside the text become spaces, so a line always
// splits into the same fields.
struct JournalLine {
    std::string time;  // "YYYY-MM-DD HH:MM:SS.mmm", local time
    std::string kind;
    std::string text;
    std::string reason;   // why a mode started or stopped: menu, F12, recovery, ...
    std::string picture;  // file name of the evidence picture beside the journal

    std::string format() const;
    // Nothing for a line that does not have at least time, kind and text.
    static std::optional<JournalLine> parse(std::string_view line);

    // Local date and time of msSinceEpoch: "YYYY-MM-DD HH:MM:SS.mmm".
    static std::string localTime(std::int64_t msSinceEpoch);
};
