#include "assistant/quests/trial_road.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/searching.h"
#include "catalogue/common_searches.h"
#include "catalogue/quest_searches.h"
#include "core/pacer.h"
#include "settings/option_keys.h"

namespace {
using namespace searches::trial;

// Opening the trial and its dialog.
constexpr int kProbeTries = 10;
constexpr int kProbeRetryMs = 500;

// The stage list: five slots a page.
constexpr int kFirstStage = 1;
constexpr int kLastStage = 80;
constexpr int kStagesPerPage = 5;
constexpr int kPreviousPageMs = 200;
constexpr int kNextPageMs = 500;
// Indexed by stage modulo 5: the fifth slot comes first.
constexpr std::array<const ClickPlace*, kStagesPerPage> kSlots{
    {&places::trial::slot5, &places::trial::slot1, &places::trial::slot2, &places::trial::slot3,
     &places::trial::slot4}};
constexpr int kSlotMs = 500;

// Inside the trial.
constexpr int kEndPollMs = 1000;

// Looks for the text up to ten times, 500 ms apart, and goes on either way.
void awaitText(Game& game, const Search& text) {
    for (int i = 0; i < kProbeTries; ++i) {
        if (shows(game, text)) return;
        game.pacer.sleep(kProbeRetryMs);
    }
}

// Picks the stage on the paged list. Returns false when the stage cannot be
// entered today.
bool chooseStage(Game& game, int stage) {
    while (!shows(game, stageOne)) {
        clickAndWait(game, places::trial::previousPage, kPreviousPageMs);
    }
    for (int page = 0; page < (stage - 1) / kStagesPerPage; ++page) {
        clickAndWait(game, places::trial::nextPage, kNextPageMs);
    }
    clickAndWait(game, *kSlots[stage % kStagesPerPage], kSlotMs);
    if (shows(game, stageLocked)) return false;
    clickAt(game, places::trial::enter);
    return true;
}
}  // namespace

int trialStageFromSetting(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return 0;
    text.remove_prefix(first);
    if (text.front() == '+') text.remove_prefix(1);
    // Decimal numbers only, whatever the process's locale; no infinity or NaN.
    if (text.empty() || (text.front() != '-' && text.front() != '.' &&
                         (text.front() < '0' || text.front() > '9'))) {
        return 0;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::invalid_argument) return 0;
    if (error == std::errc::result_out_of_range || !std::isfinite(value) || std::abs(value) > 1e9) {
        return -1;
    }
    return static_cast<int>(std::trunc(value));
}

void runTrialRoad(Game& game) {
    const int stage = trialStageFromSetting(options::read(game.settings, "试炼之路关数"));
    const bool chooses = stage >= kFirstStage && stage <= kLastStage;
    while (true) {
        closePopups(game);
        clickAt(game, places::trial::open);
        awaitText(game, dialog);
        if (shows(game, finished)) return;
        if (chooses) {
            if (!chooseStage(game, stage)) return;
        } else {
            clickAt(game, places::trial::enter);
        }
        awaitText(game, inTrial);

        game.pacer.sleep(1000);
        clickAndWait(game, places::trial::startFirst, 500);
        clickAndWait(game, places::trial::startSecond, 200);
        closePopups(game);

        // The trial ends with a reward to claim or back in town.
        while (true) {
            const Point at = find(game, reward);
            if (isFound(at)) {
                clickAt(game, places::trial::reward, at);
                awaitText(game, searches::common::inTown);
                break;
            }
            if (shows(game, searches::common::inTown)) break;
            game.pacer.sleep(kEndPollMs);
        }
    }
}
