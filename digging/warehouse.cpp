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

// The warehouse's page tabs.
constexpr int kPages = 5;

// Walks to the warehouse; repeats the walk until the arrival coordinates show.
void walkToWarehouse(Game& game) {
    while (true) {
        closePopups(game);
        game.pacer.sleep(500);
        clickAndWait(game, places::warehouse::worldMap, 500);
        clickAndWait(game, places::warehouse::regionList, 500);
        clickAndWait(game, places::warehouse::region, 500);
        clickAndWait(game, places::warehouse::spot, 10000);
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
            const Point click = placeAt(game, places::warehouse::keeper, at);
            game.plugin.moveTo(click.x, click.y);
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
    if (isFound(screenButton))
        clickAndWait(game, places::warehouse::hidePlayers, screenButton, 500);
    talkToKeeper(game);

    game.pacer.sleep(1000);
    clickAndWait(game, places::warehouse::openOption, 500);
    clickAndWait(game, places::warehouse::openConfirm, 500);
    return takeMapsFromWarehousePages(game, 0, false);
}

bool takeMapsFromWarehousePages(Game& game, int page, bool taken) {
    const Point firstTab = placeAt(game, places::warehouse::firstTab);
    while (true) {
        clickAndWait(game, rowAt(game, firstTab, places::warehouse::tabPitch, page), 500);
        const Point map = find(game, searches::digger::map);
        if (!isFound(map)) {
            if (page >= kPages - 1) return taken;
            ++page;
            continue;
        }

        const Point take = placeAt(game, places::warehouse::takeMap, map);
        game.plugin.moveTo(take.x, take.y);
        game.plugin.itemAction();
        game.pacer.sleep(500);
        // The first map gets longer to leave.
        if (!taken) game.pacer.sleep(1000);

        // A map still in its place was refused (the bag is full): stop here.
        if (shows(game, mapStillThere, {{&searches::digger::map, map}})) return taken;
        taken = true;
    }
}
