// Speed of the recognition engine on 1015 x 714 frames, the size of the main
// window's client area, printed as one table:
//
//     vision_bench [--narrow] [filter]
//
// --narrow times the engine without its 256-bit vector path and BMI2, as on
// a processor that lacks them.
// Per case: our search, OpenCV's template matching of the same picture over
// the same area (one thread, TM_SQDIFF, then the best location), their ratio,
// and our time over the floor, a single pass over the same pixels comparing
// each with one colour. Times are the median per call of several batches,
// in CPU time of the calling thread, so other load on the machine inflates
// them little. The three of a case are timed in turns, a batch of each, on
// the one processor core the benchmark holds itself to: the two cores of a
// shared machine were seen to differ in speed by 1.8 times, and a ratio of
// times taken on different cores, or minutes apart, was off by as much.
//
// OpenCV is timed with its allocator warm: the result matrix is reused across
// calls, two calls warm up before timing, and glibc is told at start to keep
// freed memory (no trimming, no mmap for large blocks), so OpenCV's temporary
// buffers do not page-fault on every call.
#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_frames.h"
#include "vision/dictionary.h"
#include "vision/extensions.h"
#include "vision/picture_matcher.h"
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

// The floor: one pass over the area comparing every pixel with one colour.
std::function<void()> floorCall(const Image& frame, const Rect& area) {
    const std::uint32_t wanted = frame.at(area.x1, area.y1) ^ 1u;
    return [&frame, area, wanted] {
        int same = 0;
        for (int y = area.y1; y <= area.y2; ++y) {
            const std::uint32_t* row = &frame.pixels[static_cast<std::size_t>(y) * frame.width];
            for (int x = area.x1; x <= area.x2; ++x) same += ((row[x] ^ wanted) & 0xffffffu) == 0;
        }
        volatile int sink = same;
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

std::vector<PictureCase> pictureCases(Frames& f) {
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
    return cases;
}

struct Worst {
    double vsOpenCv = 1e30, vsFloor = 0;
};

void printRow(const std::string& name, const char* found, double ours, double cv, double floor,
              Worst& worst) {
    char cvText[32] = "-", ratio[32] = "-";
    if (cv > 0) {
        std::snprintf(cvText, sizeof cvText, "%.1f", cv);
        std::snprintf(ratio, sizeof ratio, "%.1f", cv / ours);
        worst.vsOpenCv = std::min(worst.vsOpenCv, cv / ours);
    }
    worst.vsFloor = std::max(worst.vsFloor, ours / floor);
    std::printf("%-44s %-5s %10.2f %10s %10s %9.2f\n", name.c_str(), found, ours, cvText, ratio,
                ours / floor);
}

void runPictureCases(const std::string& filter, Worst& worst) {
    Frames frames;
    for (const PictureCase& c : pictureCases(frames)) {
        if (c.name.find(filter) == std::string::npos) continue;
        const Image* pics[] = {&c.picture};
        std::optional<PictureMatch> match;
        std::vector<std::function<void()>> calls{
            [&] { match = findPictureIn(*c.frame, c.area, pics, c.delta, 0.9, 0); },
            floorCall(*c.frame, c.area)};
#ifdef VISION_BENCH_OPENCV
        calls.push_back(OpenCvSearch(*c.frame, c.area, c.picture));
#endif
        const std::vector<double> t = timeCalls(calls);
        const std::string found =
            match ? std::to_string(match->at.x) + "," + std::to_string(match->at.y) : "no";
        printRow(c.name, found.c_str(), t[0], t.size() > 2 ? t[2] : 0, t[1], worst);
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

void runTextCases(const std::string& filter, Worst& worst) {
    const TextScene t;
    const ColorFormat white = *ColorFormat::parse("ffffff-000000");
    for (const bool whole : {false, true}) {
        const std::string name =
            std::string("findText 可提交 ") + (whole ? "whole frame" : "110x21");
        if (name.find(filter) == std::string::npos) continue;
        const Rect area = whole ? kWhole : t.region;
        std::optional<Point> at;
        const std::vector<double> times =
            timeCalls({[&] {
                           const TextMask mask(t.frame, area, white);
                           at = findTextIn(mask, t.dict, "可提交", 1.0);
                       },
                       floorCall(t.frame, area)});
        printRow(name, at ? "yes" : "no", times[0], 0, times[1], worst);
    }
    const std::string name = "readText 60x15";
    if (name.find(filter) == std::string::npos) return;
    const Rect area{436, 302, 495, 316};
    std::string text;
    const std::vector<double> times = timeCalls({[&] {
                                                     const TextMask mask(t.frame, area, white);
                                                     text = readTextIn(mask, t.dict, 1.0);
                                                 },
                                                 floorCall(t.frame, area)});
    printRow(name, text.empty() ? "no" : "yes", times[0], 0, times[1], worst);
}

}  // namespace

int main(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
#ifdef VISION_BENCH_OPENCV
    cv::setNumThreads(1);
#endif
    holdToOneProcessor();
    std::string filter;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--narrow")
            allowWideScan(false);
        else
            filter = arg;
    }
    std::printf("%-44s %-5s %10s %10s %10s %9s\n", "case (similarity 0.9, delta 0)", "found",
                "ours us", "OpenCV us", "CV/ours", "ours/floor");
    Worst worst;
    runPictureCases(filter, worst);
    runTextCases(filter, worst);
    if (worst.vsFloor > 0 && worst.vsOpenCv < 1e29)
        std::printf("least OpenCV/ours %.1f, most ours/floor %.2f\n", worst.vsOpenCv,
                    worst.vsFloor);
    else if (worst.vsFloor > 0)
        std::printf("most ours/floor %.2f\n", worst.vsFloor);
    return 0;
}
