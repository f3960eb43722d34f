/*
 * Saves files of a plugin folder so that recent saves can be undone. A save first copies the old
 * contents into a history folder under a shared step number, with a fingerprint of the new
 * contents beside each, and only then replaces the files. Undo takes the highest number, puts
 * those contents back and deletes its entries. The file names in the history folder are the only
 * record of the steps, so they are read afresh on each call. Save and undo work under a lock file
 * and report failure as a message, success as nullopt.
 */
#include "core/plugin_history.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>

#include "core/file_io.h"

namespace fs = std::filesystem;

namespace {

// One entry of the history folder: a kept version of a file, or the mark
// that a step made the file.
struct Entry {
    std::int64_t number = 0;
    std::string name;
    bool existed = true;
    std::string fileName;
};

constexpr char kKeptSeparator = ' ', kMadeSeparator = '-';

// Pads to six digits: 12 becomes 000012, while 1234567 keeps its seven. Order is decided by the
// parsed number, so the width does not matter.
std::string entryName(std::int64_t number, std::string_view name, bool existed) {
    std::string digits = std::to_string(number);
    if (digits.size() < 6) digits.insert(0, 6 - digits.size(), '0');
    return digits + (existed ? kKeptSeparator : kMadeSeparator) + std::string(name);
}

// "000012 关闭.bmp" or "000012-和平.bmp"; nullopt for anything else the
// folder holds (the lock, temporary files, the user's own files).
std::optional<Entry> parseEntry(const std::string& fileName) {
    std::size_t digits = 0;
    while (digits < fileName.size() && fileName[digits] >= '0' && fileName[digits] <= '9') ++digits;
    // At most 18 digits keeps std::stoll in range, and a separator plus at least one character of
    // name must follow. For "000012 关闭.bmp" digits is 6, the separator stands at 6 and the name
    // starts at 7.
    if (digits == 0 || digits > 18 || digits + 1 >= fileName.size()) return std::nullopt;
    const char separator = fileName[digits];
    if (separator != kKeptSeparator && separator != kMadeSeparator) return std::nullopt;
    return Entry{std::stoll(fileName.substr(0, digits)), fileName.substr(digits + 1),
                 separator == kKeptSeparator, fileName};
}

std::vector<Entry> listEntries(const std::string& folder) {
    std::vector<Entry> entries;
    std::error_code ec;
    // An error, such as a folder that does not exist, ends the walk and leaves what was read so
    // far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string fileName = it->path().filename().string();
        if (fileName.starts_with('.')) continue;
        if (auto entry = parseEntry(fileName)) entries.push_back(std::move(*entry));
    }
    return entries;
}

// A short fingerprint of what a step wrote (64-bit FNV-1a), kept beside the
// step's entry so that undo can tell a file changed by hand since.
std::string fingerprint(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : bytes) {
        // Through unsigned char, so a byte above 127 is not sign-extended over the upper bits of
        // the hash.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::string sumName(const std::string& entryFileName) { return "." + entryFileName + ".sum"; }

// "撤销前 20270104-090102 关闭.bmp": a file changed by hand since the save
// that undo takes back, kept aside before undo replaces it. Its name does not
// start with a number, so it is no step.
std::string asideName(const std::string& history, const std::string& name) {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    std::string aside = std::string("撤销前 ") + stamp + " " + name;
    std::error_code ec;
    for (int n = 2; fs::exists(history + "/" + aside, ec); ++n)
        aside = std::string("撤销前 ") + stamp + "-" + std::to_string(n) + " " + name;
    return aside;
}

std::int64_t modifiedMs(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

// Accepts a bare file name only: a slash would lead out of the folder, and the leading dot covers
// "..". The view's length of 2 keeps the NUL in the set of refused characters.
bool isPlainName(std::string_view name) {
    return !name.empty() && !name.starts_with('.') &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos &&
           !PluginHistory::isHistoryName(name);
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Holds the history's lock file while it lives, so that the program and the
// dictionary maker never number two steps alike or undo under a save.
class FolderLock {
public:
    // flock waits until another holder lets go. Closing the descriptor releases the lock, and the
    // lock file itself stays.
    explicit FolderLock(const std::string& folder)
        : fd_(::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

// The file a change replaces, read before anything is written.
struct Pending {
    const PluginHistory::Change* change;
    std::string target;
    bool existed;
    std::string old;
    std::string kept;
};

}  // namespace

// A cap below 1 becomes 1, so the entry just written survives the trimming at the end of save.
PluginHistory::PluginHistory(std::string pluginDir, int cap)
    : pluginDir_(std::move(pluginDir)), cap_(std::max(cap, 1)) {}

std::string PluginHistory::folder() const { return pluginDir_ + "/" + std::string(kFolderName); }

bool PluginHistory::isHistoryName(std::string_view entryName) { return entryName == kFolderName; }

std::optional<std::string> PluginHistory::save(std::string_view name, std::string_view content) {
    return save({Change{std::string(name), std::string(content)}});
}

// Returns nullopt on success, also when no file would change. The work is ordered so that a
// failure before the targets are written leaves them untouched.
std::optional<std::string> PluginHistory::save(const std::vector<Change>& changes) {
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (!isPlainName(changes[i].name))
            return "\"" + changes[i].name + "\" is not the name of a file of the Plugin folder";
        // Two changes to one name would share one entry name in the step, the second replacing the
        // first's kept version.
        for (std::size_t j = 0; j < i; ++j)
            if (changes[j].name == changes[i].name)
                return changes[i].name + ": saved twice in one step";
    }
    const std::string history = folder();
    std::error_code ec;
    fs::create_directory(history, ec);
    if (!fs::is_directory(history, ec)) return history + ": cannot make the history folder";
    // The lock file lives in the history folder, so the folder has to exist first. Reading,
    // numbering and writing all follow under the lock.
    const FolderLock lock(history);
    if (!lock.held()) return history + ": cannot lock the history folder";

    std::vector<Pending> pending;
    for (const Change& change : changes) {
        Pending p{&change, pluginDir_ + "/" + change.name, false, {}, {}};
        // symlink_status does not follow links, so a link is refused below rather than replaced.
        const fs::file_type type = fs::symlink_status(p.target, ec).type();
        if (type == fs::file_type::regular) {
            auto old = readRegularFile(p.target);
            if (!old) return p.target + ": cannot read the file it replaces";
            if (*old == change.content) continue;
            p.existed = true;
            p.old = std::move(*old);
        } else if (type != fs::file_type::not_found) {
            return p.target + ": not a regular file, left as it is";
        }
        pending.push_back(std::move(p));
    }
    if (pending.empty()) return std::nullopt;

    std::int64_t number = 1;
    // With steps 3 and 7 in the folder the next is 8; an empty folder starts at 1.
    for (const Entry& e : listEntries(history)) number = std::max(number, e.number + 1);
    const auto forgetKept = [&] {
        for (const Pending& p : pending) {
            if (p.kept.empty()) continue;
            std::remove(p.kept.c_str());
            std::remove((history + "/" + sumName(fs::path(p.kept).filename())).c_str());
        }
    };
    for (Pending& p : pending) {
        const std::string entry = entryName(number, p.change->name, p.existed);
        const std::string kept = history + "/" + entry;
        // For a file that did not exist old is empty, so the mark is an empty file and the dash in
        // its name carries the meaning.
        const bool keptOld = writeFileAtomically(kept, p.old);
        // Noted before the fingerprint is written, so that forgetKept also removes an entry whose
        // fingerprint failed.
        if (keptOld) p.kept = kept;
        if (!keptOld ||
            !writeFileAtomically(history + "/" + sumName(entry), fingerprint(p.change->content))) {
            forgetKept();
            return p.target +
                   ": cannot keep the file in the history (is the disk full?); "
                   "nothing was saved";
        }
    }
    // The history goes to the disk before any target is replaced; otherwise a crash could leave
    // the new contents without the old.
    if (!syncFolder(history)) {
        forgetKept();
        return history + ": cannot write the history to the disk; nothing was saved";
    }

    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (writeFileAtomically(pending[i].target, pending[i].change->content)) continue;
        // Files already written in this step are put back: old contents are rewritten, files the
        // step made are removed.
        for (std::size_t j = 0; j < i; ++j) {
            if (pending[j].existed)
                writeFileAtomically(pending[j].target, pending[j].old);
            else
                std::remove(pending[j].target.c_str());
        }
        forgetKept();
        return pending[i].target + ": cannot write the file; nothing was saved";
    }

    // Of each file changed, only the newest versions stay.
    std::vector<Entry> entries = listEntries(history);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.number > b.number; });
    for (const Pending& p : pending) {
        // Counted per name, newest first: with a cap of 3 and entries 9, 7, 4 and 2 of one file, 2
        // goes.
        int seen = 0;
        for (const Entry& e : entries)
            if (e.name == p.change->name && ++seen > cap_) {
                fs::remove(history + "/" + e.fileName, ec);
                fs::remove(history + "/" + sumName(e.fileName), ec);
            }
    }
    return std::nullopt;
}

std::vector<PluginHistory::Step> PluginHistory::steps() const {
    const std::string history = folder();
    std::map<std::int64_t, Step, std::greater<>> byNumber;
    for (const Entry& e : listEntries(history)) {
        Step& step = byNumber[e.number];
        step.number = e.number;
        step.savedAtMs = std::max(step.savedAtMs, modifiedMs(history + "/" + e.fileName));
        step.files.push_back({e.name, e.existed});
    }
    std::vector<Step> steps;
    for (auto& [number, step] : byNumber) {
        std::sort(step.files.begin(), step.files.end(),
                  [](const KeptFile& a, const KeptFile& b) { return a.name < b.name; });
        steps.push_back(std::move(step));
    }
    return steps;
}

std::optional<std::string> PluginHistory::undo(std::vector<std::string>* setAside) {
    const std::string history = folder();
    std::error_code ec;
    if (!fs::is_directory(history, ec)) return "nothing to undo";
    const FolderLock lock(history);
    if (!lock.held()) return history + ": cannot lock the history folder";
    std::vector<Entry> entries = listEntries(history);
    if (entries.empty()) return "nothing to undo";
    const std::int64_t newest =
        std::max_element(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.number < b.number;
        })->number;
    // Each entry is deleted once its file is back, so after a failure midway the next undo finds
    // the same number and goes on with the files left.
    for (const Entry& e : entries) {
        if (e.number != newest) continue;
        const std::string target = pluginDir_ + "/" + e.name;
        const std::string kept = history + "/" + e.fileName;
        const std::string sum = history + "/" + sumName(e.fileName);
        // A file changed by hand since the save is kept aside, not lost.
        const auto written = readRegularFile(sum);
        // Without a readable fingerprint or current file there is nothing to compare, and nothing
        // is set aside.
        if (const auto now = readRegularFile(target);
            written && now && fingerprint(*now) != *written) {
            const std::string aside = asideName(history, e.name);
            if (!writeFileAtomically(history + "/" + aside, *now))
                return target + ": changed since the save, and cannot be kept aside";
            if (setAside) setAside->push_back(aside);
        }
        if (e.existed) {
            const auto old = readRegularFile(kept);
            if (!old) return kept + ": cannot read the kept version";
            if (!writeFileAtomically(target, *old)) return target + ": cannot put the file back";
        } else {
            const fs::file_type type = fs::symlink_status(target, ec).type();
            // A file already gone counts as removed; a folder or link in its place is left alone.
            if (type != fs::file_type::not_found &&
                (type != fs::file_type::regular || !fs::remove(target, ec)))
                return target + ": cannot remove the file the save made";
        }
        // Done after the target is written, since until then the kept version may be the only copy
        // of the old contents.
        if (!fs::remove(kept, ec)) return kept + ": cannot forget the kept version";
        fs::remove(sum, ec);
    }
    return std::nullopt;
}

bool isInPluginFolder(const std::string& path) {
    // Only the last folder counts, in either ASCII case: "PLUGIN/a.bmp" is inside,
    // "Plugin/x/a.bmp" and a bare "a.bmp" are not.
    const fs::path folder = fs::path(path).parent_path();
    return !folder.empty() && lowerAscii(folder.filename().string()) == "plugin";
}

// A file outside a plugin folder is written directly and leaves no step to undo.
std::optional<std::string> savePluginFile(const std::string& path, std::string_view content) {
    const fs::path file(path);
    if (isInPluginFolder(path))
        return PluginHistory(file.parent_path().string()).save(file.filename().string(), content);
    if (!writeFileAtomically(path, content)) return path + ": cannot write the file";
    return std::nullopt;
}
