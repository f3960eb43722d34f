/*
 * Records status texts and message boxes, then hands every call on to the inner shell.
 */
#include "core/journaling_shell.h"

#include "core/journal.h"
#include "core/pacer.h"
#include "core/status_board.h"

JournalingShell::JournalingShell(Shell& inner, Pacer& pacer, StatusBoard& board, Journal* journal)
    : inner_(inner), pacer_(pacer), board_(board), journal_(journal) {}

void JournalingShell::statusLine(const std::string& text) {
    // The board gets the pacer's time, while the journal is handed no time.
    board_.write(text, pacer_.nowMs());
    if (journal_ != nullptr) journal_->record("status", text);
    inner_.statusLine(text);
}

void JournalingShell::setMenuState(MenuState state) { inner_.setMenuState(state); }

void JournalingShell::messageBox(const std::string& text) {
    // The routines show a message box only when they give up.
    if (journal_ != nullptr) journal_->recordProblem("message", text);
    // Passed on last, so the problem is recorded before the box is asked for.
    inner_.messageBox(text);
}

void JournalingShell::goToAddress() { inner_.goToAddress(); }

PageLoad JournalingShell::pageLoad() const { return inner_.pageLoad(); }
