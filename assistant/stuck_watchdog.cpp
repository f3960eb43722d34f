#include "assistant/stuck_watchdog.h"

#include <algorithm>
#include <string>

#include "assistant/game_guard.h"
#include "automation/game.h"
#include "automation/game_screens.h"
#include "core/journal.h"
#include "core/journal_kinds.h"
#include "core/pacer.h"
#include "core/status_board.h"
#include "core/stop.h"
#include "settings/settings_file.h"

namespace {
// While the watchdog is off, how often it looks whether it was turned on.
constexpr int kOffRecheckMs = 60'000;
// While no game screen is in view at its time, how often it looks again.
constexpr int kNoGameRecheckMs = 5000;
// A week: longer settings are taken as this.
constexpr std::int64_t kMaxMinutes = 7 * 24 * 60;
}  // namespace

StuckWatchdog::StuckWatchdog(Game& game, const StatusBoard& board, GameScreens* screens)
    : game_(game), board_(board), screens_(screens) {}

std::int64_t StuckWatchdog::limitMs(Game& game) {
    const std::string text =
        game.settings.readSetting("配置", "卡住看门狗分钟", std::to_string(kDefaultMinutes));
    std::int64_t minutes = kDefaultMinutes;
    try {
        std::size_t used = 0;
        minutes = std::stoll(text, &used);
        if (used != text.size() || minutes < 0) minutes = kDefaultMinutes;
    } catch (const std::exception&) {
        minutes = kDefaultMinutes;
    }
    return std::min(minutes, kMaxMinutes) * 60'000;
}

void StuckWatchdog::run(std::int64_t startedAtMs, const std::function<void()>& recover) {
    std::int64_t quietFrom = startedAtMs;
    while (true) {
        const std::int64_t limit = limitMs(game_);
        if (limit == 0) {
            game_.pacer.sleep(kOffRecheckMs);
            continue;
        }
        const std::int64_t since = std::max(quietFrom, board_.changedAtMs());
        const std::int64_t quiet = game_.pacer.nowMs() - since;
        if (quiet < limit) {
            game_.pacer.sleep(static_cast<int>(limit - quiet));
            continue;
        }
        // A stop that came during the wait (the user stopping the mode, the
        // worker ending) ends the watch here without a word.
        throwIfStopped();
        if (screens_ != nullptr && GuardTimes::read(game_.settings).lostMs > 0 &&
            screens_->shownNow().empty()) {
            game_.pacer.sleep(kNoGameRecheckMs);
            continue;
        }
        const bool reload = game_.settings.readSetting("配置", "卡住时重新载入", "真") == "真";
        const std::string text =
            "状态 " + std::to_string(limit / 60'000) + " 分钟未变: " + board_.text();
        if (game_.journal != nullptr)
            game_.journal->recordProblem(journal_kind::kWatchdog, text, reload ? "reload" : "tell");
        if (reload) {
            recover();
            return;
        }
        quietFrom = game_.pacer.nowMs();
    }
}
