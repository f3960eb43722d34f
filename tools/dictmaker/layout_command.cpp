/*
 * Edits and lists the layout changes stored for the current folder. layoutCommand picks set, reset
 * or list by the second argument, and each of them loads the stored changes into a fresh
 * LayoutChangeSet through readChanges. set and reset work on that copy in memory and write its
 * whole text back through save, so a refused change returns before the file is touched.
 */
#include "layout_command.h"

#include <filesystem>

#include "automation/layout_file.h"
#include "catalogue/layout_changes.h"

namespace {

constexpr int kDone = 0, kBadInput = 2;

// The change file of the current folder, or false with the reason told.
bool readChanges(const std::string& runDir, LayoutChangeSet& changes, std::ostream& err) {
    std::string text, error;
    // Empty text is not parsed: changes then stays as the caller made it and the call succeeds.
    if (!readLayoutText(runDir, text, error) || (!text.empty() && !changes.parse(text, error))) {
        err << "dictmaker: " << error << "; nothing changed\n";
        return false;
    }
    return true;
}

bool save(const std::string& runDir, const LayoutChangeSet& changes, std::ostream& err) {
    std::string error;
    if (writeLayoutFile(runDir, changes.text(), error)) return true;
    err << "dictmaker: " << error << '\n';
    return false;
}

int set(const std::string& runDir, const std::vector<std::string>& a, std::ostream& out,
        std::ostream& err) {
    if (a.size() < 5) {
        err << "dictmaker: layout set NAME FIELD VALUE...\n";
        return kBadInput;
    }
    LayoutChangeSet changes;
    if (!readChanges(runDir, changes, err)) return kBadInput;
    // For layout set NAME point 10 20, a[2] is the name, a[3] is point and words holds 10 and 20.
    const std::vector<std::string> words(a.begin() + 4, a.end());
    if (const std::string error = changes.set(a[2], a[3], words); !error.empty()) {
        err << "dictmaker: " << a[2] << ": " << error << '\n';
        return kBadInput;
    }
    if (!save(runDir, changes, err)) return kBadInput;
    out << a[2] << ' ' << changes.changesOf(a[2]) << '\n';
    return kDone;
}

int reset(const std::string& runDir, const std::vector<std::string>& a, std::ostream& out,
          std::ostream& err) {
    if (a.size() != 3) {
        err << "dictmaker: layout reset NAME\n";
        return kBadInput;
    }
    LayoutChangeSet changes;
    if (!readChanges(runDir, changes, err)) return kBadInput;
    const std::string& name = a[2];
    // Consulted only when changes.reset returns false, to tell a misspelt name from an entry
    // without a change. A stored change for a name the defaults lack can therefore still be
    // removed.
    const bool known = Layout::defaults()->findSearch(name) || Layout::defaults()->findPlace(name);
    if (!changes.reset(name)) {
        if (!known) {
            err << "dictmaker: no entry \"" << name << "\"\n";
            return kBadInput;
        }
        out << name << " has its default already\n";
        return kDone;
    }
    if (!save(runDir, changes, err)) return kBadInput;
    out << name << " back to its default\n";
    return kDone;
}

int list(const std::string& runDir, std::ostream& out, std::ostream& err) {
    LayoutChangeSet changes;
    if (!readChanges(runDir, changes, err)) return kBadInput;
    const LoadedLayout loaded = layoutWithChanges(changes.text());
    const Layout& defaults = *Layout::defaults();
    for (const std::string& name : changes.names()) {
        std::string_view description;
        // Stays false for a name found neither as a search nor as a place, so such a change is not
        // listed here; one that equals the default is left out too.
        bool differs = false;
        if (const Search* s = loaded.layout->findSearch(name)) {
            differs = !sameLayout(*s, *defaults.findSearch(name));
            description = s->description;
        } else if (const ClickPlace* p = loaded.layout->findPlace(name)) {
            differs = !sameLayout(*p, *defaults.findPlace(name));
            description = p->description;
        }
        if (differs) out << name << "  " << changes.changesOf(name) << "  " << description << '\n';
    }
    // Changes that are not used: unknown entries (kept in the file) and faulty ones.
    for (const std::string& problem : loaded.problems) err << "dictmaker: " << problem << '\n';
    // Problems do not alter the status, since the other changes have been listed.
    return kDone;
}

}  // namespace

int layoutCommand(const std::vector<std::string>& a, std::ostream& out, std::ostream& err) {
    const std::string runDir = std::filesystem::current_path().string();
    const std::string& what = a.at(1);
    if (what == "set") return set(runDir, a, out, err);
    if (what == "reset") return reset(runDir, a, out, err);
    // list with extra words falls through to the usage message; set and reset check their own
    // counts.
    if (what == "list" && a.size() == 2) return list(runDir, out, err);
    err << "dictmaker: layout set NAME FIELD VALUE..., layout reset NAME or layout list\n";
    return kBadInput;
}
