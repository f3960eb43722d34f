/*
 * Carries out the chosen follow-up of a finished quest list, but only while the start number still
 * matches and the assistant still counts as started. Stopping comes before starting the digger,
 * both with the list-done reason.
 */
#include "assistant/walked_list.h"

#include "assistant/assistant_control.h"
#include "core/journal_kinds.h"

void followWalkedList(AssistantControl& control, AfterList action, std::uint64_t start,
                      const std::function<void()>& quit) {
    if (control.currentStart() != start || control.menuState() != MenuState::AssistantStarted)
        return;
    switch (action) {
        case AfterList::Nothing:
            break;
        case AfterList::StartDigger:
            control.stopAssistant(journal_reason::kListDone);
            control.startDigger(journal_reason::kListDone);
            break;
        case AfterList::Quit:
            quit();
            break;
    }
}
