#include "vision/picture_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "on_every_target.h"
#include "vision/bmp.h"
#include "vision/picture_matcher.h"

namespace {

namespace fs = std::filesystem;

// Each search runs on every target, since the cache hands the plans kept
// with a picture to whichever target a search runs.
class PictureCacheSearch : public OnEveryTarget {};

Image noise(int w, int h, unsigned seed) {
    Image img(w, h);
    std::mt19937 rng(seed);
    for (auto& p : img.pixels) p = 0xff000000u | (rng() & 0xffffff);
    return img;
}

std::optional<Point> find(const Image& frame, const Image& pic, double sim) {
    const Image* pics[] = {&pic};
    const auto m =
        findPictureIn(frame, Rect{0, 0, frame.width - 1, frame.height - 1}, pics, 0, sim, 0);
    if (!m) return std::nullopt;
    return m->at;
}

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("picture_cache_test_" + std::to_string(getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

// A picture file replaced by another of the same size is searched as the
// new picture, while the old picture, still held, is searched as itself.
TEST_P(PictureCacheSearch, APictureReplacedOnDiskIsSearchedAsTheNewOne) {
    const TempDir dir;
    const std::string file = (dir.path / "button.bmp").string();
    Image frame = noise(200, 120, 1);
    const Image first = crop(frame, 20, 30, 16, 12), second = crop(frame, 150, 90, 16, 12);
    ASSERT_TRUE(writeBmpFile(first, file));
    PictureCache cache;
    const auto before = cache.get(file);
    ASSERT_TRUE(before);
    EXPECT_EQ(find(frame, *before, 0.9), std::optional<Point>(Point{20, 30}));

    ASSERT_TRUE(writeBmpFile(second, file));
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    const auto after = cache.get(file);
    ASSERT_TRUE(after);
    for (const double sim : {0.9, 1.0}) {
        EXPECT_EQ(find(frame, *after, sim), std::optional<Point>(Point{150, 90})) << sim;
        EXPECT_EQ(find(frame, *before, sim), std::optional<Point>(Point{20, 30})) << sim;
    }
}

// A copy of a kept picture, copied or assigned, then changed, is searched
// as what it is now, not through the plans of the picture it came from.
TEST_P(PictureCacheSearch, AChangedCopyOfAKeptPictureIsSearchedAsItIsNow) {
    Image frame = noise(240, 160, 2);
    const auto kept = keepingPlans(crop(frame, 40, 50, 20, 14));
    for (const double sim : {0.8, 0.9, 1.0})
        ASSERT_EQ(find(frame, *kept, sim), std::optional<Point>(Point{40, 50})) << sim;
    const Image elsewhere = crop(frame, 180, 120, 20, 14);
    Image copied(*kept);
    Image assigned;
    assigned = *kept;
    for (Image* changed : {&copied, &assigned}) {
        changed->pixels = elsewhere.pixels;
        for (const double sim : {0.8, 0.9, 1.0})
            EXPECT_EQ(find(frame, *changed, sim), std::optional<Point>(Point{180, 120})) << sim;
    }
    EXPECT_EQ(find(frame, *kept, 0.9), std::optional<Point>(Point{40, 50}));
}

// One kept picture searched from several threads at once, at several
// similarities and in frames of several widths, finds what a picture that
// keeps nothing finds.
TEST_P(PictureCacheSearch, AKeptPictureSearchedFromSeveralThreadsAtOnce) {
    const Image source = noise(64, 64, 3);
    const Image plain = crop(source, 10, 10, 24, 16);
    const auto kept = keepingPlans(plain);
    std::vector<Image> frames;
    for (int i = 0; i < 6; ++i) {
        Image frame = noise(100 + 37 * i, 80, 10u + static_cast<unsigned>(i));
        Image copy = plain;
        for (int n = 0; n < i * 8; ++n) copy.pixels[static_cast<std::size_t>(n * 5)] ^= 0x808080u;
        paste(frame, copy, 3 + 11 * i, 7 + 5 * i);
        frames.push_back(std::move(frame));
    }
    std::vector<std::optional<Point>> expected;
    const double sims[] = {0.75, 0.9, 1.0};
    for (const Image& f : frames)
        for (const double sim : sims) expected.push_back(find(f, plain, sim));
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                for (std::size_t k = 0; k < expected.size(); ++k) {
                    const std::size_t at = (k + static_cast<std::size_t>(t * 5)) % expected.size();
                    if (find(frames[at / 3], *kept, sims[at % 3]) != expected[at]) ++wrong[t];
                }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0) << "thread " << t;
    EXPECT_TRUE(expected[0].has_value());
}

VISION_TESTS_ON_EVERY_TARGET(PictureCacheSearch);

}  // namespace
