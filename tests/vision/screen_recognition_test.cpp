// The rule that tells which game screens a frame shows, over outcomes of the
// catalogue's entries: marks name their screens, a coloured pixel only adds
// its own beside a mark, a pixel of any colour never counts.
#include "automation/screen_recognition.h"

#include <gtest/gtest.h>

#include <vector>

#include "catalogue/chores_searches.h"
#include "catalogue/common_searches.h"
#include "catalogue/digger_searches.h"
#include "catalogue/quest_searches.h"
#include "catalogue/quest_walk_searches.h"

namespace {

// With ran false the outcome is also not found and its point is kNotFound, so the fields never
// contradict each other. The outcome keeps a pointer to the entry, which must outlive it.
EntryOutcome found(const Search& s, bool ran = true) {
    EntryOutcome o{&s, {}};
    o.result.ran = ran;
    o.result.found = ran;
    o.result.point = ran ? Point{10, 10} : kNotFound;
    return o;
}

// Sets only ran; found keeps its default, which the cases rely on being false.
EntryOutcome missed(const Search& s) {
    EntryOutcome o{&s, {}};
    o.result.ran = true;
    return o;
}

TEST(ScreenRecognition, MarksNameTheirScreensAndPixelsOnlyAddTheirs) {
    using namespace searches;
    struct Case {
        const char* what;
        std::vector<EntryOutcome> outcomes;
        std::vector<std::string> screens;
    };
    // Screens are compared as whole vectors, so order and count matter too. In the case with a
    // pixel beside a mark, the pixel's outcome comes first, so the rule may not depend on meeting
    // the mark earlier in the list.
    const std::vector<Case> cases{
        {"nothing found", {missed(chores::peaceLabel), missed(common::closeButton)}, {}},
        {"the peace label", {found(chores::peaceLabel)}, {"hud"}},
        {"a text of two screens", {found(common::inTown)}, {"hud", "hud-war"}},
        {"a picture over the whole page", {found(common::closeButton)}, {"welfare"}},
        {"a relative entry whose base was found",
         {found(walk::guildHeader), found(walk::expander)},
         {"quests", "quests-collapsed"}},
        {"a relative entry that did not run", {found(walk::expander, false)}, {}},
        {"a coloured pixel alone", {found(trial::stageLocked)}, {}},
        {"a coloured pixel beside a mark",
         {found(trial::stageLocked), found(trial::dialog)},
         {"trial", "trial-locked"}},
        {"a pixel of any colour", {found(digger::mapProbe), found(digger::probeTopRight)}, {}},
    };
    for (const Case& c : cases) {
        // Adds the case's label to a failure message, since all cases share one assertion.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(screensShown(c.outcomes), c.screens);
    }
}

TEST(ScreenRecognition, SaysWhatItSees) {
    // An empty list gets a sentence of its own rather than the prefix with nothing after it.
    EXPECT_EQ(screensText({}), "未识别到游戏画面");
    EXPECT_EQ(screensText({"hud", "welfare"}), "此画面：hud、welfare");
}

}  // namespace
