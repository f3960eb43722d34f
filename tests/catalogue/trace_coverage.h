#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/search.h"
#include "catalogue/sightings.h"

// Which catalogue entries made the searches and clicks of a simulated run.
// Each search step of a thread (as TraceEntry::str() writes it) is compared
// with every entry of its kind, written the same way: fixed areas as
// declared, relative ones measured from what that thread found before. Each
// click is compared with every click place: a fixed point as declared, an
// offset added to what its base found last on that thread (or, without a
// base, to the thread's click before), a pitch stepping from a fixed point.
// Clicks on a dig site of the dig-site table are the map's, not the layout's.
class TraceCoverage {
public:
    // One step of a thread; steps that are not searches are passed over.
    void step(const std::string& thread, const std::string& line);
    // Every step of a golden trace file: "[thread]" lines, then that thread's steps.
    void traceFile(const std::string& path);

    const std::set<std::string_view>& used() const { return used_; }
    // The searches and clicks no entry declares, with their thread.
    const std::vector<std::string>& strays() const { return strays_; }

private:
    void click(const std::string& thread, const std::string& line, Point at);

    std::map<std::string, Sightings> seen_;
    std::map<std::string, Point> lastClick_;
    std::set<std::string_view> used_;
    std::vector<std::string> strays_;
};
