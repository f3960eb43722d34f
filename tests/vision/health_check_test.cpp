/*
 * Draws game screens in memory, stores a screen as the one shot of a throwaway run directory, runs
 * the health check on it and compares the state, score and proposed repair with what was drawn.
 * The fixture's tests share state through that directory: an accepted repair is written to
 * Plugin/layout.json there, so a later check in the same test runs with the changed search until
 * the history undoes it. The tests at the end need no fixture and cover the picture score, the
 * naming and deleting of library files, and the screens' display names.
 */
#include "automation/health_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "automation/layout_file.h"
#include "automation/screen_library.h"
#include "catalogue/chores_searches.h"
#include "catalogue/common_searches.h"
#include "catalogue/quest_walk_searches.h"
#include "catalogue/screen_names.h"
#include "core/plugin_history.h"
#include "glyph_art.h"
#include "vision/bmp.h"
#include "vision/dictionary.h"
#include "vision/match_score.h"

// The health check over a screen library: how close each search came, near
// misses marked, and a moved target found near its old place proposed as a
// change that, accepted, makes the entry pass and can be undone.

namespace {

namespace fs = std::filesystem;

// The project's own Plugin folder is a source to read from; the tests write to the copies under
// runDir, so a repair accepted here does not touch it.
const fs::path kPlugin = fs::path(PROJECT_SOURCE_DIR) / "Plugin";

// Gives a test its own run directory and the pictures to draw with. A typical test draws with
// hud() or questWindow(), passes the frame to check(), and picks one entry's result out of the
// report with of().
class HealthCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart. Tests within one process
        // share the name, so the folder is wiped before use as well as afterwards.
        runDir = fs::temp_directory_path() / ("health_check_" + std::to_string(::getpid()));
        fs::remove_all(runDir);
        fs::create_directories(runDir / "Plugin");
        // No layout.json is copied, so a test starts with no stored layout change, and the undo
        // tests can expect the file to be gone again.
        for (const char* name : {"屏.bmp", "任务+.bmp", "win.txt"})
            fs::copy_file(kPlugin / name, runDir / "Plugin" / name);
        dict = (runDir / "Plugin" / "win.txt").string();
        button = *readBmpFile((kPlugin / "屏.bmp").string());
    }
    void TearDown() override { fs::remove_all(runDir); }

    // A textured main screen with the hide-players button and "和平" (white,
    // or the colour given) with its top-left at the point.
    Image hud(Point label = {48, 119}, std::uint32_t colour = rgb(255, 255, 255)) const {
        Image frame(1015, 714);
        // A fixed seed gives the same noise from run to run, so scores are repeatable. The noise
        // stays dark (red below 60, green 40, blue below 90), far from the white label.
        std::mt19937 rng(7);
        for (auto& p : frame.pixels)
            p = rgb(static_cast<int>(rng() % 60), 40, static_cast<int>(rng() % 90));
        // NearMissesAreMarkedOnlyWhereTheScreenWasChanged overwrites pixels counted from this
        // corner, so the two places must change together.
        paste(frame, button, 968, 207);
        // glyphOf returns references into this dictionary, so it has to stay alive until both
        // glyphs are painted.
        const Dictionary shipped = Dictionary::load(dict);
        const Glyph &he = glyphOf(shipped, "和"), &ping = glyphOf(shipped, "平");
        paintGlyph(frame, he, label.x, label.y, colour);
        // The added 1 leaves one blank column between the characters: a glyph 10 wide at x 48
        // fills 48 to 57, and the next starts at 59.
        paintGlyph(frame, ping, label.x + he.width + 1, label.y, colour);
        return frame;
    }

    // The quest window with its groups collapsed: the "师门任务" header, when
    // given, with its top-left at the point, and the expander's picture, when
    // given, at its own point.
    Image questWindow(std::optional<Point> header, std::optional<Point> expander) const {
        // The hide-players button is not drawn here, so these frames are checked under the screen
        // name "quests-collapsed" rather than "hud".
        Image frame(1015, 714);
        std::mt19937 rng(11);
        for (auto& p : frame.pixels)
            p = rgb(static_cast<int>(rng() % 60), 40, static_cast<int>(rng() % 90));
        const Dictionary shipped = Dictionary::load(dict);
        int x = header ? header->x : 0;
        for (const char* c : {"师", "门", "任", "务"}) {
            // Without a header the loop stops before painting, so the placeholder x of 0 is not
            // used.
            if (!header) break;
            const Glyph& g = glyphOf(shipped, c);
            paintGlyph(frame, g, x, header->y, rgb(0xff, 0xf7, 0x99));
            x += g.width + 1;
        }
        // Drawn independently of the header, so that a test can leave out one and keep the other.
        if (expander)
            paste(frame, *readBmpFile((runDir / "Plugin" / "任务+.bmp").string()), expander->x,
                  expander->y);
        return frame;
    }

    // Runs the health check on the frame as the library's sole shot, filed under the given screen
    // name. Layout changes in runDir survive between calls, which is how a test compares the
    // result before and after a repair.
    HealthReport check(const Image& frame, const char* screen = "hud") {
        const ScreenLibrary library = ScreenLibrary::ofRunDir(runDir.string());
        // Shots from an earlier call would give an entry several results, and of() accepts an
        // entry with exactly one.
        for (const LibraryShot& s : library.list()) library.remove(s.file);
        const auto saved = library.save(frame, screen, 1'800'000'000);
        // ASSERT_TRUE cannot be used here, because it returns without a value and this function
        // returns a report.
        EXPECT_TRUE(std::holds_alternative<LibraryShot>(saved));
        return runHealthCheck(runDir.string(), dict, library.list());
    }

    // Finds an entry's result by the search's name. The reference points into the report, so a
    // caller that keeps it must keep the report too; passing a temporary report is fine when the
    // state is read within the same expression.
    static const ShotHealth& of(const HealthReport& report, const Search& entry) {
        for (const EntryHealth& e : report.entries)
            if (e.name == entry.name && e.shots.size() == 1) return e.shots[0];
        // Also reached when the entry exists but has no shot or several. The exception fails the
        // test, since there is no result to refer to.
        throw std::runtime_error("no single shot for " + std::string(entry.name));
    }

    fs::path runDir;
    std::string dict;
    Image button;
};

// Damages the button and the label separately, so that a near miss of one must not alter the state
// of the other.
TEST_F(HealthCheckTest, NearMissesAreMarkedOnlyWhereTheScreenWasChanged) {
    const Search& label = searches::chores::peaceLabel;
    const Search& shield = searches::common::hidePlayersButton;
    struct Case {
        const char* what;
        int changedPixels;     // of the button's 42
        std::uint32_t colour;  // of the label
        HealthState label, shield;
    };
    // With 42 pixels in the button, one changed pixel scores 41/42, about 0.976, and is still
    // plainly found; three give about 0.929, found but near; six give about 0.857, a near miss.
    const Case cases[] = {
        {"as drawn", 0, rgb(255, 255, 255), HealthState::Found, HealthState::Found},
        {"one button pixel off", 1, rgb(255, 255, 255), HealthState::Found, HealthState::Found},
        {"three button pixels off", 3, rgb(255, 255, 255), HealthState::Found,
         HealthState::FoundNear},
        {"six button pixels off", 6, rgb(255, 255, 255), HealthState::Found,
         HealthState::MissedNear},
        {"the label one shade off", 0, rgb(254, 255, 255), HealthState::MissedNear,
         HealthState::Found},
        {"the label in another colour", 0, rgb(200, 60, 60), HealthState::Missed,
         HealthState::Found},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image frame = hud({48, 119}, c.colour);
        // Walks down a diagonal, (968, 207), (969, 208) and so on. The column differs at each
        // step, so no pixel is counted twice and the score falls by exactly 1/42 a step.
        for (int i = 0; i < c.changedPixels; ++i) frame.at(968 + i, 207 + i % 7) = rgb(1, 2, 3);
        const HealthReport report = check(frame);
        const ShotHealth& l = of(report, label);
        const ShotHealth& s = of(report, shield);
        EXPECT_EQ(l.state, c.label) << healthStateText(l.state);
        EXPECT_EQ(s.state, c.shield) << healthStateText(s.state);
        ASSERT_TRUE(s.score);
        EXPECT_NEAR(*s.score, 1.0 - c.changedPixels / 42.0, 1e-9);
        // The flag marks text that is in place but slightly off in colour. The label at (200, 60,
        // 60) is too far off for that and counts as a plain miss.
        EXPECT_EQ(l.colourOff, c.label == HealthState::MissedNear);
    }
}

// Follows one repair through its whole life: missed, proposed, accepted, found, undone, missed
// again.
TEST_F(HealthCheckTest, AnAcceptedRepairMakesAMovedEntryPassAndIsUndone) {
    const Search& label = searches::chores::peaceLabel;
    const Image moved = hud({48 + 25, 119 + 10});
    const HealthReport before = check(moved);
    const ShotHealth& miss = of(before, label);
    ASSERT_EQ(miss.state, HealthState::Missed);
    EXPECT_TRUE(miss.recognised) << "the button still names the main screen";
    ASSERT_TRUE(miss.repair);
    const Repair& r = *miss.repair;
    // One pixel of slack is allowed, so the later checks use the reported offset rather than 25
    // and 10.
    EXPECT_NEAR(r.offset.x, 25, 1);
    EXPECT_NEAR(r.offset.y, 10, 1);
    // A repair moves the search area without resizing it.
    EXPECT_EQ(r.to.width(), label.area.width());
    // The peace-mode menu is clicked on the label: it moves with it.
    ASSERT_EQ(r.places.size(), 1u);
    EXPECT_EQ(r.places[0].name, "chores.peace-menu");
    // The click's old place is (60, 120); with an offset of exactly (25, 10) it becomes (85, 130).
    EXPECT_EQ(r.places[0].to, (Point{60 + r.offset.x, 120 + r.offset.y}));

    // An empty result means success; otherwise the optional would hold a value.
    ASSERT_EQ(acceptRepair(runDir.string(), r), std::nullopt);
    const LoadedLayout layout = readLayoutFile(runDir.string());
    EXPECT_TRUE(layout.problems.empty());
    EXPECT_EQ(layout.layout->search(label).area, r.to);
    EXPECT_EQ(layout.layout->place(places::chores::peaceMenu).at, r.places[0].to);
    // The same frame now passes, so the health check itself reads the stored layout.
    EXPECT_EQ(of(check(moved), label).state, HealthState::Found);

    // The change file went through the history: one undo takes it back.
    PluginHistory history((runDir / "Plugin").string());
    ASSERT_FALSE(history.steps().empty());
    ASSERT_EQ(history.undo(), std::nullopt);
    // There was no layout file before the repair, so undoing must remove it rather than leave an
    // empty one.
    EXPECT_FALSE(fs::exists(runDir / "Plugin" / "layout.json"));
    EXPECT_EQ(of(check(moved), label).state, HealthState::Missed);
}

// A shift of 90 pixels gets no proposal, while the 25 by 10 shift above does. The exact limit
// between them is not pinned by these tests.
TEST_F(HealthCheckTest, NoRepairIsProposedForATargetFarFromItsPlace) {
    const HealthReport report = check(hud({48 + 90, 119}));
    const ShotHealth& miss = of(report, searches::chores::peaceLabel);
    EXPECT_EQ(miss.state, HealthState::Missed);
    EXPECT_FALSE(miss.repair);
}

TEST_F(HealthCheckTest, ARelativeEntryMovedFromItsBaseGetsItsEdgesShifted) {
    // The expander hangs on the header: 20 to 3 pixels left of it. Drawn 8
    // pixels further left, its own area misses it; the check finds it near
    // and proposes the edges' offsets shifted, which accepted make it pass
    // on this shot (which only the expander marks as collapsed) and which
    // one undo takes back.
    const Search& expander = searches::walk::expander;
    const Point header{200, 300};
    // The expander's corner lands at (172, 298), while its area starts at x = 200 - 20 = 180, so
    // the picture is cut off on the left.
    const Image moved = questWindow(header, Point{header.x - 28, header.y - 2});
    const HealthReport before = check(moved, "quests-collapsed");
    const ShotHealth& miss = of(before, expander);
    ASSERT_EQ(miss.state, HealthState::Missed);
    ASSERT_TRUE(miss.repair);
    const Repair& r = *miss.repair;
    ASSERT_TRUE(r.edgesFrom && r.edgesTo);
    // The offsets run left, top, right, bottom, measured from the header's corner.
    EXPECT_EQ(*r.edgesFrom, (EdgeOffsets{-20, -4, -3, 13}));
    // Checks the direction and rough size of the shift; the containment checks below make sure the
    // drawn picture fits.
    EXPECT_LT(r.offset.x, -5);
    EXPECT_EQ(*r.edgesTo,
              (EdgeOffsets{-20 + r.offset.x, -4 + r.offset.y, -3 + r.offset.x, 13 + r.offset.y}));
    // The areas are those the edges give from where the header was found.
    EXPECT_EQ(r.from, (Rect{header.x - 20, header.y - 4, header.x - 3, header.y + 13}));
    EXPECT_TRUE(r.to.contains({header.x - 28, header.y - 2}));
    EXPECT_TRUE(r.to.contains({header.x - 18, header.y + 8}));
    EXPECT_TRUE(r.places.empty()) << "its click is added to its own find, which moves with it";
    const std::string table = healthTable(before);
    EXPECT_NE(table.find("quest-walk.expander  " + miss.shotFile + "  similarity"),
              std::string::npos)
        << table;
    // The table gives the new left edge as an offset from the base, not as a screen coordinate.
    EXPECT_NE(table.find("moved by (" + std::to_string(r.offset.x) + "," +
                         std::to_string(r.offset.y) + "): left " + std::to_string(r.edgesTo->left)),
              std::string::npos)
        << table;

    ASSERT_EQ(acceptRepair(runDir.string(), r), std::nullopt);
    const LoadedLayout layout = readLayoutFile(runDir.string());
    EXPECT_TRUE(layout.problems.empty());
    const Search& changed = layout.layout->search(expander);
    ASSERT_TRUE(changed.relative);
    // The entry must stay relative after the repair. Storing a fixed area would pass on this shot
    // but fail once the header moves.
    EXPECT_EQ(changed.relative->left.offset, r.edgesTo->left);
    EXPECT_EQ(changed.relative->right.offset, r.edgesTo->right);
    EXPECT_EQ(changed.relative->top.offset, r.edgesTo->top);
    EXPECT_EQ(changed.relative->bottom.offset, r.edgesTo->bottom);
    EXPECT_EQ(changed.relative->left.base, "quest-walk.header");
    EXPECT_EQ(of(check(moved, "quests-collapsed"), expander).state, HealthState::Found);
    // The header moved elsewhere: the shifted edges follow it.
    const Point lower{header.x + 30, header.y + 60};
    // The header is now at (230, 360) and the expander at (202, 358), the same 28 left and 2 up as
    // before.
    EXPECT_EQ(of(check(questWindow(lower, Point{lower.x - 28, lower.y - 2}), "quests-collapsed"),
                 expander)
                  .state,
              HealthState::Found);

    PluginHistory history((runDir / "Plugin").string());
    ASSERT_FALSE(history.steps().empty());
    ASSERT_EQ(history.undo(), std::nullopt);
    EXPECT_FALSE(fs::exists(runDir / "Plugin" / "layout.json"));
    EXPECT_EQ(of(check(moved, "quests-collapsed"), expander).state, HealthState::Missed);
}

TEST_F(HealthCheckTest, ARelativeEntryGetsNoRepairWithoutItsBaseOrItsTargetNear) {
    const Search& expander = searches::walk::expander;
    struct Case {
        const char* what;
        Image frame;
        HealthState state;
    };
    // In the second case the expander is at x = 220 while its area starts at 280, 60 pixels away
    // instead of the 8 that were repaired above. Without a header the search has no area at all,
    // hence NotRun rather than Missed.
    const Case cases[] = {
        {"no header: nothing to hang on", questWindow(std::nullopt, Point{172, 298}),
         HealthState::NotRun},
        {"the expander beyond the reach", questWindow(Point{300, 300}, Point{300 - 20 - 60, 298}),
         HealthState::Missed},
        {"no expander", questWindow(Point{200, 300}, std::nullopt), HealthState::Missed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HealthReport report = check(c.frame, "quests-collapsed");
        const ShotHealth& h = of(report, expander);
        EXPECT_EQ(h.state, c.state) << healthStateText(h.state);
        EXPECT_FALSE(h.repair);
    }
}

TEST(MatchScore, APictureScoresItsShareOfMatchingPixelsAtItsBestPlace) {
    Image frame(40, 30, rgb(10, 10, 10));
    Image picture(5, 4);
    // The steps of 40 and 50 give the 20 pixels different colours, so the picture fits fully at
    // one place only.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) picture.at(x, y) = rgb(40 * x, 50 * y, 200);
    paste(frame, picture, 20, 12);
    frame.at(21, 13) = rgb(0, 255, 0);  // one of 20 pixels off
    // Rectangles include their last pixel, so this one covers the whole 40 by 30 frame.
    const MatchScore s = bestPictureScore(frame, {0, 0, 39, 29}, picture, 0);
    EXPECT_DOUBLE_EQ(s.score, 0.95);
    EXPECT_EQ(s.at, (Point{20, 12}));
    // A delta that covers the wrong pixel's difference makes it whole.
    frame.at(21, 13) = rgb(40 + 3, 50, 200);
    // The picture's pixel (1, 1) is (40, 50, 200) and the frame now has 43 in red: a difference of
    // 3, just within the delta of 3 per channel.
    EXPECT_DOUBLE_EQ(bestPictureScore(frame, {0, 0, 39, 29}, picture, 0x030303).score, 1.0);
    // Outside the area, or an area too small to hold it: nothing.
    EXPECT_LT(bestPictureScore(frame, {0, 0, 19, 29}, picture, 0).score, 0.5);
    // This area is 4 pixels wide and the picture 5, so there is no place to score.
    EXPECT_EQ(bestPictureScore(frame, {0, 0, 3, 3}, picture, 0).at, kNotFound);
}

// Works in its own folder, which does not exist at first; listing it must give an empty result
// rather than an error.
TEST(ScreenLibraryTest, ShotsAreNamedByScreenListedAndDeleted) {
    const fs::path folder =
        fs::temp_directory_path() / ("screen_library_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    const ScreenLibrary library(folder.string());
    EXPECT_TRUE(library.list().empty()) << "no folder yet: no shots";
    const Image picture(20, 10, rgb(1, 2, 3));
    // A refused name returns a message instead of a shot. Path parts, an empty name, other scripts
    // and a leading dash are turned down.
    for (const char* bad : {"", "../hud", "hud/x", "主界面", "-x"})
        EXPECT_TRUE(std::holds_alternative<std::string>(library.save(picture, bad, 0))) << bad;
    EXPECT_TRUE(std::holds_alternative<std::string>(library.save(Image(), "hud", 0)));
    const auto a = library.save(picture, "hud", 1'800'000'000);
    // Same screen and same time as the shot before: it must get a file name of its own instead of
    // overwriting it.
    const auto b = library.save(picture, "hud", 1'800'000'000);
    const auto c = library.save(picture, "welfare", 1'800'000'000);
    ASSERT_TRUE(std::holds_alternative<LibraryShot>(a) && std::holds_alternative<LibraryShot>(b) &&
                std::holds_alternative<LibraryShot>(c));
    EXPECT_NE(std::get<LibraryShot>(a).file, std::get<LibraryShot>(b).file);
    // Files of other kinds and names are no shots.
    std::ofstream(folder / "notes.txt") << "x";
    std::ofstream(folder / "主界面.bmp") << "x";
    // A directory whose name ends like a picture must not be listed either.
    fs::create_directory(folder / "sub.bmp");
    const auto shots = library.list();
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0].screen, "hud");
    EXPECT_EQ(shots[2].screen, "welfare");
    EXPECT_EQ(readBmpFile(shots[2].path)->width, 20);
    EXPECT_NE(library.remove("notes.txt"), std::nullopt);
    // The name ends in a real shot's file, but the path leads out of the folder, so nothing may be
    // deleted.
    EXPECT_NE(library.remove("../" + shots[0].file), std::nullopt);
    EXPECT_EQ(library.remove(shots[0].file), std::nullopt);
    EXPECT_EQ(library.list().size(), 2u);
    fs::remove_all(folder);

    struct Named {
        const char* file;
        const char* screen;
    };
    // The screen is the part before the first space or the extension. The extension may be in
    // capitals but the screen name may not, and a file that is no shot gives an empty name.
    for (const Named& n : {Named{"hud.bmp", "hud"}, Named{"hud 20270104-091700.bmp", "hud"},
                           Named{"npc-beast x.BMP", "npc-beast"}, Named{"hud.png", ""},
                           Named{"Hud.bmp", ""}, Named{".bmp", ""}})
        EXPECT_EQ(ScreenLibrary::screenOfFile(n.file), n.screen) << n.file;
}

// Goes through the catalogue's own list, so a screen added there without a display name fails
// here. A name that is not known is shown unchanged.
TEST(ScreenNames, EveryScreenOfTheCatalogueHasAChineseName) {
    for (std::string_view screen : catalogueScreens())
        EXPECT_TRUE(hasScreenDisplayName(screen)) << screen;
    EXPECT_EQ(screenDisplayName("hud"), "主界面");
    EXPECT_EQ(screenDisplayName("no-such"), "no-such");
}

}  // namespace
