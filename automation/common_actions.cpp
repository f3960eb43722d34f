/*
 * Shared mouse actions built on three steps: find a picture on the page, turn a catalogue place
 * into a client point, click it. Places are resolved through the current layout at each call, so a
 * changed layout counts from the next click. Waits go through the game's pacer.
 */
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

Point placeAt(Game& game, const ClickPlace& entry, Point from) {
    // Held for the call: the UI thread may put in a new layout meanwhile.
    const std::shared_ptr<const Layout> layout = game.layout.current();
    const ClickPlace& place = layout->place(entry);
    // Other kinds are offsets: (5, -3) from a base found at (100, 200) gives (105, 197).
    if (place.kind == PlaceKind::Point || place.kind == PlaceKind::Limit) return place.at;
    return {from.x + place.at.x, from.y + place.at.y};
}

Point rowAt(Game& game, Point first, const ClickPlace& pitch, int index) {
    const Point step = game.layout.current()->place(pitch).at;
    // With first (50, 100) and step (0, 20), index 3 gives (50, 160).
    return {first.x + index * step.x, first.y + index * step.y};
}

void closePopups(Game& game) {
    while (true) {
        game.state.foundPoint = find(game, searches::common::closeButton);
        // Only x decides: a button found at y <= 0 is still clicked.
        if (game.state.foundPoint.x <= 0) return;
        clickAt(game, places::common::closeButton, game.state.foundPoint);
        // Gives the page time to drop the popup; otherwise the next search could find the same
        // button again.
        game.pacer.sleep(kAfterCloseMs);
    }
}

void openQuestWindow(Game& game) {
    // An open popup could cover the button clicked next.
    closePopups(game);
    clickAndWait(game, places::common::questWindowButton, 500);
    clickAndWait(game, places::common::questWindowTab, 500);
    clickAndWait(game, places::common::aboveScrollTrack, 200);
}

void useSomersaultCloud(Game& game) {
    const Point p = find(game, searches::common::cloudButton);
    if (isFound(p)) clickAt(game, places::common::cloudButton, p);
}
