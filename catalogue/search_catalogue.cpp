/*
 * Gathers the separately declared searches and click places into two constant lists and answers
 * questions about them by linear scan. The lists hold pointers, so an entry's data stays where its
 * header declares it and nothing is copied. Whatever walks the spans or looks a name up here sees
 * only what is listed, which makes adding a line here part of declaring an entry. List order
 * matters too: it decides the first match of a lookup and the order of the routine names.
 */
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

// The array's size and element type are deduced from the list, so a new entry needs just its own
// line. Deduction requires one common type, which means a ClickPlace put here by mistake fails to
// compile. The groups follow the namespaces, but the routine comes from the entry's name: those
// under daily:: belong to "daily-list".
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

// The places are spelled out in full because many share their identifiers with searches:
// walk::expander is the picture to find, places::walk::expander the point to click. Not every
// element is a click target; places::walk::listEnd is a limit that a found scroll thumb is
// compared with, so code that goes through this list must not simply click each one.
constexpr std::array kPlaces{
    &places::common::closeButton,
    &places::common::cloudButton,
    &places::common::questWindowButton,
    &places::common::questWindowTab,
    &places::common::aboveScrollTrack,
    &places::chores::peaceMenu,
    &places::chores::peaceItem,
    &places::chores::hidePlayers,
    &places::chores::rewardPanel,
    &places::chores::rewardTab,
    &places::chores::loginReward1,
    &places::chores::loginReward2,
    &places::chores::offlineExperience,
    &places::chores::offlineConfirm,
    &places::chores::dungeonCompensation1,
    &places::chores::dungeonCompensation2,
    &places::chores::guildWindow,
    &places::chores::guildWelfare,
    &places::chores::welfareConfirm,
    &places::chores::prayerPage,
    &places::chores::pray,
    &places::chores::prayerClose,
    &places::chores::petWindow,
    &places::chores::petEggTab,
    &places::chores::petEgg,
    &places::chores::petEggConfirm,
    &places::monitor::onlineReward,
    &places::monitor::shake,
    &places::walk::expander,
    &places::walk::scrollDown,
    &places::walk::listEnd,
    &places::walk::travelConfirm,
    &places::walk::escortSubmittable,
    &places::walk::pavilionUnfinished,
    &places::walk::refinementEntry,
    &places::walk::refinementUnfinished,
    &places::walk::tokenUnfinished,
    &places::walk::guildUnfinished,
    &places::walk::escortConfirm,
    &places::walk::escortClose,
    &places::walk::escortAfterClose,
    &places::walk::refinementDoneButton,
    &places::daily::listButton,
    &places::daily::firstTab,
    &places::daily::secondTab,
    &places::daily::sectGo,
    &places::daily::sectFastTravel,
    &places::daily::escortGo,
    &places::daily::escortFastTravel,
    &places::daily::pavilionGo,
    &places::daily::pavilionFastTravel,
    &places::daily::refinementGo,
    &places::daily::refinementFastTravel,
    &places::daily::tokenGo,
    &places::daily::tokenFastTravel,
    &places::daily::guildGo,
    &places::daily::guildFastTravel,
    &places::daily::beastGo,
    &places::sect::unfinished,
    &places::sect::handInButton,
    &places::sect::acceptOption,
    &places::sect::refreshButton,
    &places::sect::orangeButton,
    &places::sect::itemsButton,
    &places::sect::itemsClose,
    &places::escort::firstOption,
    &places::escort::escortChoice,
    &places::escort::confirm,
    &places::escort::noticeClose,
    &places::escort::start,
    &places::escort::afterStart,
    &places::dialog::button,
    &places::token::choiceTab,
    &places::token::firstChoice,
    &places::token::choicePitch,
    &places::token::promptClose,
    &places::token::noticeButton,
    &places::token::confirmTab,
    &places::token::confirm,
    &places::trial::open,
    &places::trial::previousPage,
    &places::trial::nextPage,
    &places::trial::slot1,
    &places::trial::slot2,
    &places::trial::slot3,
    &places::trial::slot4,
    &places::trial::slot5,
    &places::trial::enter,
    &places::trial::startFirst,
    &places::trial::startSecond,
    &places::trial::reward,
    &places::beast::dialogButton,
    &places::beast::startFirst,
    &places::beast::startSecond,
    &places::beast::again,
    &places::digger::bagButton,
    &places::digger::bagFirst,
    &places::digger::bagSecond,
    &places::digger::bagTab2,
    &places::digger::bagTab3,
    &places::digger::bagTab4,
    &places::digger::bagTab5,
    &places::digger::useMap,
    &places::digger::nextMapPrompt,
    &places::digger::worldMap,
    &places::digger::regionList,
    &places::digger::region1,
    &places::digger::region2,
    &places::digger::region3,
    &places::digger::region4,
    &places::digger::region5,
    &places::digger::region6,
    &places::digger::siteFastTravel,
    &places::digger::vaultEntry,
    &places::digger::vaultStartFirst,
    &places::digger::vaultStartSecond,
    &places::digger::vaultAfterStar,
    &places::digger::vaultGuard,
    &places::digger::vaultLeave,
    &places::digger::vaultLeaveConfirm,
    &places::warehouse::worldMap,
    &places::warehouse::regionList,
    &places::warehouse::region,
    &places::warehouse::spot,
    &places::warehouse::hidePlayers,
    &places::warehouse::keeper,
    &places::warehouse::openOption,
    &places::warehouse::openConfirm,
    &places::warehouse::firstTab,
    &places::warehouse::tabPitch,
    &places::warehouse::takeMap,
};
}  // namespace

// The span views a constant with static storage, so it and the pointers in it stay valid for the
// whole run, and callers have nothing to free.
std::span<const Search* const> searchCatalogue() { return kCatalogue; }

// The same lifetime holds here; the order is that of kPlaces.
std::span<const ClickPlace* const> placeCatalogue() { return kPlaces; }

// Compares whole names, so the ".click" ending counts: "quest-walk.expander.click" leads to the
// place, while the name without the ending belongs to the search. If two places had the same name,
// the one listed first would be returned.
const ClickPlace* findPlace(std::string_view name) {
    const auto it = std::find_if(kPlaces.begin(), kPlaces.end(),
                                 [&](const ClickPlace* p) { return p->name == name; });
    // An unknown name gives a null pointer, which callers have to check before using the result.
    return it == kPlaces.end() ? nullptr : *it;
}

// Only an entry's full name matches. "quest-walk.header.师门任务" finds the sect header, but the bare
// group prefix "quest-walk.header", which an Edge may use as its base, matches none of the five
// headers; testing an entry against a prefix is the job of baseNames.
const Search* findSearch(std::string_view name) {
    const auto it = std::find_if(kCatalogue.begin(), kCatalogue.end(),
                                 [&](const Search* s) { return s->name == name; });
    return it == kCatalogue.end() ? nullptr : *it;
}

// Builds a new vector on each call, with the routines in the order in which they first appear in
// kCatalogue. Click places are not consulted, so a routine that had places but no search would be
// absent.
std::vector<std::string_view> catalogueRoutines() {
    std::vector<std::string_view> routines;
    for (const Search* s : kCatalogue) {
        // Keeps one name per routine: the twenty walk entries add "quest-walk" once. The linear
        // check also catches a repeat whose entries are not next to each other in the list.
        if (std::find(routines.begin(), routines.end(), s->routine) == routines.end())
            routines.push_back(s->routine);
    }
    // The strings are views into the entries' names, so they outlive the vector.
    return routines;
}
