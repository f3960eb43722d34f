#include "assistant/quests/trial_road.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "automation/common_actions.h"
#include "automation/game.h"
#include "automation/screen_plugin.h"
#include "core/pacer.h"
#include "settings/settings_file.h"

namespace {
constexpr std::string_view kWhite = "ffffff-000000";

// Opening the trial and its dialog.
constexpr Point kOpenTrial{755, 600};
constexpr Rect kDialogProbe{550, 241, 565, 256};    // "妖"
constexpr Rect kFinishedProbe{577, 471, 591, 485};  // "10": the day's trials are done
constexpr int kProbeTries = 10;
constexpr int kProbeRetryMs = 500;

// The stage list: five slots a page.
constexpr int kFirstStage = 1;
constexpr int kLastStage = 80;
constexpr int kStagesPerPage = 5;
constexpr Rect kStageOneMark{250, 510, 280, 540};
constexpr Point kPreviousPage{210, 545};
constexpr int kPreviousPageMs = 200;
constexpr Point kNextPage{800, 545};
constexpr int kNextPageMs = 500;
// Indexed by stage modulo 5: the fifth slot comes first.
constexpr std::array<Point, kStagesPerPage> kSlots{
    {{730, 545}, {280, 545}, {390, 545}, {510, 545}, {620, 545}}};
constexpr int kSlotMs = 500;
constexpr Point kAvailabilityPixel{465, 437};
constexpr std::string_view kUnavailableColor = "cdcdcd";
constexpr Point kEnter{500, 450};

// Inside the trial.
constexpr Rect kLocation{866, 57, 886, 72};  // "试" inside the trial, "天" back in town
constexpr Point kStartFirst{938, 225};
constexpr Point kStartSecond{590, 471};
constexpr Rect kRewardProbe{468, 523, 482, 537};  // "领"
constexpr int kEndPollMs = 1000;

bool shows(Game& game, const Rect& area, std::string_view text) {
    return isFound(game.plugin.findText(area, text, kWhite, 1.0));
}

// Looks for the text up to ten times, 500 ms apart, and goes on either way.
void awaitText(Game& game, const Rect& area, std::string_view text) {
    for (int i = 0; i < kProbeTries; ++i) {
        if (shows(game, area, text)) return;
        game.pacer.sleep(kProbeRetryMs);
    }
}

// Picks the stage on the paged list. Returns false when the stage cannot be
// entered today.
bool chooseStage(Game& game, int stage) {
    const std::string stageOne = game.path("/plugin/试炼之路第一关.bmp");
    while (!isFound(game.plugin.findPicture(kStageOneMark, stageOne, "000000", 0.9, 0))) {
        clickAndWait(game, kPreviousPage, kPreviousPageMs);
    }
    for (int page = 0; page < (stage - 1) / kStagesPerPage; ++page) {
        clickAndWait(game, kNextPage, kNextPageMs);
    }
    clickAndWait(game, kSlots[stage % kStagesPerPage], kSlotMs);
    if (game.plugin.getPixelColor(kAvailabilityPixel.x, kAvailabilityPixel.y) ==
        kUnavailableColor) {
        return false;
    }
    clickAt(game, kEnter);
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
    const int stage = trialStageFromSetting(game.settings.readSetting("配置", "试炼之路关数", ""));
    const bool chooses = stage >= kFirstStage && stage <= kLastStage;
    while (true) {
        closePopups(game);
        clickAt(game, kOpenTrial);
        awaitText(game, kDialogProbe, "妖");
        if (shows(game, kFinishedProbe, "10")) return;
        if (chooses) {
            if (!chooseStage(game, stage)) return;
        } else {
            clickAt(game, kEnter);
        }
        awaitText(game, kLocation, "试");

        game.pacer.sleep(1000);
        clickAndWait(game, kStartFirst, 500);
        clickAndWait(game, kStartSecond, 200);
        closePopups(game);

        // The trial ends with a reward to claim or back in town.
        while (true) {
            const Point reward = game.plugin.findText(kRewardProbe, "领", kWhite, 1.0);
            if (isFound(reward)) {
                clickAt(game, reward);
                awaitText(game, kLocation, "天");
                break;
            }
            if (shows(game, kLocation, "天")) break;
            game.pacer.sleep(kEndPollMs);
        }
    }
}
