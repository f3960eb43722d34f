#include "automation/common_actions.h"

#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "core/pacer.h"

namespace {
// The close button of the game's popups, looked for over the whole page,
// bottom rows first.
constexpr Rect kPopupArea{0, 0, 1024, 768};
constexpr int kBottomUp = 1;
constexpr int kAfterCloseMs = 200;

// The fast-travel button of the travel dialog.
constexpr Rect kCloudArea{540, 334, 650, 355};
}  // namespace

void clickAt(Game& game, int x, int y) {
    game.plugin.moveTo(x, y);
    game.plugin.leftClick();
}

void clickAndWait(Game& game, int x, int y, int ms) {
    clickAt(game, x, y);
    game.pacer.sleep(ms);
}

void closePopups(Game& game) {
    const std::string picture = game.path("/plugin/关闭.bmp");
    while (true) {
        game.state.foundPoint = game.plugin.findPicture(kPopupArea, picture, "000000", 0.9, kBottomUp);
        // Only x decides: a button found at y <= 0 is still clicked.
        if (game.state.foundPoint.x <= 0) return;
        clickAt(game, game.state.foundPoint);
        game.pacer.sleep(kAfterCloseMs);
    }
}

void openQuestWindow(Game& game) {
    closePopups(game);
    clickAndWait(game, 821, 250, 500);
    clickAndWait(game, 200, 190, 500);
    // Just above the quest list's scroll track.
    clickAndWait(game, 367, 232, 200);
}

void useSomersaultCloud(Game& game) {
    const Point p =
        game.plugin.findPicture(kCloudArea, game.path("/plugin/筋斗云.bmp"), "000000", 0.9, 0);
    if (isFound(p)) clickAt(game, p);
}
