#include "assistant/game_guard.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "automation/game.h"
#include "automation/game_screens.h"
#include "core/journal.h"
#include "core/journal_kinds.h"
#include "core/pacer.h"
#include "core/stop.h"
#include "settings/settings_file.h"

namespace {
// How often the guard looks while the game is in view.
constexpr int kCheckMs = 5000;
// How often it looks between two reloads.
constexpr int kLookMs = 2000;
// While the guard is off, how often it looks whether it was turned on.
constexpr int kOffRecheckMs = 60'000;
// Longer settings are taken as a day.
constexpr std::int64_t kMaxSeconds = 24 * 60 * 60;

// The setting as a whole number of units (seconds: 1, minutes: 60) in
// milliseconds, or the default.
std::int64_t settingMs(const SettingsFile& settings, const char* key, std::int64_t fallback,
                       std::int64_t unit) {
    const std::string text = settings.readSetting("配置", key, std::to_string(fallback));
    std::int64_t value = fallback;
    try {
        std::size_t used = 0;
        value = std::stoll(text, &used);
        if (used != text.size() || value < 0) value = fallback;
    } catch (const std::exception&) {
        value = fallback;
    }
    return std::min(value, kMaxSeconds / unit) * unit * 1000;
}
}  // namespace

GuardTimes GuardTimes::read(const SettingsFile& settings) {
    GuardTimes t;
    t.lostMs = settingMs(settings, "游戏画面丢失秒数", kDefaultLostSeconds, 1);
    // A reload must have its page's time to load: at least 5 s between two.
    t.retryMs = std::max<std::int64_t>(
        5000, settingMs(settings, "重新载入间隔秒数", kDefaultRetrySeconds, 1));
    t.quickMs = settingMs(settings, "频繁重试分钟", kDefaultQuickMinutes, 60);
    t.longestRetryMs = std::max(
        t.retryMs, settingMs(settings, "最长重试间隔分钟", kDefaultLongestRetryMinutes, 60));
    return t;
}

std::int64_t GuardTimes::nextRetryMs(std::int64_t lostForMs, std::int64_t previousMs) const {
    if (lostForMs < quickMs) return retryMs;
    return std::min(longestRetryMs, std::max(retryMs, previousMs * 2));
}

std::string durationText(std::int64_t ms) {
    const long long s = std::max<long long>(0, ms / 1000);
    char text[64];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld 小时 %02lld 分", s / 3600, s / 60 % 60);
    else if (s >= 60)
        std::snprintf(text, sizeof text, "%lld 分 %02lld 秒", s / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld 秒", s);
    return text;
}

GameGuard::GameGuard(Game& game, GameScreens& screens, Hooks hooks)
    : game_(game), screens_(screens), hooks_(std::move(hooks)) {}

const char* GameGuard::lostReason(PageLoad load) {
    switch (load) {
        case PageLoad::Loading:
            return "页面没有载入";
        case PageLoad::Failed:
            return "浏览器显示错误页";
        case PageLoad::Loaded:
            break;
    }
    return "未识别到游戏画面";
}

void GameGuard::status(const std::string& text) { game_.shell.statusLine(text); }

void GameGuard::run(std::int64_t startedAtMs) {
    std::int64_t seenAt = startedAtMs;
    while (true) {
        const GuardTimes times = GuardTimes::read(game_.settings);
        if (times.lostMs == 0) {
            game_.pacer.sleep(kOffRecheckMs);
            seenAt = game_.pacer.nowMs();
            continue;
        }
        const bool inView = !screens_.shownNow().empty();
        const std::int64_t now = game_.pacer.nowMs();
        if (inView) {
            seenAt = now;
            game_.pacer.sleep(kCheckMs);
            continue;
        }
        const PageLoad load = game_.shell.pageLoad();
        const std::int64_t gone = now - seenAt;
        if (load == PageLoad::Failed || gone >= times.lostMs) {
            recover(seenAt, lostReason(load));
            return;
        }
        game_.pacer.sleep(static_cast<int>(std::min<std::int64_t>(kCheckMs, times.lostMs - gone)));
    }
}

void GameGuard::recover(std::int64_t goneSinceMs, const char* reason) {
    // A stop that came during the last look ends the guard here.
    throwIfStopped();
    status(std::string("游戏画面丢失（") + reason + "），重新载入页面");
    if (game_.journal != nullptr)
        game_.journal->recordProblem(journal_kind::kGame, std::string("游戏画面丢失: ") + reason,
                                     journal_reason::kLost);
    hooks_.takeOver();
    // The reloads' schedule counts from the first of them.
    const std::int64_t recoveringSince = game_.pacer.nowMs();
    std::int64_t wait = GuardTimes::read(game_.settings).retryMs;
    for (int reloads = 1;; ++reloads) {
        const std::int64_t nextAt = game_.pacer.nowMs() + wait;
        game_.shell.goToAddress();
        bool told = false;
        while (true) {
            if (!screens_.shownNow().empty()) {
                const std::string gone = durationText(game_.pacer.nowMs() - goneSinceMs);
                if (game_.journal != nullptr)
                    game_.journal->record(journal_kind::kGame, "游戏画面恢复，离开了 " + gone,
                                          journal_reason::kBack);
                status("游戏画面已恢复，重新启动" + hooks_.modeName);
                hooks_.restart();
                return;
            }
            // Said once the reload had its first look: the page may have
            // failed by then.
            if (!told) {
                status(std::string("游戏画面丢失（") + lostReason(game_.shell.pageLoad()) +
                       "），已重新载入 " + std::to_string(reloads) + " 次，" + durationText(wait) +
                       "内再试");
                told = true;
            }
            const std::int64_t left = nextAt - game_.pacer.nowMs();
            if (left <= 0) break;
            game_.pacer.sleep(static_cast<int>(std::min<std::int64_t>(kLookMs, left)));
        }
        wait = GuardTimes::read(game_.settings)
                   .nextRetryMs(game_.pacer.nowMs() - recoveringSince, wait);
    }
}
