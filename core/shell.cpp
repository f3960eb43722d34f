/*
 * Gives each menu state a short fixed name, and "?" for a value outside the enum.
 */
#include "core/shell.h"

const char* menuStateName(MenuState state) {
    switch (state) {
        case MenuState::Idle:
            return "idle";
        case MenuState::DiggerStarted:
            return "digger";
        case MenuState::AssistantStarted:
            return "assistant";
    }
    return "?";
}
