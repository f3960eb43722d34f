#include "assistant/connection_monitor.h"

#include <stdexcept>

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "core/pacer.h"
#include "core/shell.h"
#include "core/stop.h"
#include "settings/settings_file.h"

namespace {
constexpr double kExact = 1.0;
constexpr int kCycleMs = 5000;
constexpr int kAfterReloadMs = 5000;

// The online reward's "可领取" and the point that claims it.
constexpr Rect kRewardText{766, 223, 807, 237};
constexpr Point kRewardClick{785, 200};
// The "摇" prompt and the point that answers it.
constexpr Rect kShakeText{391, 342, 405, 356};
constexpr Point kShakeClick{635, 300};
// The "请" of the connection-lost notice.
constexpr Rect kDisconnectText{714, 394, 728, 408};

void recover(Game& game) {
    // On this thread the stop ends the worker only; the monitor goes on.
    game.control->stopAssistant();
    throwIfStopped();
    game.shell.goToAddress();
    game.pacer.sleep(kAfterReloadMs);
    game.control->startIdleAssistant();
}
}  // namespace

void ConnectionMonitor(Game& game) {
    if (game.control == nullptr)
        throw std::logic_error("the connection monitor needs an assistant control");
    while (true) {
        if (game.settings.readSetting("配置", "自动领取在线奖励", "假") == "真" &&
            isFound(game.plugin.findText(kRewardText, "可领取", "00ff00-000000", kExact)))
            clickAt(game, kRewardClick);
        if (isFound(game.plugin.findText(kShakeText, "摇", "ffffff-000000", kExact)))
            clickAt(game, kShakeClick);
        if (isFound(game.plugin.findText(kDisconnectText, "请", "ffffff-000000", kExact))) {
            recover(game);
            return;
        }
        game.pacer.sleep(kCycleMs);
    }
}
