/*
 * Drives the digger as a cycle of clicks and waits: open the bag, use one map, act on what it
 * shows, begin again. tryUseMap is the hub: it uses a map, then either plays the vault scene or
 * lets locateDigSite set game.state.digSite and regionPoint, which walkToDigSite reads. The
 * digSite left from an earlier map also tells the next use whether a prompt must be clicked first.
 * The screen gives little feedback, so the order of the clicks and the pauses between them carry
 * the logic.
 */
#include "digging/dig_loop.h"

#include <array>
#include <stdexcept>
#include <string>

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "automation/searching.h"
#include "catalogue/common_searches.h"
#include "catalogue/digger_searches.h"
#include "core/journal.h"
#include "core/journal_kinds.h"
#include "core/pacer.h"
#include "core/status_board.h"
#include "digging/dig_site_locator.h"
#include "digging/digger_messages.h"
#include "digging/warehouse.h"

namespace {
using namespace searches::digger;

// The bag's page tabs after the page that opens first.
constexpr std::array kBagTabs{&places::digger::bagTab2, &places::digger::bagTab3,
                              &places::digger::bagTab4, &places::digger::bagTab5};

void openBag(Game& game) {
    game.pacer.sleep(1000);
    clickAt(game, places::digger::bagButton);
    game.pacer.sleep(1000);
    clickAt(game, places::digger::bagFirst);
    game.pacer.sleep(1000);
    clickAt(game, places::digger::bagSecond);
    game.pacer.sleep(1000);
}

// How the status line names a dig site.
std::string siteText(Point site) {
    return "挖宝点(" + std::to_string(site.x) + "," + std::to_string(site.y) + ")";
}

// Tries the open bag page, then each further tab, until a map is used.
bool useMapFromBag(Game& game) {
    // The page that opens first is already showing, so it is tried without a tab click. One map at
    // most is used per opening, because tryUseMap has by then gone on to the dig site or the
    // scene.
    if (tryUseMap(game)) return true;
    for (const ClickPlace* tab : kBagTabs) {
        clickAndWait(game, *tab, 1000);
        if (tryUseMap(game)) return true;
    }
    return false;
}
}  // namespace

void runDigLoop(Game& game) {
    if (game.control == nullptr) throw std::logic_error("the digger needs an assistant control");
    while (true) {
        digStatus(game, "打开包裹找藏宝图");
        closePopups(game);
        openBag(game);
        if (useMapFromBag(game)) continue;

        // Read afresh in each round, so a changed setting takes effect the next time the bag has
        // no map.
        if (game.state.useWarehouseMaps.load()) {
            digStatus(game, "包裹里没有藏宝图，到仓库取图");
            // Fetched maps are not used here; the next round opens the bag again and finds them
            // there.
            if (retrieveMapsFromWarehouse(game)) continue;
            tellUser(game, "Sorry,仓库找不到宝藏图!或者包裹已满!");
        } else {
            tellUser(game, "Sorry,找不到宝藏图!");
        }
        stopDigger(game);
    }
}

bool tryUseMap(Game& game) {
    const Point at = find(game, map);
    if (!isFound(at)) return false;

    const Point use = placeAt(game, places::digger::useMap, at);
    game.plugin.moveTo(use.x, use.y);
    game.plugin.itemAction();
    game.pacer.sleep(1000);
    // Once a map has been recognised, the next use needs this click first.
    if (isFound(game.state.digSite)) clickAndWait(game, places::digger::nextMapPrompt, 2000);

    // The box is saved for the user to see what the digger saw.
    const Point xian = find(game, xianScene);
    game.plugin.captureRegion(fixedArea(game, xianScene), game.path("/截图.bmp"));
    // The status text may not change between two maps, so a used map is reported as progress on
    // its own.
    if (game.statusBoard != nullptr) game.statusBoard->progress(game.pacer.nowMs());
    if (xian.x > 0) {
        if (game.journal != nullptr) game.journal->record(journal_kind::kDig, "仙王密保");
        // This branch does not call locateDigSite, so digSite keeps the value of the last map that
        // went through it.
        handleTreasureVault(game);
    } else if (locateDigSite(game)) {
        if (game.journal != nullptr)
            game.journal->record(journal_kind::kDig,
                                 "宝图 " + std::to_string(game.state.digSite.x) + "," +
                                     std::to_string(game.state.digSite.y));
        walkToDigSite(game);
    } else {
        stopDigger(game);
    }
    return true;
}

void walkToDigSite(Game& game) {
    const Point site = game.state.digSite;
    digStatus(game, "第" + std::to_string(regionNumber(game, game.state.regionPoint)) +
                        "区的藏宝图，走到" + siteText(site));
    closePopups(game);
    game.pacer.sleep(500);
    clickAndWait(game, places::digger::worldMap, 500);
    clickAndWait(game, places::digger::regionList, 500);
    // The region has to be chosen before the site, as regionPoint and site are clicked in turn on
    // what the click before has opened.
    clickAndWait(game, game.state.regionPoint, 500);
    clickAndWait(game, site, 1000);
    if (game.state.preferSomersaultCloud.load())
        clickAt(game, places::digger::siteFastTravel, site);
    digStatus(game, "在" + siteText(site) + "挖宝");
    game.pacer.sleep(4000);
}

void handleTreasureVault(Game& game) {
    digStatus(game, "藏宝图打开了仙王宝库，进宝库");
    closePopups(game);
    clickAndWait(game, places::digger::worldMap, 500);
    clickAndWait(game, places::digger::vaultEntry, 4000);
    clickAndWait(game, places::digger::vaultStartFirst, 1000);
    clickAt(game, places::digger::vaultStartSecond);

    // Wait for the 福星 text to go; there is no bound on this wait.
    game.pacer.sleep(1000);
    while (true) {
        const Point star = find(game, luckyStar);
        game.pacer.sleep(1000);
        // The test comes after the pause, so a second passes even once the text is gone. A stop
        // request is what ends the wait otherwise.
        if (star.x < 0) break;
    }

    clickAt(game, places::digger::vaultAfterStar);
    closePopups(game);
    game.pacer.sleep(4000);

    const Point guard = find(game, vaultGuard);
    // Without a guard the scene is over for this map: the leave clicks below are skipped and the
    // caller starts its next round.
    if (guard.x <= 0) return;
    const Point entry = placeAt(game, places::digger::vaultGuard, guard);
    game.plugin.moveTo(entry.x, entry.y);
    game.pacer.sleep(500);
    game.plugin.leftClick();
    game.pacer.sleep(40000);

    const Point end = find(game, vaultEnd);
    // When the end is not showing after the 40 seconds, 10 more are allowed, once; the leave
    // clicks follow in either case.
    if (end.y <= 0) game.pacer.sleep(10000);

    clickAndWait(game, places::digger::vaultLeave, 500);
    clickAt(game, places::digger::vaultLeaveConfirm);

    // Looks for the town up to ten times, 500 ms apart, so about 5 seconds of pauses; after that
    // the cycle goes on without it.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (shows(game, searches::common::inTown)) break;
        game.pacer.sleep(500);
    }
}
