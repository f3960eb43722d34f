#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"

// What a simulated run did, step by step: every search, mouse action, wait,
// status text, message box, menu change and thread start or end, with its
// virtual time and the name of the thread that did it.
//
// Paths inside the run directory are recorded with the directory replaced by
// "<run>" (e.g. "<run>/plugin/关闭.bmp"), so that two runs give equal traces.

enum class Step {
    FindText,       // area, text, color (format), similarity, point = result
    FindPicture,    // area, text (paths), color (delta colour), similarity, direction,
                    // point = result
    ReadText,       // area, color (format), similarity, result = recognised text
    PixelColor,     // point, result = "rrggbb"
    Capture,        // area, text (file), result = "ok" or "failed"
    Move,           // point
    Click,          // point = mouse position of the left click
    RightClick,     // point = mouse position of itemAction
    Wait,           // ms (pacer sleeps only; operation costs are not listed)
    Status,         // text
    Menu,           // text = menuStateName
    MessageBox,     // text
    GoToAddress,    //
    BindWindow,     //
    SetDictionary,  // ms = slot, text = path
    ThreadStart,    // text = thread name
    ThreadEnd,      // text = thread name, result = "returned", "stopped" or "error: ..."
};

struct TraceEntry {
    std::int64_t timeMs = 0;
    std::string thread;
    Step step = Step::Wait;
    Rect area;
    Point point = kNotFound;
    std::string text;
    std::string color;
    std::string result;
    int ms = 0;
    int direction = 0;
    double similarity = 0;

    bool isSearch() const;  // FindText, FindPicture or ReadText
    // The step without time and thread, e.g.
    //   findText (45,117)-(75,132) "和平" ffffff-000000 sim 1.0 -> (-1,-1)
    //   click (60,120)
    //   wait 200
    std::string str() const;
    // The step with time and thread: "    1234 worker   click (60,120)".
    std::string line() const;
};

// Thread-safe. The helpers take an optional thread name; empty means all
// threads.
class Trace {
public:
    void add(TraceEntry entry);
    void clear();

    std::vector<TraceEntry> entries(std::string_view thread = {}) const;
    std::vector<TraceEntry> of(Step step, std::string_view thread = {}) const;
    std::size_t size() const;

    // Points of the left clicks, in order.
    std::vector<Point> clicks(std::string_view thread = {}) const;
    // Points of the right clicks (itemAction), in order.
    std::vector<Point> rightClicks(std::string_view thread = {}) const;
    // Searches (findText, findPicture, readText) whose text or picture paths
    // contain the needle.
    std::vector<TraceEntry> searchesFor(std::string_view needle,
                                        std::string_view thread = {}) const;
    std::vector<int> waits(std::string_view thread = {}) const;
    std::vector<std::string> statusTexts() const;
    std::vector<std::string> messageBoxes() const;
    std::vector<std::string> menuStates() const;

    // TraceEntry::str() of every entry except thread starts and ends: compare
    // with an expected script.
    std::vector<std::string> steps(std::string_view thread = {}) const;
    // Every entry as TraceEntry::line(), one per line.
    std::string str() const;

private:
    mutable std::mutex mutex_;
    std::vector<TraceEntry> entries_;
};
