#include "check_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "automation/game.h"
#include "automation/health_check.h"
#include "automation/plugin_files.h"
#include "automation/screen_check.h"
#include "automation/screen_library.h"
#include "automation/screen_recognition.h"
#include "catalogue/search_catalogue.h"
#include "screenshot.h"
#include "settings/settings_file.h"
#include "vision/path_case.h"

namespace {

// runDictmaker hands these values on as the exit status, so they must agree with the constants in
// commands.cpp and with the usage text.
constexpr int kAllFound = 0, kMissing = 1, kBadInput = 2;

// The dictionary the program would load from this run folder; nullopt, said
// on err, when there is none.
std::optional<std::string> dictionaryOf(const std::string& runDir, std::ostream& err) {
    const SettingsFile settings(runDir + "/Config.ini");
    std::string dictionary =
        resolvePathIgnoringCase(runDir + std::string(dictionaryFileOf(settings)));
    if (std::filesystem::is_regular_file(dictionary)) return dictionary;
    err << "dictmaker: " << dictionary
        << ": no dictionary; run check in the folder that holds Plugin/\n";
    return std::nullopt;
}

// A screen is known when at least one entry shows on it; there is no separate list of screens to
// maintain.
bool screenIsKnown(std::string_view screen) {
    const auto all = searchCatalogue();
    return std::any_of(all.begin(), all.end(),
                       [&](const Search* s) { return showsOn(*s, screen); });
}

std::string milliseconds(double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", ms);
    return text;
}

// What the entry gave: "at (x,y)", "reads "完"", "colour 0e3539 at (x,y)", or
// where it looked.
std::string place(const EntryOutcome& o) {
    std::ostringstream s;
    const SearchResult& r = o.result;
    switch (o.search->kind) {
        case SearchKind::Text:
        case SearchKind::Picture:
            if (r.found)
                s << "at " << r.point;
            else
                s << "in " << r.area;
            break;
        case SearchKind::Read:
            s << "reads \"" << r.text << "\" in " << r.area;
            break;
        case SearchKind::Pixel:
            s << "colour " << r.text << " at " << Point{r.area.x1, r.area.y1};
            break;
    }
    return s.str();
}

// Columns a name takes on a terminal: two for a Chinese character.
std::size_t columns(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xc0) == 0x80) continue;  // continuation byte
        // In UTF-8 a lead byte from 0xe0 starts a character of three or four bytes, counted here
        // as two columns. "完a" is E5 AE 8C 61: 2 for E5, nothing for the two continuation bytes, 1
        // for "a", so 3.
        n += byte >= 0xe0 ? 2 : 1;
    }
    return n;
}

// An entry that only reads a pixel's colour finds whatever shows.
bool looksForSomething(const Search& s) { return !(s.kind == SearchKind::Pixel && s.text.empty()); }

// "missing" or "damaged (what is wrong)".
std::string fileTrouble(const PluginFileState& state) {
    if (state.kind == PluginFileState::Kind::Missing) return "missing";
    std::string text = "damaged (";
    text += state.detail;
    text += ')';
    return text;
}

// One line per entry: its state, name, place and time. An entry the screen
// shows that is not found is written in capitals. An entry whose file cannot
// be read says so.
void printOutcome(std::ostream& out, const EntryOutcome& o, bool expected, std::size_t width,
                  const std::string& unreadable) {
    std::string state = !o.result.ran ? "not run" : o.result.found ? "found" : "not found";
    if (expected && !o.result.found) state = o.result.ran ? "NOT FOUND" : "NOT RUN";
    const std::size_t pad = width > columns(o.search->name) ? width - columns(o.search->name) : 0;
    out << state << std::string(10 - state.size(), ' ') << o.search->name << std::string(pad, ' ')
        << "  ";
    if (!o.result.ran)
        out << "what its area hangs on was not found";
    else
        out << place(o) << "  " << milliseconds(o.result.ms);
    if (o.result.ran && !unreadable.empty()) out << "  (" << unreadable << " cannot be read)";
    out << '\n';
}

}  // namespace

int checkLibrary(const std::string& folder, bool accept, std::ostream& out, std::ostream& err) {
    const std::vector<LibraryShot> shots = ScreenLibrary(folder).list();
    if (shots.empty()) {
        err << "dictmaker: " << folder << ": no shot named by a screen (\"hud ….bmp\")\n";
        return kBadInput;
    }
    const std::string runDir = std::filesystem::current_path().string();
    const std::optional<std::string> chosen = dictionaryOf(runDir, err);
    if (!chosen) return kBadInput;
    const std::string& dictionary = *chosen;
    HealthReport report = runHealthCheck(runDir, dictionary, shots);
    out << healthTable(report);
    if (accept) {
        int accepted = 0;
        std::set<std::string> done;
        for (const EntryHealth& e : report.entries)
            for (const ShotHealth& s : e.shots) {
                if (!s.repair || !done.insert(e.name).second) continue;
                if (auto error = acceptRepair(runDir, *s.repair)) {
                    err << "dictmaker: " << *error << '\n';
                    return kBadInput;
                }
                ++accepted;
            }
        out << accepted << " moves accepted; checked again:\n";
        report = runHealthCheck(runDir, dictionary, shots);
        out << healthTable(report);
    }
    return report.missed() == 0 ? kAllFound : kMissing;
}

int checkShot(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const std::string& shotPath = args.at(1);
    const std::string routine = args.size() > 2 && args[2] != "all" ? args[2] : "";
    const std::string screen =
        args.size() > 3 ? args[3] : std::filesystem::path(shotPath).stem().string();
    const auto routines = catalogueRoutines();
    if (!routine.empty() &&
        std::find(routines.begin(), routines.end(), routine) == routines.end()) {
        err << "dictmaker: no routine \"" << routine << "\"; known:";
        for (std::string_view r : routines) err << ' ' << r;
        err << '\n';
        return kBadInput;
    }
    if (args.size() > 3 && !screenIsKnown(screen)) {
        err << "dictmaker: no entry of the catalogue shows on the screen \"" << screen << "\"\n";
        return kBadInput;
    }
    auto shot = readScreenshot(shotPath);
    if (auto* error = std::get_if<std::string>(&shot)) {
        err << "dictmaker: " << *error << '\n';
        return kBadInput;
    }
    const std::string runDir = std::filesystem::current_path().string();
    const std::optional<std::string> chosen = dictionaryOf(runDir, err);
    if (!chosen) return kBadInput;
    const std::string& dictionary = *chosen;

    ScreenCheck check(runDir);
    for (const std::string& problem : check.layoutProblems())
        err << "dictmaker: " << problem << '\n';
    check.setDictionary(dictionary);
    check.setFrame(std::move(std::get<Image>(shot)));
    const bool known = screenIsKnown(screen);
    std::size_t width = 0;
    for (const Search* s : searchCatalogue()) width = std::max(width, columns(s->name));

    // The files the entries read that cannot serve, named before the entries.
    std::string dictionaryFile = std::filesystem::relative(dictionary, runDir).string();
    std::vector<std::string_view> checked;
    for (std::string_view r : routines)
        if (routine.empty() || r == routine) checked.push_back(r);
    std::vector<PluginFileState> unusable =
        unusablePluginFiles(runDir, pluginFilesOf(checked, dictionaryFile));
    if (const PluginFileState d = checkPluginFile(runDir, dictionaryFile);
        d.usable() && !d.detail.empty())
        out << "dictionary " << d.path << ": " << d.detail << '\n';
    for (const PluginFileState& f : unusable)
        out << "cannot read " << f.path << ": " << fileTrouble(f) << '\n';

    int expected = 0, missing = 0, found = 0;
    for (const EntryOutcome& o : check.runAll()) {
        if (!routine.empty() && o.search->routine != routine) continue;
        const bool shows = showsOn(*o.search, screen);
        std::string unreadable;
        for (const std::string& f : pluginFilesOf(*o.search, dictionaryFile)) {
            const PluginFileState state = checkPluginFile(runDir, f);
            if (state.usable()) continue;
            if (!unreadable.empty()) unreadable += ", ";
            unreadable += state.path;
        }
        printOutcome(out, o, shows, width, unreadable);
        expected += shows;
        missing += shows && !o.result.found;
        found += o.result.found && looksForSomething(*o.search);
    }
    out << screensText(screensShown(check.outcomes())) << '\n';
    if (!known) {
        out << "screen \"" << screen << "\" is not one the catalogue knows: " << found
            << " entries found\n";
        return found > 0 ? kAllFound : kMissing;
    }
    out << "screen \"" << screen << "\": " << expected - missing << " of " << expected
        << " expected entries found\n";
    return missing == 0 ? kAllFound : kMissing;
}
