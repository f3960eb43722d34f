#include "automation/common_actions.h"

#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "automation/searching.h"
#include "catalogue/common_searches.h"
#include "core/pacer.h"

namespace {
constexpr int kAfterCloseMs = 200;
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
    while (true) {
        game.state.foundPoint = find(game, searches::common::closeButton);
        // Only x decides: a button found at y <= 0 is still clicked.
        if (game.state.foundPoint.x <= 0) return;
        clickAt(game, game.state.foundPoint);
        game.pacer.sleep(kAfterCloseMs);
    }
}

void openQuestWindow(Game& game) {
    closePopups(game);
    clickAndWait(game, kQuestWindowButton, 500);
    clickAndWait(game, kQuestWindowTab, 500);
    // Just above the quest list's scroll track.
    clickAndWait(game, 367, 232, 200);
}

void useSomersaultCloud(Game& game) {
    const Point p = find(game, searches::common::cloudButton);
    if (isFound(p)) clickAt(game, p);
}
