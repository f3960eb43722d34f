/*
 * Records the steps of a run in a mutex-guarded list, and turns them into text or filtered lists
 * for checks. add appends in the order of the calls, without sorting by time. entries and of copy
 * the matching steps out under the lock, and the more specific queries work on those copies, so
 * each result is a snapshot that later steps do not change. TraceEntry::str defines the text of a
 * step, which both steps and the full listing use.
 */
#include "tools/sim/trace.h"

#include <cstdio>
#include <sstream>

namespace {

std::string pointText(Point p) {
    std::string out(1, '(');
    out += std::to_string(p.x);
    out += ',';
    out += std::to_string(p.y);
    out += ')';
    return out;
}

std::string areaText(const Rect& r) {
    return pointText({r.x1, r.y1}) + "-" + pointText({r.x2, r.y2});
}

// Escapes line breaks, quotes and backslashes, so that a text with several lines still takes one
// line of the trace and its end stays clear.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The similarity as the routines write it: "1.0", "0.9", "0.85".
std::string similarityText(double similarity) {
    char text[32];
    // Six significant digits hide binary rounding and drop trailing zeros: 0.85 prints as "0.85",
    // but 1.0 prints as "1" and gets its ".0" back below. The test for "e" leaves a form such as
    // "1e-05" alone.
    std::snprintf(text, sizeof text, "%.6g", similarity);
    std::string out = text;
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return "sim " + out;
}

// An empty name accepts the steps of all threads.
bool onThread(const TraceEntry& e, std::string_view thread) {
    return thread.empty() || e.thread == thread;
}

}  // namespace

bool TraceEntry::isSearch() const {
    return step == Step::FindText || step == Step::FindPicture || step == Step::ReadText;
}

// Which fields count depends on the step, and some carry another meaning: for a dictionary, ms is
// the slot. Expected scripts are compared with this text, so a change of spacing or wording here
// changes what they must contain.
std::string TraceEntry::str() const {
    switch (step) {
        case Step::FindText:
            return "findText " + areaText(area) + " " + quoted(text) + " " + color + " " +
                   similarityText(similarity) + " -> " + pointText(point);
        case Step::FindPicture:
            return "findPicture " + areaText(area) + " " + quoted(text) + " " + color + " " +
                   similarityText(similarity) + " dir " + std::to_string(direction) + " -> " +
                   pointText(point);
        case Step::ReadText:
            return "readText " + areaText(area) + " " + color + " " + similarityText(similarity) +
                   " -> " + quoted(result);
        case Step::PixelColor:
            return "pixel " + pointText(point) + " -> " + result;
        case Step::Capture:
            return "capture " + areaText(area) + " " + quoted(text) + " -> " + result;
        case Step::Move:
            return "move " + pointText(point);
        case Step::Click:
            return "click " + pointText(point);
        case Step::RightClick:
            return "rightclick " + pointText(point);
        case Step::Wait:
            return "wait " + std::to_string(ms);
        case Step::Status:
            return "status " + quoted(text);
        case Step::Menu:
            return "menu " + text;
        case Step::MessageBox:
            return "messageBox " + quoted(text);
        case Step::GoToAddress:
            return "goToAddress";
        case Step::BindWindow:
            return "bindWindow";
        case Step::SetDictionary:
            return "setDictionary " + std::to_string(ms) + " " + quoted(text);
        case Step::ThreadStart:
            return "thread start " + text;
        case Step::ThreadEnd:
            return "thread end " + text + " " + result;
    }
    // Reached only with a value outside the enumeration. With no default case above, a compiler
    // can warn when a new step is not handled.
    return "?";
}

// The time is right-aligned to nine places and the name padded to eight, so "worker" gets two
// extra spaces. Longer values are not cut, they only shift the rest of the line.
std::string TraceEntry::line() const {
    char head[64];
    std::snprintf(head, sizeof head, "%9lld ", static_cast<long long>(timeMs));
    std::string name = thread;
    if (name.size() < 8) name.resize(8, ' ');
    return head + name + " " + str();
}

void Trace::add(TraceEntry entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
}

void Trace::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

// Returns copies rather than references, because another thread may append and make the vector
// move its entries.
std::vector<TraceEntry> Trace::entries(std::string_view thread) const {
    std::lock_guard lock(mutex_);
    std::vector<TraceEntry> out;
    for (const auto& e : entries_)
        if (onThread(e, thread)) out.push_back(e);
    return out;
}

std::vector<TraceEntry> Trace::of(Step step, std::string_view thread) const {
    std::lock_guard lock(mutex_);
    std::vector<TraceEntry> out;
    for (const auto& e : entries_)
        if (e.step == step && onThread(e, thread)) out.push_back(e);
    return out;
}

std::size_t Trace::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

// of takes the lock itself. The mutex is not recursive, so this and the other queries built on of
// or entries must not hold it when calling them.
std::vector<Point> Trace::clicks(std::string_view thread) const {
    std::vector<Point> out;
    for (const auto& e : of(Step::Click, thread)) out.push_back(e.point);
    return out;
}

std::vector<Point> Trace::rightClicks(std::string_view thread) const {
    std::vector<Point> out;
    for (const auto& e : of(Step::RightClick, thread)) out.push_back(e.point);
    return out;
}

// The comparison is case-sensitive and looks at the whole recorded text, so "b.bmp" also finds a
// picture search for "a.bmp|b.bmp". An empty needle returns every search.
std::vector<TraceEntry> Trace::searchesFor(std::string_view needle, std::string_view thread) const {
    std::vector<TraceEntry> out;
    for (const auto& e : entries(thread))
        if (e.isSearch() && e.text.find(needle) != std::string::npos) out.push_back(e);
    return out;
}

// A sleep of 0 is listed too, since the pacer records it before it waits.
std::vector<int> Trace::waits(std::string_view thread) const {
    std::vector<int> out;
    for (const auto& e : of(Step::Wait, thread)) out.push_back(e.ms);
    return out;
}

// Takes no thread name: the texts of all threads come in the order they were recorded.
std::vector<std::string> Trace::statusTexts() const {
    std::vector<std::string> out;
    for (const auto& e : of(Step::Status)) out.push_back(e.text);
    return out;
}

std::vector<std::string> Trace::messageBoxes() const {
    std::vector<std::string> out;
    for (const auto& e : of(Step::MessageBox)) out.push_back(e.text);
    return out;
}

std::vector<std::string> Trace::menuStates() const {
    std::vector<std::string> out;
    for (const auto& e : of(Step::Menu)) out.push_back(e.text);
    return out;
}

// Thread starts and ends are left out, so a script lists only what the routine did. Times and
// names are missing as well, so a changed operation cost alone does not alter the lines.
std::vector<std::string> Trace::steps(std::string_view thread) const {
    std::vector<std::string> out;
    for (const auto& e : entries(thread))
        if (e.step != Step::ThreadStart && e.step != Step::ThreadEnd) out.push_back(e.str());
    return out;
}

// Each line, the last one included, ends with a line break. An empty trace gives an empty string.
std::string Trace::str() const {
    std::ostringstream os;
    for (const auto& e : entries()) os << e.line() << '\n';
    return os.str();
}
