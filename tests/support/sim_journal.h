#pragma once

// The journal a simulation kept, read back as lines, for the tests that look
// at what a run wrote there.

#include <fstream>
#include <string>
#include <vector>

#include "core/journal_line.h"
#include "tools/sim/simulation.h"

// Today's lines, after the journal has written out what it holds.
inline std::vector<JournalLine> journalLines(Simulation& sim) {
    sim.journal()->flush();
    std::vector<JournalLine> out;
    std::ifstream in(sim.journal()->todayPath());
    std::string text;
    while (std::getline(in, text))
        if (auto line = JournalLine::parse(text)) out.push_back(*line);
    return out;
}

inline std::vector<JournalLine> ofKind(const std::vector<JournalLine>& lines,
                                       const std::string& kind) {
    std::vector<JournalLine> out;
    for (const auto& l : lines)
        if (l.kind == kind) out.push_back(l);
    return out;
}

// The lines as the journal writes them, for a failure's message.
inline std::string dump(const std::vector<JournalLine>& lines) {
    std::string out;
    for (const auto& l : lines) out += l.format() + "\n";
    return out;
}
