#include "settings/settings_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "core/text_codec.h"

// The file is handled as raw bytes, line by line: a line that no write touches
// is copied unchanged, whatever its encoding or line end. Only the names asked
// for are encoded (GB18030) to compare them with the bytes of the file, and
// only the value returned is decoded.

namespace {

// One writer at a time inside the process, so that read-modify-write cycles
// of different threads do not lose each other's items.
std::mutex writeMutex;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

struct Line {
    size_t begin = 0;  // first byte of the line
    size_t end = 0;    // one past the content, where the line end starts
    size_t next = 0;   // one past the line end
};

// Lines end at CRLF, LF or a lone CR; the last line may have no line end.
std::vector<Line> splitLines(std::string_view bytes) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < bytes.size()) {
        Line line;
        line.begin = pos;
        size_t i = pos;
        while (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r') ++i;
        line.end = i;
        if (i < bytes.size()) {
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                i += 2;
            else
                i += 1;
        }
        line.next = i;
        lines.push_back(line);
        pos = i;
    }
    return lines;
}

enum class Kind { Other, Section, Item };

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;   // section name or key, trimmed
    std::string_view value;  // item value, trimmed, quotes not yet removed
    size_t valueStart = 0;   // offset of the byte after '=' within the line
};

// A UTF-8 byte order mark at the start of the file belongs to the first line's
// bytes; it is skipped here, for parsing only.
Parsed parseLine(std::string_view content, bool firstLine) {
    Parsed parsed;
    size_t skipped = 0;
    if (firstLine && content.substr(0, kBom.size()) == kBom) skipped = kBom.size();
    std::string_view text = trim(content.substr(skipped));
    if (text.empty() || text.front() == ';') return parsed;
    if (text.front() == '[') {
        // The last ']' closes the name: ']' may be the second byte of a GBK
        // character inside it.
        size_t close = text.rfind(']');
        if (close != std::string_view::npos && close > 0) {
            parsed.kind = Kind::Section;
            parsed.name = trim(text.substr(1, close - 1));
            return parsed;
        }
    }
    // '=' is never part of a multi-byte GBK character, so the first one splits.
    size_t eq = content.find('=', skipped);
    if (eq == std::string_view::npos) return parsed;
    parsed.kind = Kind::Item;
    parsed.name = trim(content.substr(skipped, eq - skipped));
    parsed.value = trim(content.substr(eq + 1));
    parsed.valueStart = eq + 1;
    return parsed;
}

// Where an item is, or where it would go.
struct Location {
    std::optional<size_t> section;  // line of the first matching section header
    size_t lastItem = 0;            // line of the section's last item (or the header)
    std::optional<size_t> item;     // line of the first matching key in that section
    Parsed parsed;                  // the parse of that item line
};

Location locate(std::string_view bytes, const std::vector<Line>& lines, std::string_view section,
                std::string_view key) {
    Location loc;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view content = bytes.substr(lines[i].begin, lines[i].end - lines[i].begin);
        Parsed p = parseLine(content, i == 0);
        if (!loc.section) {
            if (p.kind == Kind::Section && p.name == section) {
                loc.section = i;
                loc.lastItem = i;
            }
            continue;
        }
        if (p.kind == Kind::Section) break;  // the end of the first matching section
        if (p.kind != Kind::Item) continue;
        loc.lastItem = i;
        if (!loc.item && p.name == key) {
            loc.item = i;
            loc.parsed = p;
        }
    }
    return loc;
}

std::string_view unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string decode(std::string_view bytes) {
    if (auto utf8 = gbkToUtf8(bytes)) return *utf8;
    return toUtf8Lossy(bytes, "GB18030");
}

enum class ReadStatus { Ok, Missing, Failed };

// Reads a regular file whole. Opened without blocking, so that a FIFO or a
// device in place of the file cannot hang the caller.
ReadStatus readFile(const std::string& path, std::string& out) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadStatus::Failed;
    }
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        ::close(fd);
        out.clear();
        return ReadStatus::Failed;
    }
    ::close(fd);
    return ReadStatus::Ok;
}

bool hasLineBreak(std::string_view s) {
    return s.find('\n') != std::string_view::npos || s.find('\r') != std::string_view::npos;
}

// An item that can be stored so that it reads back as the same item: no line
// breaks anywhere (they would start lines of their own, such as a forged
// section), no ']' in a section name, no '=' in a key, and a key that does
// not read as a comment or a section header.
bool storable(std::string_view section, std::string_view key, std::string_view value) {
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
    if (section.find(']') != std::string_view::npos) return false;
    std::string_view k = trim(key);
    if (k.find('=') != std::string_view::npos) return false;
    if (!k.empty() && (k.front() == ';' || k.front() == '[')) return false;
    return true;
}

// The line end that new lines get: the first one of the file, CRLF for a new file.
std::string_view lineEndOf(std::string_view bytes, const std::vector<Line>& lines) {
    for (const Line& l : lines)
        if (l.next > l.end) return bytes.substr(l.end, l.next - l.end);
    return "\r\n";
}

// Applies one item to the file's bytes. Returns false when the item cannot be
// stored; the bytes are then unchanged.
bool applyItem(std::string& bytes, const SettingsFile::Item& item) {
    if (!storable(item.section, item.key, item.value)) return false;
    auto section = utf8ToGbk(trim(item.section));
    auto key = utf8ToGbk(trim(item.key));
    auto value = utf8ToGbk(item.value);
    if (!section || !key || !value) return false;

    std::vector<Line> lines = splitLines(bytes);
    Location loc = locate(bytes, lines, *section, *key);
    const std::string eol(lineEndOf(bytes, lines));

    if (loc.item) {
        // Keep the key as written, up to and including '=', and the line end.
        const Line& l = lines[*loc.item];
        bytes.replace(l.begin + loc.parsed.valueStart, l.end - l.begin - loc.parsed.valueStart,
                      *value);
        return true;
    }

    std::string itemLine = *key + "=" + *value + eol;
    if (loc.section) {
        const Line& l = lines[loc.lastItem];
        std::string insert;
        if (l.next == l.end) insert = eol;  // the line ends the file without a line end
        insert += itemLine;
        bytes.insert(l.next, insert);
        return true;
    }

    std::string append;
    if (!lines.empty()) {
        const Line& last = lines.back();
        std::string_view content(bytes.data() + last.begin, last.end - last.begin);
        bool onlyBom = lines.size() == 1 && content == kBom;
        if (last.next == last.end && !onlyBom) append = eol;
    }
    append += "[" + *section + "]" + eol + itemLine;
    bytes += append;
    return true;
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Creates a new temporary file beside the target. A new Config.ini gets the
// usual mode of a new file (0666 less the umask, applied by open itself).
int createTemporary(const std::string& target, std::string& name) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + ".tmp-" + std::to_string(::getpid()) + "-" +
               std::to_string(counter.fetch_add(1));
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Removes the temporary files that writers killed in the middle of a write
// left beside the target; those of living processes stay.
void removeStaleTemporaries(const std::string& target) {
    const std::string dirPath = directoryOf(target);
    const std::string prefix = target.substr(target.rfind('/') + 1) + ".tmp-";
    DIR* dir = ::opendir(dirPath.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        std::string_view rest = name.substr(prefix.size());
        size_t dash = rest.find('-');
        if (dash == std::string_view::npos || dash == 0) continue;
        pid_t pid = 0;
        bool digits = true;
        for (char c : rest.substr(0, dash)) {
            if (c < '0' || c > '9' || pid > 100000000) {
                digits = false;
                break;
            }
            pid = pid * 10 + (c - '0');
        }
        if (!digits || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Writes the new content to a temporary file beside the target, makes it
// durable, and renames it over the target, so that the target always holds
// either its old or its new content, whenever the process dies.
bool replaceFile(const std::string& target, std::string_view content,
                 std::optional<mode_t> keepMode) {
    std::string tmp;
    int fd = createTemporary(target, tmp);
    if (fd < 0) return false;
    bool ok =
        (!keepMode || ::fchmod(fd, *keepMode) == 0) && writeAll(fd, content) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    int dir = ::open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// The file a write replaces: the target of a symbolic link, so that the link
// stays a link.
std::string resolveTarget(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) return resolved;
    return path;
}

}  // namespace

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {}

std::string SettingsFile::readSetting(std::string_view section, std::string_view key,
                                      std::string_view fallback) const {
    auto sectionBytes = utf8ToGbk(trim(section));
    auto keyBytes = utf8ToGbk(trim(key));
    if (!sectionBytes || !keyBytes) return std::string(fallback);
    std::string bytes;
    if (readFile(path_, bytes) != ReadStatus::Ok) return std::string(fallback);
    std::vector<Line> lines = splitLines(bytes);
    Location loc = locate(bytes, lines, *sectionBytes, *keyBytes);
    if (!loc.item) return std::string(fallback);
    return decode(unquote(loc.parsed.value));
}

void SettingsFile::writeSetting(std::string_view section, std::string_view key,
                                std::string_view value) {
    writeSettings({Item{std::string(section), std::string(key), std::string(value)}});
}

void SettingsFile::writeSettings(const std::vector<Item>& items) {
    std::lock_guard lock(writeMutex);
    const std::string target = resolveTarget(path_);
    std::string bytes;
    ReadStatus status = readFile(target, bytes);
    if (status == ReadStatus::Failed) return;  // leave whatever is there as it is

    std::optional<mode_t> keepMode;
    if (status == ReadStatus::Ok) {
        struct stat st {};
        if (::stat(target.c_str(), &st) != 0) return;
        if (::access(target.c_str(), W_OK) != 0) return;  // a write-protected file stays so
        keepMode = st.st_mode & 07777;
    }

    const std::string before = bytes;
    for (const Item& item : items) applyItem(bytes, item);
    if (status == ReadStatus::Ok && bytes == before) return;
    if (status == ReadStatus::Missing && bytes.empty()) return;
    removeStaleTemporaries(target);
    replaceFile(target, bytes, keepMode);
}
