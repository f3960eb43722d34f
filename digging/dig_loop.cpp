#include "digging/dig_loop.h"

#include <array>
#include <stdexcept>

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "core/pacer.h"
#include "digging/dig_site_locator.h"
#include "digging/digger_messages.h"
#include "digging/digger_screen.h"
#include "digging/warehouse.h"

namespace {
constexpr Rect kWholePage{0, 0, 1024, 768};
constexpr const char* kWhite = "ffffff-000000";

// The bag's page tabs after the page that opens first. They are not evenly
// spaced: 680 follows 650.
constexpr std::array<int, 4> kBagTabsX{650, 680, 715, 750};
constexpr int kBagTabY = 470;

// The small box at the top right that shows 仙 when a map opens the 仙
// scene, and 天 when the scene is over.
constexpr Rect kXianBox{866, 57, 880, 71};
constexpr Rect kTianBox{866, 57, 886, 72};

constexpr Rect kLuckyStarArea{535, 75, 559, 92};
constexpr Rect kVaultGuardArea{600, 400, 700, 450};
constexpr Rect kVaultEndArea{740, 160, 770, 180};
// The vault's entry lies this far left of its guard's picture.
constexpr int kVaultEntryOffsetX = 120;

Point findWhiteText(Game& game, const Rect& area, const char* text) {
    return game.plugin.findText(area, text, kWhite, 1.0);
}

void openBag(Game& game) {
    game.pacer.sleep(1000);
    clickAt(game, 577, 646);
    game.pacer.sleep(1000);
    clickAt(game, 767, 197);
    game.pacer.sleep(1000);
    clickAt(game, 799, 196);
    game.pacer.sleep(1000);
}

// Tries the open bag page, then each further tab, until a map is used.
bool useMapFromBag(Game& game) {
    if (tryUseMap(game)) return true;
    for (const int tabX : kBagTabsX) {
        clickAndWait(game, tabX, kBagTabY, 1000);
        if (tryUseMap(game)) return true;
    }
    return false;
}
}  // namespace

void runDigLoop(Game& game) {
    if (game.control == nullptr) throw std::logic_error("the digger needs an assistant control");
    while (true) {
        closePopups(game);
        openBag(game);
        if (useMapFromBag(game)) continue;

        if (game.state.useWarehouseMaps.load()) {
            if (retrieveMapsFromWarehouse(game)) continue;
            tellUser(game, "Sorry,仓库找不到宝藏图!或者包裹已满!");
        } else {
            tellUser(game, "Sorry,找不到宝藏图!");
        }
        stopDigger(game);
    }
}

bool tryUseMap(Game& game) {
    const Point map = findDiggerPicture(game, kWholePage, kMapPicture);
    if (!isFound(map)) return false;

    game.plugin.moveTo(map.x, map.y);
    game.plugin.itemAction();
    game.pacer.sleep(1000);
    // Once a map has been recognised, the next use needs this click first.
    if (isFound(game.state.digSite)) clickAndWait(game, 98, 513, 2000);

    const Point xian = findWhiteText(game, kXianBox, "仙");
    game.plugin.captureRegion(kXianBox, game.path("/截图.bmp"));
    if (xian.x > 0) {
        handleTreasureVault(game);
    } else if (locateDigSite(game)) {
        walkToDigSite(game);
    } else {
        stopDigger(game);
    }
    return true;
}

void walkToDigSite(Game& game) {
    closePopups(game);
    game.pacer.sleep(500);
    clickAndWait(game, 902, 222, 500);
    clickAndWait(game, 263, 166, 500);
    clickAndWait(game, game.state.regionPoint, 500);
    const Point site = game.state.digSite;
    clickAndWait(game, site, 1000);
    if (game.state.preferSomersaultCloud.load()) clickAt(game, site.x + 10, site.y + 10);
    game.pacer.sleep(4000);
}

void handleTreasureVault(Game& game) {
    closePopups(game);
    clickAndWait(game, 902, 222, 500);
    clickAndWait(game, 395, 347, 4000);
    clickAndWait(game, 938, 225, 1000);
    clickAt(game, 590, 471);

    // Wait for the 福星 text to go; there is no bound on this wait.
    game.pacer.sleep(1000);
    while (true) {
        const Point luckyStar = findWhiteText(game, kLuckyStarArea, "福星");
        game.pacer.sleep(1000);
        if (luckyStar.x < 0) break;
    }

    clickAt(game, 509, 379);
    closePopups(game);
    game.pacer.sleep(4000);

    const Point guard = findDiggerPicture(game, kVaultGuardArea, "/plugin/仙王密保.bmp");
    if (guard.x <= 0) return;
    game.plugin.moveTo(guard.x - kVaultEntryOffsetX, guard.y);
    game.pacer.sleep(500);
    game.plugin.leftClick();
    game.pacer.sleep(40000);

    const Point end = findDiggerPicture(game, kVaultEndArea, "/plugin/仙王宝库结束.bmp");
    if (end.y <= 0) game.pacer.sleep(10000);

    clickAndWait(game, 786, 198, 500);
    clickAt(game, 471, 414);

    for (int attempt = 0; attempt < 10; ++attempt) {
        if (isFound(findWhiteText(game, kTianBox, "天"))) break;
        game.pacer.sleep(500);
    }
}
