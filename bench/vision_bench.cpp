// Speed of the recognition engine on 1015 x 714 frames, the size of the main
// window's client area, printed as one table:
//
//     vision_bench [--target=NAME] [--benchmark_filter=REGEX]
//                  [--benchmark_repetitions=N] [substring]
//
// --target=scalar (or sse2) times the engine and the floor with that
// target's kernels, as on a processor that lacks the wider ones. --benchmark_filter keeps the cases
// whose name the regular expression matches (a bare argument: whose name holds it);
// --benchmark_repetitions times each case N times and prints the median of the N, with the spread
// of ours. Other --benchmark_ flags are refused rather than taken for a filter. Per case: our
// search, OpenCV's template matching of the same picture over the same area (one thread, TM_SQDIFF,
// then the best location), their ratio, and our time over the floor, a single pass over the same
// pixels comparing each with one colour. Times are the median per call of several batches, in CPU
// time of the calling thread, so other load on the machine inflates them little. The three of a
// case are timed in turns, a batch of each, on the one processor core the benchmark holds itself
// to: the two cores of a shared machine were seen to differ in speed by 1.8 times, and a ratio of
// times taken on different cores, or minutes apart, was off by as much.
//
// OpenCV is timed with its allocator warm: the result matrix is reused across
// calls, two calls warm up before timing, and glibc is told at start to keep
// freed memory (no trimming, no mmap for large blocks), so OpenCV's temporary
// buffers do not page-fault on every call.
#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "bench/bench_frames.h"
#include "vision/dictionary.h"
#include "vision/picture_cache.h"
#include "vision/picture_matcher.h"
#include "vision/target_table.h"
#include "vision/text_finder.h"
#include "vision/text_mask.h"

#ifdef VISION_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

double cpuMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Median microseconds per call of each of `calls`, over batches of at least
// 0.3 ms, timed in turns: batch b of every call runs before batch b + 1 of
// any, so that a change of speed during the case falls on all of them. Each
// batch starts with an untimed call, so that none is timed with its data
// pushed out of the caches by another (OpenCV's buffers are megabytes).
std::vector<double> timeCalls(const std::vector<std::function<void()>>& calls) {
    struct Timing {
        int reps = 1, batches = 7;
        std::vector<double> perCall;
    };
    std::vector<Timing> timings(calls.size());
    for (std::size_t c = 0; c < calls.size(); ++c) {
        calls[c]();
        const double start = cpuMicros();
        calls[c]();
        const double once = std::max(cpuMicros() - start, 0.01);
        timings[c].reps = std::max(1, static_cast<int>(300.0 / once));
        timings[c].batches = once > 20'000 ? 3 : 7;
    }
    for (int b = 0; b < 7; ++b)
        for (std::size_t c = 0; c < calls.size(); ++c) {
            Timing& t = timings[c];
            if (b >= t.batches) continue;
            calls[c]();
            const double t0 = cpuMicros();
            for (int i = 0; i < t.reps; ++i) calls[c]();
            t.perCall.push_back((cpuMicros() - t0) / t.reps);
        }
    std::vector<double> medians;
    for (Timing& t : timings) {
        std::sort(t.perCall.begin(), t.perCall.end());
        medians.push_back(t.perCall[t.perCall.size() / 2]);
    }
    return medians;
}

// The floor: one pass over the area comparing every pixel with one colour,
// compiled once per target like the engine's own kernels, and run for the
// target the engine runs.
#define VISION_KERNELS "bench/floor_pass.inc"
#include "vision/for_each_target.h"

using FloorPass = int (*)(const Image&, const Rect&, std::uint32_t);

// The floor's copy for the target the engine's searches run now.
FloorPass floorPassInUse() {
    static constexpr auto kFloor = VISION_KERNEL_TABLE(floorPass);
    return kernelFor(kFloor);
}

std::function<void()> floorCall(const Image& frame, const Rect& area) {
    const std::uint32_t wanted = frame.at(area.x1, area.y1) ^ 1u;
    const FloorPass pass = floorPassInUse();
    return [&frame, area, wanted, pass] {
        volatile int sink = pass(frame, area, wanted);
        (void)sink;
    };
}

// Holds the benchmark to the processor it started on.
void holdToOneProcessor() {
    const int cpu = sched_getcpu();
    if (cpu < 0) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) == 0) std::printf("# held to processor %d\n", cpu);
}

#ifdef VISION_BENCH_OPENCV
cv::Mat toMat(const Image& img) {
    cv::Mat m(img.height, img.width, CV_8UC3);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const std::uint32_t p = img.at(x, y);
            m.at<cv::Vec3b>(y, x) =
                cv::Vec3b(static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 8),
                          static_cast<unsigned char>(p >> 16));
        }
    return m;
}

// cv::matchTemplate of the picture over the area, then the best location;
// the matrices are made once, outside the timing.
struct OpenCvSearch {
    cv::Mat whole, pic, area, result;
    OpenCvSearch(const Image& frame, const Rect& r, const Image& picture)
        : whole(toMat(frame)),
          pic(toMat(picture)),
          area(whole(cv::Rect(r.x1, r.y1, r.width(), r.height()))) {}
    void operator()() {
        cv::matchTemplate(area, pic, result, cv::TM_SQDIFF);
        double minVal = 0;
        cv::Point minLoc;
        cv::minMaxLoc(result, &minVal, nullptr, &minLoc, nullptr);
        volatile int sink = minLoc.x;
        (void)sink;
    }
};
#endif

struct PictureCase {
    std::string name;
    const Image* frame;
    Rect area;
    Image picture;
    std::uint32_t delta = 0;
    double similarity = 0.9;
    int direction = 0;
};

const Rect kWhole{0, 0, kFrameWidth - 1, kFrameHeight - 1};
const Rect kRegion{900, 635, 1009, 655};  // 110 x 21, like a button's area
constexpr int kPlaceX = 930, kPlaceY = 640;

struct Frames {
    Image textured = texturedFrame(1), other = texturedFrame(2), flat = flatFrame();
    Image flatWith = flat;
    Image button = buttonPicture(68, 22), icon = iconPicture(16, 5);
    // Damage 1 over and 1 under the 10 % limit of 0.9: 1496 pixels allow
    // 149 to differ, 256 allow 25.
    Image buttonsOver = tiledFrame(button, 2, 150, -1, 0, 11);
    Image buttonsFirst = tiledFrame(button, 2, 150, 0, 149, 12);
    Image buttonsLast = tiledFrame(button, 2, 150, tileCount(button, 2) - 1, 149, 13);
    Image iconsOver = tiledFrame(icon, 4, 26, -1, 0, 14);
    Image iconsFirst = tiledFrame(icon, 4, 26, 0, 25, 15);
    Image iconsLast = tiledFrame(icon, 4, 26, tileCount(icon, 4) - 1, 25, 16);
    Image text = textPanelFrame(21), otherText = textPanelFrame(22);
    Image gradient = gradientFrame(128), otherGradient = gradientFrame(129);
};

// The number of a picture's pixels that may differ at a similarity, as the
// engine counts them.
int allowedOff(const Image& picture, double similarity) {
    const double n = static_cast<double>(picture.pixels.size());
    return static_cast<int>(n - std::ceil(similarity * n - 1e-9));
}

// Small banded tiles over a whole frame, each with one pixel more damage
// than a similarity allows; in the "last" frame the last tile is damaged
// just as much as allowed, so it is the one place that matches.
struct BandedFrames {
    Image tile;
    Image over, lastAtLimit;
    BandedFrames(int size, double similarity, unsigned seed)
        : tile(bandedPicture(size)),
          over(tiledFrame(tile, 2, allowedOff(tile, similarity) + 1, -1, 0, seed)),
          lastAtLimit(tiledFrame(tile, 2, allowedOff(tile, similarity) + 1, tileCount(tile, 2) - 1,
                                 allowedOff(tile, similarity), seed + 1)) {}
};

// Every similarity, delta colour and direction over a few cases that stand
// for the kinds of search: small tiles near the limit, a picture absent
// from a textured frame, one present in it.
void addSweep(std::vector<PictureCase>& cases, Frames& f, std::deque<BandedFrames>& banded) {
    for (const double similarity : {0.5, 0.9, 1.0}) {
        for (const int size : {8, 16})
            banded.emplace_back(size, similarity, 40u + static_cast<unsigned>(size));
        const BandedFrames& b8 = banded[banded.size() - 2];
        const BandedFrames& b16 = banded.back();
        for (const std::uint32_t delta : {0u, 0x080808u, 0x202020u})
            for (int direction = 0; direction < 4; ++direction) {
                char tag[48];
                std::snprintf(tag, sizeof tag, " s%.1f d%06x dir%d", similarity, delta, direction);
                auto add = [&](const std::string& name, const Image* frame, const Image& pic) {
                    cases.push_back(
                        {"sweep " + name + tag, frame, kWhole, pic, delta, similarity, direction});
                };
                add("banded 8x8 all 1 over", &b8.over, b8.tile);
                add("banded 8x8 last at limit", &b8.lastAtLimit, b8.tile);
                add("banded 16x16 all 1 over", &b16.over, b16.tile);
                add("banded 16x16 last at limit", &b16.lastAtLimit, b16.tile);
                add("textured 60x40 absent", &f.textured, crop(f.other, kPlaceX, kPlaceY, 60, 40));
                add("textured 16x16 present", &f.textured,
                    crop(f.textured, kPlaceX, kPlaceY, 16, 16));
            }
    }
}

std::vector<PictureCase> pictureCases(Frames& f, std::deque<BandedFrames>& banded) {
    std::vector<PictureCase> cases;
    const int sizes[][2] = {{8, 8}, {16, 16}, {30, 30}, {60, 40}};
    paste(f.flatWith, crop(f.textured, kPlaceX, kPlaceY, 8, 8), kPlaceX, kPlaceY);
    for (const auto& s : sizes) {
        const std::string size = std::to_string(s[0]) + "x" + std::to_string(s[1]);
        const Image present = crop(f.textured, kPlaceX, kPlaceY, s[0], s[1]);
        const Image absent = crop(f.other, kPlaceX, kPlaceY, s[0], s[1]);
        for (const bool region : {false, true}) {
            if (region && s[1] > kRegion.height()) continue;
            const Rect area = region ? kRegion : kWhole;
            const std::string where = region ? " region" : " frame";
            cases.push_back({"textured " + size + " present" + where, &f.textured, area, present});
            cases.push_back({"textured " + size + " absent" + where, &f.textured, area, absent});
            if (s[0] == 8)
                cases.push_back({"flat 8x8 present" + where, &f.flatWith, area, present});
            cases.push_back({"flat " + size + " absent" + where, &f.flat, area, absent});
        }
    }
    cases.push_back({"panel 60x40 panel-coloured, 241 off", &f.flat, kWhole,
                     panelColouredPicture(60, 40, 241, 31)});
    cases.push_back({"panel 60x40 panel-coloured, 240 off", &f.flat, kWhole,
                     panelColouredPicture(60, 40, 240, 31)});
    cases.push_back({"panel 16x16 panel-coloured, 26 off", &f.flat, kWhole,
                     panelColouredPicture(16, 16, 26, 32)});
    cases.push_back({"buttons 68x22 all 1 over", &f.buttonsOver, kWhole, f.button});
    cases.push_back({"buttons 68x22 first 1 under", &f.buttonsFirst, kWhole, f.button});
    cases.push_back({"buttons 68x22 last 1 under", &f.buttonsLast, kWhole, f.button});
    cases.push_back({"icons 16x16 all 1 over", &f.iconsOver, kWhole, f.icon});
    cases.push_back({"icons 16x16 first 1 under", &f.iconsFirst, kWhole, f.icon});
    cases.push_back({"icons 16x16 last 1 under", &f.iconsLast, kWhole, f.icon});
    cases.push_back({"icons 16x16 absent from flat", &f.flat, kWhole, f.icon});
    cases.push_back(
        {"text panel 40x14 present late", &f.text, kWhole, crop(f.text, 850, 676, 40, 14)});
    cases.push_back(
        {"text panel 40x14 absent", &f.text, kWhole, crop(f.otherText, 850, 676, 40, 14)});
    cases.push_back(
        {"text panel 12x12 glyph absent", &f.text, kWhole, crop(f.otherText, 420, 676, 12, 12)});
    cases.push_back({"text 40x14 over textured frame", &f.textured, kWhole,
                     crop(f.otherText, 850, 676, 40, 14)});
    cases.push_back(
        {"gradient 30x30 present late", &f.gradient, kWhole, crop(f.gradient, 950, 660, 30, 30)});
    cases.push_back(
        {"gradient 30x30 absent", &f.gradient, kWhole, crop(f.otherGradient, 950, 660, 30, 30)});
    cases.push_back(
        {"gradient 8x8 absent", &f.gradient, kWhole, crop(f.otherGradient, 500, 300, 8, 8)});
    // With a delta colour, as users' own entries may have one.
    for (const std::uint32_t delta : {0x080808u, 0x202020u}) {
        char d[16];
        std::snprintf(d, sizeof d, " d%06x", delta);
        cases.push_back({std::string("textured 60x40 absent frame") + d, &f.textured, kWhole,
                         crop(f.other, kPlaceX, kPlaceY, 60, 40), delta});
        cases.push_back({std::string("textured 16x16 present frame") + d, &f.textured, kWhole,
                         crop(f.textured, kPlaceX, kPlaceY, 16, 16), delta});
        cases.push_back({std::string("textured 30x30 absent region") + d, &f.textured, kRegion,
                         crop(f.other, kPlaceX, kPlaceY, 16, 16), delta});
        cases.push_back({std::string("flat 60x40 absent frame") + d, &f.flat, kWhole,
                         crop(f.other, kPlaceX, kPlaceY, 60, 40), delta});
        cases.push_back(
            {std::string("buttons 68x22 all 1 over") + d, &f.buttonsOver, kWhole, f.button, delta});
        cases.push_back(
            {std::string("icons 16x16 last 1 under") + d, &f.iconsLast, kWhole, f.icon, delta});
        cases.push_back({std::string("gradient 30x30 absent") + d, &f.gradient, kWhole,
                         crop(f.otherGradient, 950, 660, 30, 30), delta});
    }
    addSweep(cases, f, banded);
    return cases;
}

struct Worst {
    double vsOpenCv = 1e30, vsFloor = 0;
};

// One line of the table; `spread` is the range of ours over the
// repetitions as a share of the median (negative: one repetition).
void printRow(const std::string& name, const char* found, double ours, double cv, double floor,
              Worst& worst, double spread = -1) {
    char cvText[32] = "-", ratio[32] = "-";
    if (cv > 0) {
        std::snprintf(cvText, sizeof cvText, "%.1f", cv);
        std::snprintf(ratio, sizeof ratio, "%.1f", cv / ours);
        worst.vsOpenCv = std::min(worst.vsOpenCv, cv / ours);
    }
    worst.vsFloor = std::max(worst.vsFloor, ours / floor);
    char spreadText[32] = "";
    if (spread >= 0) std::snprintf(spreadText, sizeof spreadText, " %7.1f%%", spread * 100);
    std::printf("%-52s %-7s %10.2f %10s %10s %10.2f%s\n", name.c_str(), found, ours, cvText, ratio,
                ours / floor, spreadText);
}

// What the command line asks for.
struct Options {
    std::optional<std::regex> filter;
    std::string substring;
    int repetitions = 1;

    bool wants(const std::string& name) const {
        if (filter && !std::regex_search(name, *filter)) return false;
        return name.find(substring) != std::string::npos;
    }
};

// Times the calls `repetitions` times and gives each one's median.
std::vector<double> timeRepeated(const std::vector<std::function<void()>>& calls, int repetitions,
                                 double& oursLow, double& oursHigh) {
    std::vector<std::vector<double>> runs(calls.size());
    for (int r = 0; r < repetitions; ++r) {
        const std::vector<double> t = timeCalls(calls);
        for (std::size_t c = 0; c < calls.size(); ++c) runs[c].push_back(t[c]);
    }
    std::vector<double> medians;
    for (auto& run : runs) {
        std::sort(run.begin(), run.end());
        medians.push_back(run[run.size() / 2]);
    }
    oursLow = runs[0].front();
    oursHigh = runs[0].back();
    return medians;
}

void runPictureCases(const Options& options, Worst& worst) {
    Frames frames;
    std::deque<BandedFrames> banded;
    for (const PictureCase& c : pictureCases(frames, banded)) {
        if (!options.wants(c.name)) continue;
        // Kept with its plans, as the pictures of the program's picture
        // cache are.
        const auto kept = keepingPlans(c.picture);
        const Image* pics[] = {kept.get()};
        std::optional<PictureMatch> match;
        std::vector<std::function<void()>> calls{
            [&] {
                match = findPictureIn(*c.frame, c.area, pics, c.delta, c.similarity, c.direction);
            },
            floorCall(*c.frame, c.area)};
#ifdef VISION_BENCH_OPENCV
        calls.push_back(OpenCvSearch(*c.frame, c.area, c.picture));
#endif
        double low = 0, high = 0;
        const std::vector<double> t = timeRepeated(calls, options.repetitions, low, high);
        const std::string found =
            match ? std::to_string(match->at.x) + "," + std::to_string(match->at.y) : "no";
        printRow(c.name, found.c_str(), t[0], t.size() > 2 ? t[2] : 0, t[1], worst,
                 options.repetitions > 1 ? (high - low) / t[0] : -1);
    }
}

// Text: 12 x 12 glyphs of a made-up font, a line of them across the frame
// and the searched three-character word in a 110 x 21 region.
struct TextScene {
    Dictionary dict;
    Image frame = texturedFrame(3);
    const Rect region{400, 300, 509, 320};

    TextScene() {
        std::mt19937 rng(9);
        const char* names[] = {"可", "提", "交", "未", "完", "成", "任", "务",
                               "师", "门", "摇", "请", "是", "我", "天", "日",
                               "帮", "宠", "道", "具", "0",  "1",  "3",  "/"};
        for (const char* n : names) {
            Glyph g;
            g.text = n;
            g.width = std::string(n).size() > 1 ? 12 : 6;
            g.height = 12;
            for (int y = 0; y < 12; ++y) {
                std::uint64_t row = 0;
                for (int x = 0; x < g.width; ++x)
                    if (rng() % 3 == 0 || x == 0 || y == 0 || x == g.width - 1 || y == 11)
                        row |= 1ull << (63 - x);
                g.rows.push_back(row);
            }
            dict.glyphs.push_back(g);
        }
        dict.maxGap = 2;
        for (int y = 296; y < 326; ++y)
            for (int x = 0; x < kFrameWidth; ++x) frame.at(x, y) = rgb(20, 30, 40);
        auto draw = [&](const Glyph& g, int x, int y) {
            for (int j = 0; j < g.height; ++j)
                for (int i = 0; i < g.width; ++i)
                    if (g.pixel(i, j)) frame.at(x + i, y + j) = rgb(255, 255, 255);
            return x + g.width + 1;
        };
        int x = 5;
        for (int k = 0; x < 380; ++k)
            x = draw(dict.glyphs[static_cast<std::size_t>(3 + k % 17)], x, 304);
        x = 440;
        for (int k = 0; k < 3; ++k) x = draw(dict.glyphs[static_cast<std::size_t>(k)], x, 304);
        x = 520;
        for (int k = 0; x < 1000; ++k)
            x = draw(dict.glyphs[static_cast<std::size_t>(3 + k % 17)], x, 304);
    }
};

void runTextCases(const Options& options, Worst& worst) {
    const TextScene t;
    const ColorFormat white = *ColorFormat::parse("ffffff-000000");
    auto run = [&](const std::string& name, const Rect& area, const std::function<bool()>& call) {
        if (!options.wants(name)) return;
        bool found = false;
        double low = 0, high = 0;
        const std::vector<double> times = timeRepeated(
            {[&] { found = call(); }, floorCall(t.frame, area)}, options.repetitions, low, high);
        printRow(name, found ? "yes" : "no", times[0], 0, times[1], worst,
                 options.repetitions > 1 ? (high - low) / times[0] : -1);
    };
    for (const double similarity : {1.0, 0.9})
        for (const bool whole : {false, true}) {
            char name[80];
            std::snprintf(name, sizeof name, "findText 可提交 %s s%.1f",
                          whole ? "whole frame" : "110x21", similarity);
            const Rect area = whole ? kWhole : t.region;
            run(name, area, [&] {
                const TextMask mask(t.frame, area, white);
                return findTextIn(mask, t.dict, "可提交", similarity).has_value();
            });
        }
    for (const double similarity : {1.0, 0.9})
        for (const bool whole : {false, true}) {
            char name[80];
            std::snprintf(name, sizeof name, "readText %s s%.1f", whole ? "whole frame" : "60x15",
                          similarity);
            const Rect area = whole ? kWhole : Rect{436, 302, 495, 316};
            run(name, area, [&] {
                const TextMask mask(t.frame, area, white);
                return !readTextIn(mask, t.dict, similarity).empty();
            });
        }
}

}  // namespace

int main(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
#ifdef VISION_BENCH_OPENCV
    cv::setNumThreads(1);
#endif
    holdToOneProcessor();
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const std::string& flag) -> std::optional<std::string> {
            if (arg.rfind(flag + "=", 0) != 0) return std::nullopt;
            return arg.substr(flag.size() + 1);
        };
        if (const auto t = value("--target")) {
            const std::optional<Target> target = targetNamed(*t);
            if (!target || !forceTarget(*target)) {
                std::fprintf(stderr, "vision_bench: no usable target \"%s\" (usable:", t->c_str());
                for (const TargetInfo& info : compiledTargets())
                    if (targetUsable(info.target)) std::fprintf(stderr, " %s", info.name);
                std::fprintf(stderr, ")\n");
                return 2;
            }
        } else if (const auto f = value("--benchmark_filter")) {
            try {
                options.filter.emplace(*f, std::regex::ECMAScript);
            } catch (const std::regex_error& e) {
                std::fprintf(stderr, "vision_bench: bad filter \"%s\": %s\n", f->c_str(), e.what());
                return 2;
            }
        } else if (const auto r = value("--benchmark_repetitions")) {
            char* end = nullptr;
            const long n = std::strtol(r->c_str(), &end, 10);
            if (r->empty() || *end != '\0' || n < 1 || n > 1000) {
                std::fprintf(stderr, "vision_bench: repetitions must be 1 to 1000, not \"%s\"\n",
                             r->c_str());
                return 2;
            }
            options.repetitions = static_cast<int>(n);
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr,
                         "vision_bench: unknown flag %s (known: --target=NAME, "
                         "--benchmark_filter=REGEX, --benchmark_repetitions=N)\n",
                         arg.c_str());
            return 2;
        } else {
            options.substring = arg;
        }
    }
    std::printf("%-52s %-7s %10s %10s %10s %10s%s\n", "case (similarity 0.9, delta 0 unless named)",
                "found", "ours us", "OpenCV us", "CV/ours", "ours/floor",
                options.repetitions > 1 ? "   spread" : "");
    Worst worst;
    runPictureCases(options, worst);
    runTextCases(options, worst);
    if (worst.vsFloor > 0 && worst.vsOpenCv < 1e29)
        std::printf("least OpenCV/ours %.1f, most ours/floor %.2f\n", worst.vsOpenCv,
                    worst.vsFloor);
    else if (worst.vsFloor > 0)
        std::printf("most ours/floor %.2f\n", worst.vsFloor);
    return 0;
}
