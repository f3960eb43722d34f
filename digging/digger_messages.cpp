#include "digging/digger_messages.h"

#include <stdexcept>

#include "automation/game.h"
#include "core/shell.h"
#include "core/stop.h"

void digStatus(Game& game, const std::string& doing) { game.shell.statusLine("自动挖宝→" + doing); }

void tellUser(Game& game, const std::string& text) {
    throwIfStopped();
    game.shell.messageBox(text);
    throwIfStopped();
}

void stopDigger(Game& game) {
    if (game.control == nullptr)
        throw std::logic_error("the digger needs an assistant control to stop");
    game.control->stopAssistant();
    // Nothing of the digger may run after its stop, whatever the control did.
    throw Stopped{};
}
