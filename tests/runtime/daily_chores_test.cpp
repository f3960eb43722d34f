// The daily chores against scenes: which job clicks what, the window retries,
// the prayer repetition, and keys read when their job comes up.
#include "assistant/daily_chores.h"

#include <gtest/gtest.h>

#include "tests/runtime/script.h"
#include "tools/sim/simulation.h"

namespace {
// Search areas as left, top, right, bottom, each used for one window or switch. A scene text is
// found only if it lies in the area searched, so the positions in the scenes below sit just inside
// these corners.
const Rect kPeace{45, 117, 75, 132};
const Rect kHide{968, 207, 975, 215};
const Rect kGuild{179, 201, 194, 216};
const Rect kPrayers{698, 313, 713, 328};
const Rect kPet{126, 179, 141, 194};

// The start of every pass: popups, then the reward panel (job 3).
Script panel() { return Script().clickWait(840, 155, 1000).clickWait(270, 175, 100); }
// The panel is kept apart from the popup search because the peace and hide jobs, when on, put
// their steps between the two.
Script start() { return Script().noPopup().then(panel()); }
// Opening the guild window begins with a popup search of its own, so each guild job repeats it
// even right after the start of the pass.
Script guildWindow() { return Script().noPopup().clickWait(755, 645, 100); }
// All ten looks miss and each is followed by its wait, the last one too, which makes 5,000 ms of
// waiting before the job gives up.
Script guildNeverShows() {
    return Script()
        .then(guildWindow())
        .repeat(10, Script().findText(kGuild, "帮", kYellow).wait(500));
}

// A scene with these keys of "配置" and the rest of the scene's members.
std::string scene(const std::string& keys, const std::string& rest = "") {
    // Both arguments are raw JSON pieces. The rest must bring its own leading comma: keys "a":"真"
    // with rest ,"texts":[] give {"config":{"配置":{"a":"真"}},"texts":[]}. An empty rest still
    // closes to a valid scene.
    std::string json = R"({"config":{"配置":{)";
    json += keys;
    json += "}}";
    json += rest;
    json += "}";
    return json;
}

// The scene is a std::string, not a pointer, because scene() returns a temporary that the case has
// to own.
struct ChoresCase {
    const char* name;
    std::string scene;
    Script expected;
};

class DailyChoresTest : public testing::TestWithParam<ChoresCase> {};

// DailyChores can be called directly since each of these scenes lets the pass end by itself. The
// full trace is printed on a mismatch, which shows where the run left the script.
TEST_P(DailyChoresTest, PlaysTheScript) {
    Simulation sim(Scene::fromJson(GetParam().scene));
    DailyChores(sim.game());
    EXPECT_EQ(sim.trace().steps(), GetParam().expected.steps()) << sim.trace().str();
}

// A job that is on adds its steps at its fixed place in the pass, while one that is off leaves no
// search behind. A missed login button costs one search and no wait. In the late pet case the
// looks come about 500, 1005 and 1510 ms after the click, so a window shown at 1200 ms is missed
// twice. Case names become test names and therefore use underscores.
INSTANTIATE_TEST_SUITE_P(
    Jobs, DailyChoresTest,
    testing::Values(
        // Without Config.ini, or with every key anything but exactly "真",
        // only the popups and the reward panel's two clicks remain.
        ChoresCase{"no_config_file", "{}", start()},
        ChoresCase{"all_off", scene(R"("使用和平模式挂机":"假","自动隐藏其它人物":"true",
                       "自动领取登录奖励":"1","自动领取离线经验":"真真","自动领取副本补偿":"",
                       "自动帮派福利":"是","自动帮派祈福":"假","自动宠物砸蛋":"TRUE")"),
                   start()},
        ChoresCase{"peace_already_on",
                   scene(R"("使用和平模式挂机":"真")",
                         R"(,"texts":[{"text":"和平","color":"ffffff","at":[50,118]}])"),
                   Script().noPopup().findText(kPeace, "和平", kWhite, {50, 118}).then(panel())},
        ChoresCase{"only_the_second_login_button",
                   scene(R"("自动领取登录奖励":"真")",
                         R"(,"texts":[{"text":"领取","color":"ffffff","at":[336,340]}])"),
                   start()
                       .findText({336, 274, 366, 289}, "领取", kWhite)
                       .findText({336, 340, 366, 355}, "领取", kWhite, {336, 340})
                       .clickWait(336, 340, 200)},
        // Ten looks, each failed one followed by 500 ms, then job 8 comes.
        ChoresCase{"guild_window_never_opens", scene(R"("自动帮派福利":"真","自动帮派祈福":"真")"),
                   start().then(guildNeverShows()).then(guildNeverShows())},
        ChoresCase{"prayers_already_used_up", scene(R"("自动帮派祈福":"真")", R"(,
                    "texts":[{"id":"guild","text":"帮","color":"fffda5","at":[180,202],"visible":false},
                             {"text":"0","color":"ffffff","at":[699,314]}],
                    "rules":[{"on":"click","area":[755,645,755,645],"show":"guild"}])"),
                   start()
                       .then(guildWindow())
                       .findText(kGuild, "帮", kYellow, {180, 202})
                       .clickWait(720, 500, 500)
                       .findText(kPrayers, "0", kWhite, {699, 314})
                       .click(600, 200)},
        // The pet window shows only 1.2 s after its button: the third look
        // finds it.
        ChoresCase{"pet_window_opens_late", scene(R"("自动宠物砸蛋":"真")", R"(,
                    "texts":[{"id":"pet","text":"宠","color":"fffda5","at":[127,180],"visible":false}],
                    "rules":[{"on":"click","area":[666,650,666,650],"show":"pet","after":1200}])"),
                   start()
                       .noPopup()
                       .clickWait(666, 650, 500)
                       .findText(kPet, "宠", kYellow)
                       .wait(500)
                       .findText(kPet, "宠", kYellow)
                       .wait(500)
                       .findText(kPet, "宠", kYellow, {127, 180})
                       .clickWait(550, 200, 500)
                       .clickWait(335, 415, 500)
                       .clickWait(470, 410, 100)},
        // The key of a job is read when the job comes up: the reward panel's
        // click switches job 9 on, which the pass then runs.
        ChoresCase{"key_switched_on_during_the_pass", scene(R"("自动宠物砸蛋":"假")", R"(,
                    "rules":[{"on":"click","area":[840,155,840,155],
                              "config":{"配置":{"自动宠物砸蛋":"真"}}}])"),
                   start()
                       .noPopup()
                       .clickWait(666, 650, 500)
                       .repeat(10, Script().findText(kPet, "宠", kYellow).wait(500))}),
    [](const auto& info) { return std::string(info.param.name); });

// Every job on and every screen answering: the whole pass, step by step.
TEST(DailyChores, EveryJobOnPlaysTheWholePass) {
    // The text "{left}" follows the variable, which each prayer click lowers by one: 2, 1, 0. The
    // guild text stays visible once shown, so the second guild job also succeeds at its first
    // look. "和平" is absent, which makes the peace job click. The picture spans x 968 to 975 and y
    // 207 to 215, exactly kHide. The claim texts stay visible after their clicks, but each lies in
    // a different search area.
    Simulation sim(Scene::fromJson(R"({
      "variables": {"left": 2},
      "config": {"配置": {"使用和平模式挂机":"真","自动隐藏其它人物":"真","自动领取登录奖励":"真",
                          "自动领取离线经验":"真","自动领取副本补偿":"真","自动帮派福利":"真",
                          "自动帮派祈福":"真","自动宠物砸蛋":"真"}},
      "texts": [
        {"text":"领取","color":"ffffff","at":[336,274]},
        {"text":"领取","color":"ffffff","at":[336,340]},
        {"text":"领取","color":"ffffff","at":[338,482]},
        {"text":"领取","color":"ffffff","at":[568,274]},
        {"text":"领取","color":"ffffff","at":[568,359]},
        {"id":"guild","text":"帮","color":"fffda5","at":[180,202],"visible":false},
        {"text":"{left}","color":"ffffff","at":[699,314]},
        {"id":"pet","text":"宠","color":"fffda5","at":[127,180],"visible":false}
      ],
      "pictures": [{"file":"屏.bmp","at":[968,207],"size":[8,9]}],
      "rules": [
        {"on":"click","area":[755,645,755,645],"show":"guild"},
        {"on":"click","area":[505,480,505,480],"add":{"left":-1}},
        {"on":"click","area":[666,650,666,650],"show":"pet"}
      ]})"));
    DailyChores(sim.game());

    // One round is a missed look for "0" and then a click. The counter shows 2 and then 1, so two
    // rounds pass before the third look finds "0" and the window is closed.
    const Script prayer = Script().findText(kPrayers, "0", kWhite).clickWait(505, 480, 1000);
    // The order matters as much as the steps. Popups are searched four times: at the start, before
    // each of the two guild jobs and before the pet job.
    const Script expected = Script()
                                .noPopup()
                                .findText(kPeace, "和平", kWhite)
                                .clickWait(60, 120, 200)
                                .click(100, 140)
                                .findPicture(kHide, "屏.bmp", 0, {968, 207})
                                .clickWait(968, 207, 200)
                                .then(panel())
                                .findText({336, 274, 366, 289}, "领取", kWhite, {336, 274})
                                .clickWait(336, 274, 500)
                                .findText({336, 340, 366, 355}, "领取", kWhite, {336, 340})
                                .clickWait(336, 340, 200)
                                .findText({338, 482, 368, 497}, "领取", kWhite, {338, 482})
                                .clickWait(338, 482, 500)
                                .clickWait(470, 415, 100)
                                .findText({568, 274, 598, 289}, "领取", kWhite, {568, 274})
                                .clickWait(568, 274, 100)
                                .findText({568, 359, 598, 374}, "领取", kWhite, {568, 359})
                                .clickWait(568, 359, 100)
                                .then(guildWindow())
                                .findText(kGuild, "帮", kYellow, {180, 202})
                                .clickWait(770, 315, 500)
                                .clickWait(470, 415, 100)
                                .then(guildWindow())
                                .findText(kGuild, "帮", kYellow, {180, 202})
                                .clickWait(720, 500, 500)
                                .repeat(2, prayer)
                                .findText(kPrayers, "0", kWhite, {699, 314})
                                .click(600, 200)
                                .noPopup()
                                .clickWait(666, 650, 500)
                                .findText(kPet, "宠", kYellow, {127, 180})
                                .clickWait(550, 200, 500)
                                .clickWait(335, 415, 500)
                                .clickWait(470, 410, 100);
    // Comparing the complete lists also proves that nothing follows the last pet click.
    EXPECT_EQ(sim.trace().steps(), expected.steps()) << sim.trace().str();
}

// The prayer repetition has no limit of its own: it clicks once a second
// until the assistant is stopped, and nothing runs after the stop.
TEST(DailyChores, PrayerRepeatsUntilStopped) {
    // The counter text is a fixed "9" that no click changes, so the look for "0" never succeeds.
    // The guild text is visible from the start, which takes the job straight to its repetition.
    Simulation sim(Scene::fromJson(R"({
      "config": {"配置": {"自动帮派祈福":"真","自动宠物砸蛋":"真"}},
      "texts": [{"text":"帮","color":"fffda5","at":[180,202]},
                {"text":"9","color":"ffffff","at":[699,314]}]})"));
    // The pass cannot end in this scene, so it needs a simulated thread that the test can stop.
    std::stop_source stop = sim.start("worker", [](Game& g) { DailyChores(g); });
    // The limit is one hour of virtual time in milliseconds.
    EXPECT_FALSE(sim.runUntil(3'600'000).allEnded);

    // About one click a second for an hour.
    const auto prayers = sim.trace().clicks();
    // A round is a search, a move and a click of 5 ms each plus the 1,000 ms wait, so 1,015 ms. An
    // hour holds about 3,546 of them, just above the bound. Counting this one point leaves out the
    // clicks that open the window.
    EXPECT_GT(std::count(prayers.begin(), prayers.end(), Point{505, 480}), 3500);
    stop.request_stop();
    // Taken after the request but before time moves on, so any step made while the thread unwinds
    // would show as a difference.
    const std::size_t before = sim.trace().steps().size();
    EXPECT_TRUE(sim.runUntil(3'700'000).allEnded);
    EXPECT_EQ(sim.trace().steps().size(), before);
    // The pet job is switched on but comes after the prayers. A search for its window would mean
    // that the pass had gone on past the stop.
    EXPECT_TRUE(sim.trace().searchesFor("宠").empty());
}
}  // namespace
