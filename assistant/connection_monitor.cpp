/*
 * Each pass looks for the reward, the shake prompt and the disconnect notice in that order. The
 * first two are clicked and the pass goes on, while the notice hands over to recover() and ends
 * the loop. The journal is optional, the assistant control is not.
 */
#include "assistant/connection_monitor.h"

#include <stdexcept>

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/searching.h"
#include "catalogue/monitor_searches.h"
#include "core/journal.h"
#include "core/journal_kinds.h"
#include "core/pacer.h"
#include "core/shell.h"
#include "core/stop.h"
#include "settings/option_keys.h"

namespace {
using namespace searches::monitor;

constexpr int kCycleMs = 5000;
constexpr int kAfterReloadMs = 5000;

void note(Game& game, const char* kind, const char* text) {
    if (game.journal != nullptr) game.journal->record(kind, text);
}

void recover(Game& game) {
    if (game.journal != nullptr) game.journal->recordProblem(journal_kind::kMonitor, "断线提示");
    // On this thread the stop ends the worker only; the monitor goes on.
    game.control->stopAssistant();
    // A stop that has reached this thread by now leaves by exception, before the page is reloaded
    // and an assistant started again.
    throwIfStopped();
    note(game, journal_kind::kMonitor, "重新载入页面");
    game.shell.goToAddress();
    game.pacer.sleep(kAfterReloadMs);
    game.control->startIdleAssistant();
}
}  // namespace

void ConnectionMonitor(Game& game) {
    if (game.control == nullptr)
        throw std::logic_error("the connection monitor needs an assistant control");
    while (true) {
        // Tested on every pass; while the option is off, the screen is not searched for the
        // reward.
        if (options::isOn(game.settings, "自动领取在线奖励") && shows(game, onlineReward)) {
            clickAt(game, places::monitor::onlineReward);
            note(game, journal_kind::kReward, "领取在线奖励");
        }
        if (shows(game, shakePrompt)) clickAt(game, places::monitor::shake);
        if (shows(game, disconnectNotice)) {
            // recover() has started an assistant with its own monitor, so looping on would leave
            // two of them clicking.
            recover(game);
            return;
        }
        game.pacer.sleep(kCycleMs);
    }
}
