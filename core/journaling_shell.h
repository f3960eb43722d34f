#pragma once

#include "core/shell.h"

class Journal;
class Pacer;
class StatusBoard;

// A shell in front of another that records what passes: every status text
// (in the journal and on the status board the watchdog reads) and every
// message box (a problem: with a picture). The rest goes straight through.
class JournalingShell : public Shell {
public:
    // journal may be null (no journal kept).
    JournalingShell(Shell& inner, Pacer& pacer, StatusBoard& board, Journal* journal);

    // Before any thread uses the shell.
    void setJournal(Journal* journal) { journal_ = journal; }

    void statusLine(const std::string& text) override;
    void setMenuState(MenuState state) override;
    void messageBox(const std::string& text) override;
    void goToAddress() override;
    PageLoad pageLoad() const override;

private:
    Shell& inner_;
    Pacer& pacer_;
    StatusBoard& board_;
    Journal* journal_;
};
