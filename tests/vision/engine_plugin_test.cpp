/*
 * Drives the plugin against a screen held in memory and a sink that records mouse input, so a
 * search has a known answer and no window is needed. The fixture builds a noise image with one
 * white glyph in it; tests cut pictures from that image, save them as files, and expect the plugin
 * to find them where they were cut. The plugin does nothing until bindWindow() is called, so the
 * tests call it first, except the one that checks this. Pictures and dictionaries are passed as
 * paths and matched ignoring case.
 */
#include "automation/engine_plugin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "glyph_art.h"
#include "vision/bmp.h"
#include "vision/color_format.h"

namespace {

namespace fs = std::filesystem;

// A client area held in memory; records what it was asked to capture.
class FakeScreen : public FrameSource {
public:
    explicit FakeScreen(Image client) : client_(std::move(client)) {}
    Frame capture(const Rect& area) override {
        // The thread test calls this from two threads, and both append to requests.
        std::lock_guard lock(mutex_);
        // The area is recorded as asked for, before clipping, so a test can see exactly what the
        // plugin requested.
        requests.push_back(area);
        const Rect r = area.clippedTo(client_.width, client_.height);
        if (r.empty()) return {};
        // The second member is where the image starts in the client area. The plugin needs it to
        // turn a point in the frame into a client point.
        Frame f{Image(r.width(), r.height()), {r.x1, r.y1}};
        for (int y = 0; y < r.height(); ++y)
            for (int x = 0; x < r.width(); ++x) f.image.at(x, y) = client_.at(r.x1 + x, r.y1 + y);
        return f;
    }
    std::vector<Rect> requests;

private:
    std::mutex mutex_;
    Image client_;
};

struct Input : InputSink {
    void move(Point p) override {
        events.push_back("move " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void click(Point p, MouseButton b) override {
        // Any button other than the left one is recorded as right. There is no lock here, since
        // the thread test sends no mouse input.
        events.push_back(std::string(b == MouseButton::Left ? "left " : "right ") +
                         std::to_string(p.x) + "," + std::to_string(p.y));
    }
    std::vector<std::string> events;
};

Image noiseImage(int w, int h, unsigned seed) {
    Image img(w, h);
    // The seed is fixed, so each run gets the same pixels. In noise a small crop practically
    // occurs only where it was cut.
    std::mt19937 rng(seed);
    for (auto& p : img.pixels) p = 0xff000000u | (rng() & 0xffffff);
    return img;
}

class EnginePluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vision_plugin_" + std::to_string(::getpid()));
        fs::create_directories(dir / "Plugin");
        client = noiseImage(200, 150, 11);
        drawArt(client, 120, 40, kSun, rgb(255, 255, 255));
        // Noise touching the glyph could blur its edges for the text search. The box runs from two
        // pixels left of and above the glyph, and white pixels are kept because they are the glyph
        // itself.
        for (int y = 38; y < 50; ++y)  // a clear margin around the glyph
            for (int x = 118; x < 128; ++x)
                if (client.at(x, y) != rgb(255, 255, 255)) client.at(x, y) = rgb(0, 0, 0);
        // The screen gets a copy, so the tests can go on cutting from client. The plugin refers to
        // screen and input, so both must outlive it; it is declared last and destroyed first.
        screen = std::make_unique<FakeScreen>(client);
        plugin = std::make_unique<EnginePlugin>(*screen, input);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& rel) const { return (dir / rel).string(); }

    fs::path dir;
    Image client;
    std::unique_ptr<FakeScreen> screen;
    Input input;
    std::unique_ptr<EnginePlugin> plugin;
};

TEST_F(EnginePluginTest, UnboundFindsNothingAndClicksNothing) {
    // Picture and dictionary are both in place, so only the missing binding can explain that
    // nothing is found. The same searches succeed after bindWindow().
    ASSERT_TRUE(writeBmpFile(crop(client, 30, 20, 10, 10), path("Plugin/a.bmp")));
    sampleDictionary().save(path("Plugin/win.txt"));
    plugin->setDictionary(0, path("Plugin/win.txt"));
    EXPECT_EQ(plugin->findPicture({0, 0, 199, 149}, path("Plugin/a.bmp"), "000000", 0.9, 0),
              kNotFound);
    EXPECT_EQ(plugin->findText({0, 0, 199, 149}, "日", "ffffff-000000", 1.0), kNotFound);
    EXPECT_EQ(plugin->readText({0, 0, 199, 149}, "ffffff-000000", 1.0), "");
    EXPECT_EQ(plugin->getPixelColor(5, 5), "000000");
    EXPECT_FALSE(plugin->captureRegion({0, 0, 9, 9}, path("shot.bmp")));
    plugin->moveTo(3, 4);
    plugin->leftClick();
    plugin->itemAction();
    EXPECT_TRUE(input.events.empty());
    // Unbound, the plugin does not even ask the screen for a frame.
    EXPECT_TRUE(screen->requests.empty());

    plugin->bindWindow();
    EXPECT_EQ(plugin->findPicture({0, 0, 199, 149}, path("Plugin/a.bmp"), "000000", 0.9, 0),
              (Point{30, 20}));
    EXPECT_EQ(plugin->findText({100, 30, 150, 60}, "日", "ffffff-000000", 1.0), (Point{120, 40}));
}

TEST_F(EnginePluginTest, MouseActionsUseTheStoredPosition) {
    plugin->bindWindow();
    plugin->moveTo(3, 4);
    plugin->leftClick();
    plugin->moveTo(50, 60);
    plugin->itemAction();
    // Clicks carry no position of their own: each goes to the point of the last moveTo().
    // itemAction() is a right click.
    EXPECT_EQ(input.events,
              (std::vector<std::string>{"move 3,4", "left 3,4", "move 50,60", "right 50,60"}));
    EXPECT_EQ(plugin->mousePosition(), (Point{50, 60}));
}

TEST_F(EnginePluginTest, PicturesByPathIgnoringCaseSeveralAndMissing) {
    plugin->bindWindow();
    ASSERT_TRUE(writeBmpFile(crop(client, 150, 100, 12, 8), path("Plugin/关闭.bmp")));
    ASSERT_TRUE(writeBmpFile(crop(client, 20, 120, 12, 8), path("Plugin/Other.BMP")));
    const std::string close = path("plugin/关闭.bmp"), other = path("plugin/other.bmp"),
                      missing = path("plugin/missing.bmp");
    EXPECT_EQ(plugin->findPicture({0, 0, 199, 149}, close, "000000", 0.9, 0), (Point{150, 100}));
    // Paths are split by | and the missing one is skipped. other is listed before close, yet 0
    // gives close at y 100 and 1 gives other at y 120: the last number decides between hits, not
    // the order of the list.
    EXPECT_EQ(plugin->findPicture({0, 0, 199, 149}, missing + "|" + other + "|" + close, "000000",
                                  0.9, 0),
              (Point{150, 100}));
    EXPECT_EQ(plugin->findPicture({0, 0, 199, 149}, missing + "|" + other + "|" + close, "000000",
                                  0.9, 1),
              (Point{20, 120}));
    EXPECT_EQ(plugin->findPicture({0, 0, 199, 149}, missing, "000000", 0.9, 0), kNotFound);
    // The deviation has five digits, so the search finds nothing although the picture is there.
    EXPECT_EQ(plugin->findPicture({0, 0, 199, 149}, close, "00000", 0.9, 0), kNotFound);
    // Only the area is captured, and found points are client points.
    screen->requests.clear();
    EXPECT_EQ(plugin->findPicture({140, 90, 170, 115}, close, "000000", 0.9, 0), (Point{150, 100}));
    EXPECT_EQ(screen->requests, (std::vector<Rect>{{140, 90, 170, 115}}));
    // The picture starts at column 150 and the area at 151. A picture that is only partly inside
    // does not count.
    EXPECT_EQ(plugin->findPicture({151, 90, 170, 115}, close, "000000", 0.9, 0), kNotFound);
}

TEST_F(EnginePluginTest, ChangedPictureFileIsReadAgain) {
    plugin->bindWindow();
    const std::string file = path("Plugin/p.bmp");
    ASSERT_TRUE(writeBmpFile(crop(client, 10, 10, 9, 9), file));
    EXPECT_EQ(plugin->findPicture({0, 0, 199, 149}, file, "000000", 0.9, 0), (Point{10, 10}));
    ASSERT_TRUE(writeBmpFile(crop(client, 60, 70, 9, 9), file));
    // Same size: make sure the modification time differs as well.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
    EXPECT_EQ(plugin->findPicture({0, 0, 199, 149}, file, "000000", 0.9, 0), (Point{60, 70}));
    // The picture read earlier must not be used once the file has become unreadable.
    std::ofstream(file, std::ios::trunc) << "not a picture";
    EXPECT_EQ(plugin->findPicture({0, 0, 199, 149}, file, "000000", 0.9, 0), kNotFound);
}

TEST_F(EnginePluginTest, TextDictionaryFromSlotZero) {
    plugin->bindWindow();
    ASSERT_TRUE(sampleDictionary().save(path("Plugin/win.txt")));
    EXPECT_EQ(plugin->findText({100, 30, 150, 60}, "日", "ffffff-000000", 1.0),
              kNotFound);  // no dictionary yet
    // Searches use slot 0, so filling slot 1 changes nothing.
    plugin->setDictionary(1, path("Plugin/win.txt"));
    EXPECT_EQ(plugin->findText({100, 30, 150, 60}, "日", "ffffff-000000", 1.0), kNotFound);
    plugin->setDictionary(0, path("Plugin/win.txt"));
    EXPECT_EQ(plugin->findText({100, 30, 150, 60}, "日", "ffffff-000000", 1.0), (Point{120, 40}));
    EXPECT_EQ(plugin->readText({110, 35, 135, 55}, "ffffff-000000", 1.0), "日");
    EXPECT_EQ(plugin->findText({100, 30, 150, 60}, "日", "ffffff-00000", 1.0), kNotFound);
    EXPECT_EQ(plugin->readText({110, 35, 135, 55}, "bad", 1.0), "");
    // Setting a missing file empties the slot; the dictionary loaded before it is not kept.
    plugin->setDictionary(0, path("Plugin/none.txt"));
    EXPECT_EQ(plugin->findText({100, 30, 150, 60}, "日", "ffffff-000000", 1.0), kNotFound);
}

TEST_F(EnginePluginTest, PixelColourAndCapture) {
    plugin->bindWindow();
    EXPECT_EQ(plugin->getPixelColor(7, 9), formatHexColor(client.at(7, 9)));
    // Columns run from 0 to 199, so 200 and -1 lie just outside, and both give the same text as a
    // black pixel.
    EXPECT_EQ(plugin->getPixelColor(200, 9), "000000");
    EXPECT_EQ(plugin->getPixelColor(-1, 9), "000000");

    // The region is clipped to 190..199 by 140..149. captureRegion() takes corners while crop()
    // takes a size, hence 10, 10 below.
    ASSERT_TRUE(plugin->captureRegion({190, 140, 260, 200}, path("shot.bmp")));
    const auto shot = readBmpFile(path("shot.bmp"));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixels, crop(client, 190, 140, 10, 10).pixels);
    EXPECT_FALSE(plugin->captureRegion({300, 300, 310, 310}, path("none.bmp")));
    EXPECT_FALSE(plugin->captureRegion({5, 5, 4, 4}, path("none.bmp")));
    EXPECT_FALSE(plugin->captureRegion({0, 0, 9, 9}, path("no-such-dir/shot.bmp")));
    // The regions outside the client area and with crossed corners must leave no file behind.
    EXPECT_FALSE(fs::exists(path("none.bmp")));
}

TEST_F(EnginePluginTest, SearchesFromSeveralThreadsAtOnce) {
    plugin->bindWindow();
    ASSERT_TRUE(writeBmpFile(crop(client, 150, 100, 12, 8), path("Plugin/x.bmp")));
    ASSERT_TRUE(sampleDictionary().save(path("Plugin/win.txt")));
    plugin->setDictionary(0, path("Plugin/win.txt"));
    // The threads only count misses, and the count is checked once both have finished.
    std::atomic<int> wrong{0};
    auto work = [&] {
        for (int i = 0; i < 200; ++i) {
            if (plugin->findPicture({0, 0, 199, 149}, path("Plugin/X.bmp"), "000000", 0.9, 0) !=
                Point{150, 100})
                ++wrong;
            if (plugin->findText({100, 30, 150, 60}, "日", "ffffff-000000", 1.0) != Point{120, 40})
                ++wrong;
            // Each thread loads the dictionary again at 0, 50, 100 and 150 while the other may be
            // searching. A search that met a half loaded or empty slot would count as wrong.
            if (i % 50 == 0) plugin->setDictionary(0, path("Plugin/win.txt"));
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
