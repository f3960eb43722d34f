// Speed of the recognition engine on a 1015 x 714 frame, the size of the
// main window's client area: picture search on a textured game-like frame
// and on a flat one, text search and reading, a plain pass over the pixels
// as the floor and, when built with OpenCV, its template matching on one
// thread for the same searches.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "vision/dictionary.h"
#include "vision/picture_matcher.h"
#include "vision/text_finder.h"
#include "vision/text_mask.h"

#ifdef VISION_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kWidth = 1015, kHeight = 714;

// A game-like page: shaded panels with borders, noisy textures, flat
// buttons, icons and lines of one-colour text.
Image texturedFrame(unsigned seed) {
    std::mt19937 rng(seed);
    Image img(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            img.at(x, y) = rgb(40 + (x * 60) / kWidth + static_cast<int>(rng() % 24), 50 + (y * 50) / kHeight + static_cast<int>(rng() % 24),
                               70 + static_cast<int>(rng() % 30));
    for (int panel = 0; panel < 25; ++panel) {
        const int w = 60 + static_cast<int>(rng() % 260), h = 30 + static_cast<int>(rng() % 180);
        const int x0 = static_cast<int>(rng() % static_cast<unsigned>(kWidth - w)), y0 = static_cast<int>(rng() % static_cast<unsigned>(kHeight - h));
        const int base = static_cast<int>(rng() % 120);
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                const bool border = x == x0 || y == y0 || x == x0 + w - 1 || y == y0 + h - 1;
                img.at(x, y) = border ? rgb(200, 170, 90) : rgb(base + (y - y0) / 4, base / 2 + static_cast<int>(rng() % 6), 60 + (x - x0) / 8);
            }
    }
    for (int button = 0; button < 40; ++button) {
        const int x0 = static_cast<int>(rng() % (kWidth - 70)), y0 = static_cast<int>(rng() % (kHeight - 24));
        const std::uint32_t c = rgb(static_cast<int>(rng() % 256), static_cast<int>(rng() % 256), static_cast<int>(rng() % 256));
        for (int y = y0; y < y0 + 22; ++y)
            for (int x = x0; x < x0 + 68; ++x) img.at(x, y) = c;
    }
    for (int dot = 0; dot < 30000; ++dot)  // text-like specks in a few exact colours
        img.at(static_cast<int>(rng() % kWidth), static_cast<int>(rng() % kHeight)) =
            std::array{rgb(255, 255, 255), rgb(0, 255, 0), rgb(0xff, 0xf7, 0x99)}[rng() % 3];
    return img;
}

struct PictureSize {
    int w, h;
};
constexpr PictureSize kSizes[] = {{8, 8}, {16, 16}, {30, 30}, {60, 40}};

// Where the present pictures sit: late in the top-down scan, and inside the
// 110 x 21 region for the small ones.
constexpr int kPlaceX = 930, kPlaceY = 640;
const Rect kRegion{900, 635, 1009, 655};
const Rect kWhole{0, 0, kWidth - 1, kHeight - 1};

struct Scene {
    Image textured = texturedFrame(1);
    Image flat = Image(kWidth, kHeight, rgb(30, 40, 50));
    Image flatWith;                     // the flat frame with the pictures pasted
    std::vector<Image> present, absent;  // per size

    Scene() {
        const Image other = texturedFrame(2);
        flatWith = flat;
        for (const auto& s : kSizes) {
            present.push_back(crop(textured, kPlaceX, kPlaceY, s.w, s.h));
            absent.push_back(crop(other, kPlaceX, kPlaceY, s.w, s.h));
        }
        paste(flatWith, present[0], kPlaceX, kPlaceY);
    }
};

const Scene& scene() {
    static const Scene s;
    return s;
}

// Arguments: size index, present (1) or absent (0), whole frame (0) or region (1).
const Image& frameFor(bool flat, bool present) {
    if (!flat) return scene().textured;
    return present ? scene().flatWith : scene().flat;
}

void pictureArgs(benchmark::internal::Benchmark* b) {
    for (int size = 0; size < 4; ++size)
        for (int present : {1, 0})
            for (int region : {0, 1})
                if (!region || kSizes[size].h <= kRegion.height()) b->Args({size, present, region});
}

template <bool Flat>
void BM_FindPicture(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const bool present = state.range(1) != 0;
    // On the flat frame only the 8 x 8 picture is pasted.
    const Image& pic = present ? scene().present[static_cast<std::size_t>(size)] : scene().absent[static_cast<std::size_t>(size)];
    const Image& frame = frameFor(Flat, present && (!Flat || size == 0));
    const Rect area = state.range(2) ? kRegion : kWhole;
    const Image* pics[] = {&pic};
    bool found = false;
    for (auto _ : state) {
        auto m = findPictureIn(frame, area, pics, 0, 0.9, 0);
        found = m.has_value();
        benchmark::DoNotOptimize(m);
    }
    state.counters["found"] = found;
    state.SetLabel(std::to_string(kSizes[size].w) + "x" + std::to_string(kSizes[size].h) +
                   (present && (!Flat || size == 0) ? " present" : " absent") + (state.range(2) ? " region" : " frame"));
}
BENCHMARK(BM_FindPicture<false>)->Name("FindPicture/textured")->Apply(pictureArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPicture<true>)->Name("FindPicture/flat")->Apply(pictureArgs)->Unit(benchmark::kMicrosecond);

// The floor: one pass comparing every pixel of the frame with one colour.
void BM_PixelPass(benchmark::State& state) {
    const Image& frame = scene().textured;
    const std::uint32_t wanted = frame.at(kPlaceX, kPlaceY);
    for (auto _ : state) {
        int same = 0;
        for (std::uint32_t p : frame.pixels) same += ((p ^ wanted) & 0xffffffu) == 0;
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK(BM_PixelPass)->Unit(benchmark::kMicrosecond);

#ifdef VISION_BENCH_OPENCV
cv::Mat toMat(const Image& img) {
    cv::Mat m(img.height, img.width, CV_8UC3);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const std::uint32_t p = img.at(x, y);
            m.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 8),
                                              static_cast<unsigned char>(p >> 16));
        }
    return m;
}

template <bool Flat>
void BM_MatchTemplate(benchmark::State& state) {
    cv::setNumThreads(1);
    const int size = static_cast<int>(state.range(0));
    const bool present = state.range(1) != 0;
    const cv::Mat pic = toMat(present ? scene().present[static_cast<std::size_t>(size)] : scene().absent[static_cast<std::size_t>(size)]);
    const cv::Mat whole = toMat(frameFor(Flat, present && (!Flat || size == 0)));
    const Rect r = state.range(2) ? kRegion : kWhole;
    const cv::Mat area = whole(cv::Rect(r.x1, r.y1, r.width(), r.height()));
    cv::Mat result;
    for (auto _ : state) {
        cv::matchTemplate(area, pic, result, cv::TM_SQDIFF);
        double minVal = 0;
        cv::Point minLoc;
        cv::minMaxLoc(result, &minVal, nullptr, &minLoc, nullptr);
        benchmark::DoNotOptimize(minLoc);
    }
}
BENCHMARK(BM_MatchTemplate<false>)->Name("MatchTemplate/textured")->Apply(pictureArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchTemplate<true>)->Name("MatchTemplate/flat")->Apply(pictureArgs)->Unit(benchmark::kMicrosecond);
#endif

// Text: 12 x 12 glyphs of a made-up font, a line of them across the frame
// and the searched three-character word in the region.
struct TextScene {
    Dictionary dict;
    Image frame = texturedFrame(3);
    const Rect region{400, 300, 509, 320};

    TextScene() {
        std::mt19937 rng(9);
        const char* names[] = {"可", "提", "交", "未", "完", "成", "任", "务", "师", "门", "摇", "请",
                               "是", "我", "天", "日", "帮", "宠", "道", "具", "0", "1", "3", "/"};
        for (const char* n : names) {
            Glyph g;
            g.text = n;
            g.width = std::string(n).size() > 1 ? 12 : 6;
            g.height = 12;
            for (int y = 0; y < 12; ++y) {
                std::uint64_t row = 0;
                for (int x = 0; x < g.width; ++x)
                    if (rng() % 3 == 0 || x == 0 || y == 0 || x == g.width - 1 || y == 11) row |= 1ull << (63 - x);
                g.rows.push_back(row);
            }
            dict.glyphs.push_back(g);
        }
        dict.maxGap = 2;
        // Clear the text area of specks, then write.
        for (int y = 296; y < 326; ++y)
            for (int x = 0; x < kWidth; ++x) frame.at(x, y) = rgb(20, 30, 40);
        auto draw = [&](const Glyph& g, int x, int y) {
            for (int j = 0; j < g.height; ++j)
                for (int i = 0; i < g.width; ++i)
                    if (g.pixel(i, j)) frame.at(x + i, y + j) = rgb(255, 255, 255);
            return x + g.width + 1;
        };
        int x = 5;
        for (int k = 0; x < 380; ++k) x = draw(dict.glyphs[static_cast<std::size_t>(3 + k % 17)], x, 304);
        x = 440;
        for (int k = 0; k < 3; ++k) x = draw(dict.glyphs[static_cast<std::size_t>(k)], x, 304);
        x = 520;
        for (int k = 0; x < 1000; ++k) x = draw(dict.glyphs[static_cast<std::size_t>(3 + k % 17)], x, 304);
    }
};

const TextScene& textScene() {
    static const TextScene t;
    return t;
}

void BM_FindText(benchmark::State& state) {
    const TextScene& t = textScene();
    const Rect area = state.range(0) ? kWhole : t.region;
    const ColorFormat white = *ColorFormat::parse("ffffff-000000");
    bool found = false;
    for (auto _ : state) {
        const TextMask mask(t.frame, area, white);
        auto at = findTextIn(mask, t.dict, "可提交", 1.0);
        found = at.has_value();
        benchmark::DoNotOptimize(at);
    }
    state.counters["found"] = found;
    state.SetLabel(state.range(0) ? "whole frame" : "110x21");
}
BENCHMARK(BM_FindText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ReadText(benchmark::State& state) {
    const TextScene& t = textScene();
    const ColorFormat white = *ColorFormat::parse("ffffff-000000");
    std::string text;
    for (auto _ : state) {
        const TextMask mask(t.frame, Rect{436, 302, 495, 316}, white);
        text = readTextIn(mask, t.dict, 1.0);
        benchmark::DoNotOptimize(text);
    }
    state.SetLabel("60x15 -> " + text);
}
BENCHMARK(BM_ReadText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
