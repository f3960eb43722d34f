#include "core/run_look.h"

#include "core/journal_kinds.h"

bool RunLook::isProblem(const JournalLine& line) {
    const std::string& k = line.kind;
    if (k == journal_kind::kWatchdog || k == journal_kind::kMessage || k == journal_kind::kPage ||
        k == journal_kind::kError || k == journal_kind::kRefused)
        return true;
    // The game guard: the game lost is a problem until the user starts or
    // stops a mode; the game back does not clear it.
    if (k == journal_kind::kGame) return line.reason == journal_reason::kLost;
    if (k == journal_kind::kMonitor) return line.text == "断线提示";
    if (k == journal_kind::kStop)
        return line.reason == journal_reason::kError || line.reason == journal_reason::kGaveUp ||
               line.reason == journal_reason::kRefused;
    return false;
}

void RunLook::note(const JournalLine& line) {
    if (isProblem(line)) {
        problem_ = line.text.empty() ? line.kind : line.text;
        return;
    }
    const bool byRecovery = journal_reason::isRecovery(line.reason);
    const bool startOrStop = line.kind == journal_kind::kStart || line.kind == journal_kind::kStop;
    // The recoveries' own stops and starts belong to the problem; a list
    // walked to its end does not clear it either.
    if (startOrStop && !byRecovery && line.reason != journal_reason::kEnd) problem_.clear();
}

RunLook::Look RunLook::look(MenuState menus) const {
    if (!problem_.empty()) return Look::Problem;
    return menus == MenuState::Idle ? Look::Stopped : Look::Running;
}
