#pragma once

#include <string>

#include "core/journal_line.h"
#include "core/shell.h"

// What the tray icon shows: a mode running, nothing running, or a problem
// that wants the user's eye (a disconnect, the watchdog, a failed page, a
// message of failure, a mode ended by an error). Fed with the journal's
// lines; a problem stays until the user (or the schedule) starts or stops a
// mode.
class RunLook {
public:
    enum class Look { Stopped, Running, Problem };

    void note(const JournalLine& line);
    Look look(MenuState menus) const;
    // The last problem's text, empty when there is none.
    const std::string& problem() const { return problem_; }

    static bool isProblem(const JournalLine& line);

private:
    std::string problem_;
};
