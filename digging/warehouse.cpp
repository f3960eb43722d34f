#include "digging/warehouse.h"

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "core/pacer.h"
#include "digging/digger_screen.h"

namespace {
constexpr Rect kWholePage{0, 0, 1024, 768};

// The coordinates shown on arrival at the warehouse.
constexpr Rect kArrivalArea{380, 171, 436, 183};
constexpr const char* kArrivalText = "7300,3900";

constexpr Rect kScreenButtonArea{968, 207, 975, 215};
constexpr Rect kKeeperArea{400, 0, 1000, 400};

// The warehouse's five page tabs.
constexpr int kTabY = 420;
constexpr int kFirstTabX = 340;
constexpr int kLastTabX = 480;
constexpr int kTabStep = 35;

constexpr const char* kWhite = "ffffff-000000";

// Walks to the warehouse; repeats the walk until the arrival coordinates show.
void walkToWarehouse(Game& game) {
    while (true) {
        closePopups(game);
        game.pacer.sleep(500);
        clickAndWait(game, 902, 222, 500);
        clickAndWait(game, 263, 166, 500);
        clickAndWait(game, 440, 380, 500);
        clickAndWait(game, 602, 411, 10000);
        if (isFound(game.plugin.findText(kArrivalArea, kArrivalText, kWhite, 1.0))) return;
    }
}

// Clicks the keeper as soon as it shows; searches again at once until one
// search returns a positive x.
void talkToKeeper(Game& game) {
    while (true) {
        const Point keeper = findDiggerPicture(game, kKeeperArea, "/plugin/仓管.bmp");
        if (isFound(keeper)) {
            game.plugin.moveTo(keeper.x, keeper.y);
            game.pacer.sleep(200);
            game.plugin.leftClick();
            game.pacer.sleep(500);
        }
        if (keeper.x > 0) return;
    }
}
}  // namespace

bool retrieveMapsFromWarehouse(Game& game) {
    walkToWarehouse(game);
    closePopups(game);
    const Point screenButton = findDiggerPicture(game, kScreenButtonArea, "/plugin/屏.bmp");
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
        const Point map = findDiggerPicture(game, kWholePage, kMapPicture);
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
        const Rect spot{map.x - 1, map.y - 1, map.x + 11, map.y + 11};
        if (isFound(findDiggerPicture(game, spot, kMapPicture))) return taken;
        taken = true;
    }
}
