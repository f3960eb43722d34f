#include "catalogue/search_catalogue.h"

#include <algorithm>
#include <array>

#include "catalogue/chores_searches.h"
#include "catalogue/common_searches.h"
#include "catalogue/digger_searches.h"
#include "catalogue/guard_searches.h"
#include "catalogue/monitor_searches.h"
#include "catalogue/quest_searches.h"
#include "catalogue/quest_walk_searches.h"

namespace {
using namespace searches;

constexpr std::array kCatalogue{
    &common::closeButton,
    &common::cloudButton,
    &common::hidePlayersButton,
    &common::inTown,

    &chores::peaceLabel,
    &chores::loginReward1,
    &chores::loginReward2,
    &chores::offlineExperience,
    &chores::dungeonCompensation1,
    &chores::dungeonCompensation2,
    &chores::guildHeading,
    &chores::noPrayersLeft,
    &chores::petHeading,

    &monitor::onlineReward,
    &monitor::shakePrompt,
    &monitor::disconnectNotice,

    &walk::sectHeader,
    &walk::escortHeader,
    &walk::practiceHeader,
    &walk::tokenHeader,
    &walk::guildHeader,
    &walk::expander,
    &walk::scrollThumb,
    &walk::pavilionEntry,
    &walk::refinementEntry,
    &walk::escortSubmittable,
    &walk::pavilionUnfinished,
    &walk::pavilionSubmittable,
    &walk::refinementSubmittable,
    &walk::refinementUnfinished,
    &walk::tokenSubmittable,
    &walk::tokenUnfinished,
    &walk::guildSubmittable,
    &walk::guildUnfinished,
    &walk::escortResult,
    &walk::refinementDone,

    &daily::sectCounter,
    &daily::escortCounter,
    &daily::pavilionCounter,
    &daily::refinementCounter,
    &daily::tokenCounter,
    &daily::guildCounter,
    &daily::beastCounter,

    &sect::unfinished,
    &sect::submittable,
    &sect::expanderAboveState,
    &sect::dialogMark,
    &sect::handInButton,
    &sect::refreshPrompt,
    &sect::orangePrompt,
    &sect::itemsPrompt,
    &sect::dialogOpen,
    &sect::tenQuestsMark,

    &escort::dialogMark,
    &escort::noticeClose,

    &dialog::taskOption,
    &pavilion::open,
    &pavilion::ready,
    &pavilion::accept,
    &refinement::handIn,
    &refinement::accept,
    &guild::nothingLeft,

    &token::windowOpen,
    &token::exhausted,
    &token::refusal,
    &token::notice,
    &token::nextPass,

    &trial::dialog,
    &trial::finished,
    &trial::stageOne,
    &trial::stageLocked,
    &trial::inTrial,
    &trial::reward,

    &beast::dialog,
    &beast::again,

    &digger::map,
    &digger::xianScene,
    &digger::luckyStar,
    &digger::vaultGuard,
    &digger::vaultEnd,
    &digger::mapProbe,
    &digger::probeBottomLeft,
    &digger::probeBottomRight,
    &digger::probeTopRight,

    &warehouse::arrival,
    &warehouse::keeper,
    &warehouse::mapStillThere,

    &guard::warModeLabel,
};
}  // namespace

std::span<const Search* const> searchCatalogue() { return kCatalogue; }

const Search* findSearch(std::string_view name) {
    const auto it = std::find_if(kCatalogue.begin(), kCatalogue.end(),
                                 [&](const Search* s) { return s->name == name; });
    return it == kCatalogue.end() ? nullptr : *it;
}

std::vector<std::string_view> catalogueRoutines() {
    std::vector<std::string_view> routines;
    for (const Search* s : kCatalogue) {
        if (std::find(routines.begin(), routines.end(), s->routine) == routines.end())
            routines.push_back(s->routine);
    }
    return routines;
}
