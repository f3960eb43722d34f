#include "assistant/quests/holy_beast_mountain.h"

#include "assistant/quests/daily_list.h"
#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/searching.h"
#include "catalogue/quest_searches.h"
#include "core/pacer.h"

namespace {
constexpr int kOpenListMs = 500;
constexpr int kTabMs = 1000;
constexpr int kFirstGoLinkMs = 1000;
constexpr int kGoLinkMs = 2000;
constexpr int kAfterPopupsMs = 500;

// The dialog of the quest, answered at (732, 438).
constexpr Point kDialogButton{732, 438};
constexpr int kDialogButtonMs = 2000;

// Starting a run, then its repeat text.
constexpr Point kStartFirst{938, 225};
constexpr Point kStartSecond{590, 471};
constexpr int kRepeatMs = 1000;

void reachDialog(Game& game, const DailyRow& row) {
    clickAndWait(game, row.goLink, kFirstGoLinkMs);
    while (true) {
        closePopups(game);
        game.pacer.sleep(kAfterPopupsMs);
        if (shows(game, searches::beast::dialog)) {
            clickAndWait(game, kDialogButton, kDialogButtonMs);
            return;
        }
        openDailyList(game, row, kOpenListMs, kTabMs);
        clickAndWait(game, row.goLink, kGoLinkMs);
    }
}

// Clicks "再" whenever it shows; looks again at once while it does not, and
// ends once it has been absent for kRepeatAbsenceMs.
void repeatRuns(Game& game) {
    std::int64_t lastSeen = game.pacer.nowMs();
    while (true) {
        const Point repeat = find(game, searches::beast::again);
        if (isFound(repeat)) {
            clickAndWait(game, repeat, kRepeatMs);
            lastSeen = game.pacer.nowMs();
        } else if (game.pacer.nowMs() - lastSeen >= kRepeatAbsenceMs) {
            return;
        }
    }
}
}  // namespace

void runHolyBeastMountain(Game& game) {
    const DailyRow& row = dailyRow(DailyQuest::HolyBeastMountain);
    while (true) {
        closePopups(game);
        openDailyList(game, row, kOpenListMs, kTabMs);
        if (counterFull(game, row)) return;
        reachDialog(game, row);

        closePopups(game);
        clickAndWait(game, kStartFirst, 500);
        clickAndWait(game, kStartSecond, 500);
        closePopups(game);
        repeatRuns(game);
    }
}
