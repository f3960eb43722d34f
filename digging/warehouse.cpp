#include "digging/warehouse.h"

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "automation/searching.h"
#include "catalogue/common_searches.h"
#include "catalogue/digger_searches.h"
#include "core/pacer.h"

namespace {
using namespace searches::warehouse;

// The pause between two searches for the keeper while it has not shown.
constexpr int kKeeperPollMs = 100;

// The warehouse's five page tabs.
constexpr int kTabY = 420;
constexpr int kFirstTabX = 340;
constexpr int kLastTabX = 480;
constexpr int kTabStep = 35;

// Walks to the warehouse; repeats the walk until the arrival coordinates show.
void walkToWarehouse(Game& game) {
    while (true) {
        closePopups(game);
        game.pacer.sleep(500);
        clickAndWait(game, 902, 222, 500);
        clickAndWait(game, 263, 166, 500);
        clickAndWait(game, 440, 380, 500);
        clickAndWait(game, 602, 411, 10000);
        if (shows(game, arrival)) return;
    }
}

// Clicks the keeper as soon as it shows; searches again until one search
// returns a positive x, pausing between searches that find nothing so that
// the wait does not hold a core.
void talkToKeeper(Game& game) {
    while (true) {
        const Point at = find(game, keeper);
        if (isFound(at)) {
            game.plugin.moveTo(at.x, at.y);
            game.pacer.sleep(200);
            game.plugin.leftClick();
            game.pacer.sleep(500);
        }
        if (at.x > 0) return;
        if (!isFound(at)) game.pacer.sleep(kKeeperPollMs);
    }
}
}  // namespace

bool retrieveMapsFromWarehouse(Game& game) {
    walkToWarehouse(game);
    closePopups(game);
    const Point screenButton = find(game, searches::common::hidePlayersButton);
    if (isFound(screenButton)) clickAndWait(game, screenButton, 500);
    talkToKeeper(game);

    game.pacer.sleep(1000);
    clickAndWait(game, 460, 390, 500);
    clickAndWait(game, 540, 420, 500);
    return takeMapsFromWarehousePages(game, kFirstTabX, false);
}

bool takeMapsFromWarehousePages(Game& game, int tabX, bool taken) {
    while (true) {
        clickAndWait(game, tabX, kTabY, 500);
        const Point map = find(game, searches::digger::map);
        if (!isFound(map)) {
            if (tabX >= kLastTabX) return taken;
            tabX += kTabStep;
            continue;
        }

        game.plugin.moveTo(map.x, map.y);
        game.plugin.itemAction();
        game.pacer.sleep(500);
        // The first map gets longer to leave.
        if (!taken) game.pacer.sleep(1000);

        // A map still in its place was refused (the bag is full): stop here.
        if (shows(game, mapStillThere, {{&searches::digger::map, map}})) return taken;
        taken = true;
    }
}
