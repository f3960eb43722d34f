/*
 * Plays rounds until the daily counter is full. Each round opens the daily list, checks the
 * counter, travels until the dialog is answered, starts a run and lets repeatRuns() click "再"
 * until it stays away long enough. The two time limits come from the settings through
 * secondsSettingMs().
 */
#include "assistant/quests/holy_beast_mountain.h"

#include <charconv>

#include "assistant/quests/daily_list.h"
#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/searching.h"
#include "catalogue/quest_searches.h"
#include "core/pacer.h"
#include "settings/settings_file.h"

namespace {
constexpr int kOpenListMs = 500;
constexpr int kTabMs = 1000;
constexpr int kFirstGoLinkMs = 1000;
constexpr int kGoLinkMs = 2000;
constexpr int kAfterPopupsMs = 500;
constexpr int kDialogButtonMs = 2000;
constexpr int kRepeatMs = 1000;

// Needs the daily list open on the row's tab, as the counter check leaves it. Each miss opens the
// list again and repeats the go link, without a limit on tries.
void reachDialog(Game& game, const DailyRow& row) {
    clickAndWait(game, *row.goLink, kFirstGoLinkMs);
    while (true) {
        closePopups(game);
        game.pacer.sleep(kAfterPopupsMs);
        if (shows(game, searches::beast::dialog)) {
            clickAndWait(game, places::beast::dialogButton, kDialogButtonMs);
            return;
        }
        openDailyList(game, row, kOpenListMs, kTabMs);
        clickAndWait(game, *row.goLink, kGoLinkMs);
    }
}

// Clicks "再" whenever it shows, 1000 ms apart; pauses between searches
// while it is absent. Ends when it has not shown for the allowed time: the
// first allowance from the start, the quiet time from the last "再" seen.
void repeatRuns(Game& game) {
    // Both limits are read once per call, so a changed setting counts from the next round.
    const std::int64_t firstMs = secondsSettingMs(
        game.settings.readSetting("配置", kFirstRepeatKey, ""), kFirstRepeatDefaultMs);
    const std::int64_t quietMs =
        secondsSettingMs(game.settings.readSetting("配置", kQuietTimeKey, ""), kQuietTimeDefaultMs);
    std::int64_t since = game.pacer.nowMs();
    // With limits of 120 s and 30 s, it gives up at about 120 s if "再" never shows; if "再" was
    // last seen at 100 s, it ends at about 130 s.
    std::int64_t allowedMs = firstMs;
    while (true) {
        const Point repeat = find(game, searches::beast::again);
        if (isFound(repeat)) {
            // Taken before the click, so the wait after the click counts towards the quiet time.
            since = game.pacer.nowMs();
            allowedMs = quietMs;
            clickAndWait(game, places::beast::again, repeat, kRepeatMs);
        } else if (game.pacer.nowMs() - since >= allowedMs) {
            return;
        } else {
            game.pacer.sleep(kRepeatPollMs);
        }
    }
}
}  // namespace

// Accepts a whole number from 1 to 86400 with blanks around it: " 90 " gives 90000. Text such as
// "", "0", "90s", "1.5" or "90000" gives the fallback.
std::int64_t secondsSettingMs(std::string_view text, std::int64_t fallbackMs) {
    constexpr std::int64_t kDaySeconds = 24 * 60 * 60;
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return fallbackMs;
    text.remove_prefix(first);
    std::int64_t seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || seconds <= 0 || seconds > kDaySeconds) return fallbackMs;
    // from_chars stops at the first character that is not part of the number, so the rest must be
    // checked: "1.5" parses as 1 and leaves ".5".
    if (std::string_view(end, static_cast<std::size_t>(text.data() + text.size() - end))
            .find_first_not_of(" \t") != std::string_view::npos)
        return fallbackMs;
    return seconds * 1000;
}

void runHolyBeastMountain(Game& game) {
    const DailyRow& row = dailyRow(DailyQuest::HolyBeastMountain);
    while (true) {
        closePopups(game);
        openDailyList(game, row, kOpenListMs, kTabMs);
        // Checked before every round, so a day already done starts no run.
        if (counterFull(game, row)) return;
        reachDialog(game, row);

        closePopups(game);
        // Starting a run.
        clickAndWait(game, places::beast::startFirst, 500);
        clickAndWait(game, places::beast::startSecond, 500);
        closePopups(game);
        // The end of the repeats does not end the quest; the counter decides that at the top of
        // the loop.
        repeatRuns(game);
    }
}
