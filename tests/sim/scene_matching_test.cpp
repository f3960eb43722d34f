// How a scene answers searches: glyph boxes against areas, colour formats,
// reading order, picture names and directions, read text, pixels, and the
// errors of a malformed scene.
#include <gtest/gtest.h>

#include "tests/support/case_name.h"
#include "tools/sim/scene.h"

namespace {

// One search and its answer. The area is left, top, right, bottom with both ends included, and the
// expected point is the top left corner of the first matched glyph, not of the whole text.
struct TextCase {
    const char* name;
    Rect area;
    const char* search;
    const char* format;
    Point expected;
};

// One text "次数10/10" at (100,50): "次数" covers x 100..123, "10/10" covers
// x 124..153; every glyph covers y 50..61.
class FindTextCase : public ::testing::TestWithParam<TextCase> {};

// The glyphs that match must lie wholly inside the area, while the rest of the text may stick out.
// Each case builds its own scene, so none depends on another.
TEST_P(FindTextCase, MatchesBoxInsideAreaAndColour) {
    Scene scene;
    scene.addText("counter", "次数10/10", "72777b", {100, 50});
    const auto& c = GetParam();
    EXPECT_EQ(scene.findText(c.area, c.search, c.format), c.expected) << c.name;
}

// A wide glyph takes 12 pixels and a narrow one 6, so "数" alone covers x 112..123 and fits an area
// from 110 to 125 that cuts "次" off. A deviation is the largest difference allowed in each colour
// channel: 72777b differs from 70797b by 2, 2 and 0, so 030303 accepts it and 010303 fails on red.
// In the empty area the left edge lies beyond the right one, and nothing is found.
INSTANTIATE_TEST_SUITE_P(
    Scene, FindTextCase,
    ::testing::Values(
        TextCase{"exact fit of the matched glyphs",
                 {124, 50, 153, 61},
                 "10/10",
                 "72777b-000000",
                 {124, 50}},
        TextCase{"right edge one short", {124, 50, 152, 61}, "10/10", "72777b-000000", kNotFound},
        TextCase{"bottom edge one short", {124, 50, 153, 60}, "10/10", "72777b-000000", kNotFound},
        TextCase{"left edge one past", {125, 50, 160, 61}, "10/10", "72777b-000000", kNotFound},
        TextCase{"wide glyphs", {100, 50, 123, 61}, "次数", "72777b-000000", {100, 50}},
        TextCase{"one wide glyph inside", {110, 45, 125, 70}, "数", "72777b-000000", {112, 50}},
        TextCase{"whole text", {0, 0, 1024, 768}, "次数10/10", "72777b-000000", {100, 50}},
        TextCase{"text absent", {0, 0, 1024, 768}, "11/10", "72777b-000000", kNotFound},
        TextCase{"other colour", {0, 0, 1024, 768}, "10/10", "ffffff-000000", kNotFound},
        TextCase{"within deviation", {0, 0, 1024, 768}, "10/10", "70797b-030303", {124, 50}},
        TextCase{"just outside deviation", {0, 0, 1024, 768}, "10/10", "70797b-010303", kNotFound},
        TextCase{"second of two formats",
                 {0, 0, 1024, 768},
                 "10/10",
                 "ffffff-000000|72777b-000000",
                 {124, 50}},
        TextCase{"upper-case hex", {0, 0, 1024, 768}, "10/10", "72777B-000000", {124, 50}},
        TextCase{"empty area", {200, 50, 100, 61}, "10/10", "72777b-000000", kNotFound}),
    [](const auto& info) { return caseName(info.param.name); });

// The order is by y and then by x, whatever the order of adding: with "left" hidden, (300,100)
// comes before (10,200) although its x is larger.
TEST(SceneFindText, FirstMatchInReadingOrderAndNothingHidden) {
    Scene scene;
    scene.addText("right", "领取", "ffffff", {300, 100});
    scene.addText("lower", "领取", "ffffff", {10, 200});
    scene.addText("left", "领取", "ffffff", {100, 100});
    scene.addText("top", "领取", "ffffff", {500, 20}, false);  // hidden: never found
    EXPECT_EQ(scene.findText({0, 0, 1024, 768}, "领取", "ffffff-000000"), (Point{100, 100}));
    // The element is changed in place, and the next search must see it at once.
    scene.find("left")->visible = false;
    EXPECT_EQ(scene.findText({0, 0, 1024, 768}, "领取", "ffffff-000000"), (Point{300, 100}));
    scene.find("top")->visible = true;
    EXPECT_EQ(scene.findText({0, 0, 1024, 768}, "领取", "ffffff-000000"), (Point{500, 20}));
}

TEST(SceneFindText, TextShowsVariables) {
    Scene scene;
    scene.addText("counter", "{sect}/10", "72777b", {450, 218});
    // Set after the text was added, so the braces are filled in at each search. With 10 the text
    // reads "10/10" and covers x 450..479, inside the area; with 9 it reads "9/10" and no longer
    // contains the search.
    scene.variables["sect"] = 10;
    EXPECT_EQ(scene.findText({447, 215, 491, 235}, "10/10", "72777b-000000"), (Point{450, 218}));
    scene.variables["sect"] = 9;
    EXPECT_EQ(scene.findText({447, 215, 491, 235}, "10/10", "72777b-000000"), kNotFound);
    EXPECT_EQ(scene.shownText(*scene.find("counter")), "9/10");
}

TEST(SceneFindText, MalformedColourFormatIsAnError) {
    Scene scene;
    scene.addText("t", "和平", "ffffff", {45, 117});
    // In turn: a deviation one digit short, a colour one digit short, digits that are not
    // hexadecimal, an empty format, and a trailing bar that leaves an empty second format. In the
    // last one the first format would match the text, and that must not hide the error.
    for (const char* bad : {"ffffff-00000", "fffff-000000", "gggggg-000000", "", "ffffff-000000|"})
        EXPECT_THROW(scene.findText({0, 0, 100, 200}, "和平", bad), SceneError) << bad;
}

// A scan direction and the corner that must be found first.
struct PictureCase {
    int direction;
    Point expected;
};

class PictureDirection : public ::testing::TestWithParam<PictureCase> {};

// Four close buttons at the corners of a square; the direction decides which
// one is first.
TEST_P(PictureDirection, PicksTheFirstInScanOrder) {
    Scene scene;
    scene.addPicture("tl", "关闭.bmp", {100, 100}, 16, 16);
    scene.addPicture("tr", "关闭.bmp", {300, 100}, 16, 16);
    scene.addPicture("bl", "关闭.bmp", {100, 300}, 16, 16);
    scene.addPicture("br", "关闭.bmp", {300, 300}, 16, 16);
    EXPECT_EQ(scene.findPicture({0, 0, 1024, 768}, "/run/plugin/关闭.bmp", GetParam().direction),
              GetParam().expected);
}

// Direction 1 starts from the bottom instead of the top, 2 from the right instead of the left, and
// 3 does both.
INSTANTIATE_TEST_SUITE_P(Scene, PictureDirection,
                         ::testing::Values(PictureCase{0, {100, 100}}, PictureCase{1, {100, 300}},
                                           PictureCase{2, {300, 100}}, PictureCase{3, {300, 300}}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ, which the direction number ensures.
                             return "Direction" + std::to_string(info.param.direction);
                         });

TEST(SceneFindPicture, NamesBoxesAndErrors) {
    Scene scene;
    scene.addPicture("map", "藏宝图.bmp", {200, 200}, 20, 10);
    // Large enough to hold the picture, so the searches that use it depend on the file name and
    // direction alone.
    const Rect all{0, 0, 1024, 768};
    EXPECT_EQ(scene.findPicture(all, "/x/plugin/藏宝图.BMP", 0), (Point{200, 200}));
    // Names separated by a bar are alternatives: the first is not in the scene, so the second
    // gives the answer.
    EXPECT_EQ(scene.findPicture(all, "/x/plugin/关闭.bmp|/x/plugin/藏宝图.bmp", 0),
              (Point{200, 200}));
    // Directories are dropped for backslashes as well as slashes.
    EXPECT_EQ(scene.findPicture(all, "C:\\game\\plugin\\藏宝图.bmp", 0), (Point{200, 200}));
    // This name is the tail of the picture's name, so comparing only the ends of the names would
    // wrongly find it.
    EXPECT_EQ(scene.findPicture(all, "/x/plugin/宝图.bmp", 0), kNotFound);
    // The box (200,200)-(219,209) must lie inside the area.
    EXPECT_EQ(scene.findPicture({200, 200, 219, 209}, "/p/藏宝图.bmp", 0), (Point{200, 200}));
    EXPECT_EQ(scene.findPicture({200, 200, 218, 209}, "/p/藏宝图.bmp", 0), kNotFound);
    EXPECT_EQ(scene.findPicture({201, 200, 230, 230}, "/p/藏宝图.bmp", 0), kNotFound);
    // Directions run from 0 to 3. Any other is an error and not a search that finds nothing.
    EXPECT_THROW(scene.findPicture(all, "/p/藏宝图.bmp", 4), SceneError);
}

// The texts are added in the reverse of their reading order. "任务" ends at x 123 and "完成" starts at
// 136, yet they are joined without a space, since only a new line of text adds a break.
TEST(SceneReadText, LinesInReadingOrderOnlyGlyphsInside) {
    Scene scene;
    scene.addText("b", "第二行", "fffda5", {100, 130});
    scene.addText("a2", "完成", "fffda5", {136, 100});
    scene.addText("a1", "任务", "fffda5", {100, 100});
    scene.addText("other", "红字", "fe5c57", {200, 100});
    EXPECT_EQ(scene.readText({0, 0, 1024, 768}, "fffda5-000000"), "任务完成\n第二行");
    // Only glyphs whose boxes are wholly inside: "务完" of the first line.
    EXPECT_EQ(scene.readText({112, 95, 158, 115}, "fffda5-000000"), "务完");
    EXPECT_EQ(scene.readText({0, 0, 1024, 768}, "fe5c57-000000"), "红字");
    // Nothing to read gives an empty string, not an error.
    EXPECT_EQ(scene.readText({0, 0, 50, 50}, "fffda5-000000"), "");
}

TEST(ScenePixels, LastVisibleWinsElseDefault) {
    Scene scene;
    scene.defaultPixel = "101010";
    // The size is widened through the returned reference, so the area covers 10..14 both ways:
    // (14,14) is its last pixel and x 15 already shows the default colour.
    auto& area = scene.addPixel("area", {10, 10}, "aaaaaa");
    area.width = 5;
    area.height = 5;
    // Added after the area and lying on top of it, so it wins at (12,12) until it is hidden.
    scene.addPixel("probe", {12, 12}, "1b6928");
    EXPECT_EQ(scene.pixelColor({12, 12}), "1b6928");
    EXPECT_EQ(scene.pixelColor({14, 14}), "aaaaaa");
    EXPECT_EQ(scene.pixelColor({15, 14}), "101010");
    scene.find("probe")->visible = false;
    EXPECT_EQ(scene.pixelColor({12, 12}), "aaaaaa");
}

// One document touches each kind of element and several rule forms, among them "hide" with a
// single id and "show" with a list.
TEST(SceneJson, ReadsEveryKindOfElementAndRule) {
    const auto scene = Scene::fromJson(R"({
        "operationMs": 7, "defaultPixel": "202020", "variables": {"sect": 3},
        "config": {"配置": {"使用和平模式挂机": "真"}},
        "texts": [{"id": "peace", "text": "和平", "color": "ffffff", "at": [45, 117]}],
        "pictures": [{"id": "close", "file": "关闭.bmp", "at": [500, 100], "visible": false}],
        "pixels": [{"at": [17, 193], "color": "1b6928", "size": [2, 3]}],
        "rules": [{"on": "click", "area": [1, 2, 3, 4], "if": [{"var": "sect", "<": 10},
                   {"visible": "peace"}], "add": {"sect": 1}, "hide": "peace", "once": true,
                   "after": 50},
                  {"on": "time", "at": 100, "every": 5, "show": ["close", "peace"]},
                  {"on": "status", "text": "→结束", "config": {"任务列表": {"3": "x"}}}]
    })");
    EXPECT_EQ(scene.operationMs, 7);
    // The size [2, 3] at (17,193) covers x 17..18 and y 193..195, so this is its last pixel and
    // the next check is one column past it.
    EXPECT_EQ(scene.pixelColor({18, 195}), "1b6928");
    EXPECT_EQ(scene.pixelColor({19, 195}), "202020");
    EXPECT_EQ(scene.variable("sect"), 3);
    EXPECT_FALSE(scene.visible("close"));
    // The document gives no size, so 16 is the default width of a picture.
    EXPECT_EQ(scene.find("close")->width, 16);
    ASSERT_EQ(scene.rules.size(), 3u);
    EXPECT_EQ(scene.rules[0].conditions.size(), 2u);
    EXPECT_EQ(scene.rules[0].area, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(scene.rules[1].shows.size(), 2u);
    EXPECT_EQ(scene.rules[2].config.at(0).value, "x");
    EXPECT_EQ(scene.config->at("配置").at("使用和平模式挂机"), "真");
}

// Each case pairs a faulty document with a part of the message that must appear, such as the path
// "texts[0]" or the offending key, so that the author of a scene can find the mistake.
TEST(SceneJson, ErrorsNameThePlace) {
    const struct {
        const char* json;
        const char* mentions;
    } cases[] = {
        {R"({"texts": [{"text": "a", "color": "ffffff", "at": [1, 2], "colour": "x"}]})",
         "texts[0]: unknown key \"colour\""},
        {R"({"texts": [{"text": "a", "color": "fffff", "at": [1, 2]}]})", "is not a colour"},
        {R"({"texts": [{"id": "a", "text": "a", "color": "ffffff", "at": [1, 2]},
                       {"id": "a", "text": "b", "color": "ffffff", "at": [1, 2]}]})",
         "used twice"},
        {R"({"rules": [{"on": "click", "area": [0, 0, 9, 9], "hide": "ghost"}]})",
         "no element with id \"ghost\""},
        {R"({"rules": [{"on": "click", "hide": []}]})", "needs \"area\""},
        {R"({"rules": [{"on": "hover"}]})", "rules[0].on"},
        {R"({"rules": [{"on": "time", "at": 5, "if": {"var": "x", "=<": 3}}]})", "=<"},
        {R"({"pictures": [{"file": "a.bmp", "at": [1]}]})", "pictures[0].at"},
        {R"({"texts": )", "not valid JSON"},
    };
    for (const auto& c : cases) {
        try {
            Scene::fromJson(c.json);
            // Reached only if the document was read without an error.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const SceneError& e) {
            // Looks for a part of the message, so the wording around it may change. An exception
            // of another type is not caught here and fails the test.
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos)
                << e.what() << "\nexpected to mention: " << c.mentions;
        }
    }
}

}  // namespace
