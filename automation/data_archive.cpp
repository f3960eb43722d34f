/*
 * Packs the Plugin folder's data files, and on request the screen library's shots, into a zip, and
 * unpacks such a zip into another run folder. Both directions share plainName, so an export takes
 * only Plugin names that an import accepts. An import first reads and checks every entry into
 * memory, then writes the shots, then hands the Plugin files to the history in one call. That
 * order matters: new shots can simply be deleted again if a later step fails, while Plugin files
 * may replace existing ones.
 */
#include "automation/data_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "automation/screen_library.h"
#include "core/file_io.h"
#include "core/plugin_history.h"
#include "core/zip_writer.h"
#include "vision/bmp.h"
#include "vision/dictionary.h"
#include "vision/path_case.h"

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kFolder = "Plugin";
constexpr std::string_view kLayoutFile = "layout.json";

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

enum class Kind { Picture, Dictionary, Layout, None };

Kind kindOf(std::string_view name) {
    const std::string l = lower(name);
    if (l == kLayoutFile) return Kind::Layout;
    // The length test demands a name before the extension: "a.bmp" is a picture, ".bmp" alone is
    // not.
    if (l.size() > 4 && l.ends_with(".bmp")) return Kind::Picture;
    if (l.size() > 4 && l.ends_with(".txt")) return Kind::Dictionary;
    return Kind::None;
}

// The Plugin folder of runDir as it is spelled on disk (any letter case).
fs::path pluginFolder(const std::string& runDir) {
    return resolvePathIgnoringCase(runDir + "/" + std::string(kFolder));
}

std::optional<std::string> readFile(const fs::path& path, std::uint64_t limit) {
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link is turned down even when it points
    // to a regular file. A failed file_size returns the largest value and so falls out with the
    // files over the limit.
    if (!fs::is_regular_file(fs::symlink_status(path, ec)) || fs::file_size(path, ec) > limit)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    // A file that could not be opened has failed without reaching its end and gives nullopt. An
    // empty file sets the failure on out, not on in, and gives an empty string.
    if (!in && !in.eof()) return std::nullopt;
    return out.str();
}

// Why the bytes of a file named `name` are not what its kind holds; empty
// when they are.
std::string contentFault(Kind kind, const std::string& bytes) {
    switch (kind) {
        case Kind::Picture: {
            const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
            return decodeBmp({data, bytes.size()}) ? "" : "不是可读的 BMP 图片";
        }
        case Kind::Dictionary: {
            // A dictionary some of whose lines are not entries is still one;
            // a file with no entry and lines that are none is not.
            const Dictionary d = Dictionary::parse(bytes);
            return isValidUtf8(bytes) && (!d.glyphs.empty() || d.skippedLines == 0)
                       ? ""
                       : "不是可读的字库";
        }
        case Kind::Layout:
            return nlohmann::json::accept(bytes) ? "" : "不是可读的 JSON";
        case Kind::None:
            break;
    }
    return "不是辅助的数据文件";
}

std::string libraryPrefix() { return std::string(kScreenLibraryFolder) + "/"; }

// The name inside 画面库/ of an archive entry that is a shot of the screen
// library; empty for an entry outside that folder, and with fault set for
// one inside it that cannot be a shot.
std::string shotName(const std::string& entry, std::string& fault) {
    // Callers must look at fault as well as the result: empty with no fault means the entry
    // belongs elsewhere and goes on to plainName, empty with a fault means it is refused.
    const std::string prefix = libraryPrefix();
    if (!entry.starts_with(prefix)) return {};
    const std::string name = entry.substr(prefix.size());
    // The empty test has to come first, since front() on an empty string is undefined. The slash
    // test keeps out subfolders.
    if (name.empty() || name.find('/') != std::string::npos || name.front() == '.' ||
        ScreenLibrary::screenOfFile(name).empty()) {
        fault = "不是画面库里一张以画面命名的 BMP 图片";
        return {};
    }
    return name;
}

// The name inside Plugin/ of an archive entry, or why it cannot be one.
std::string plainName(const std::string& entry, std::string& fault) {
    const std::string prefix = std::string(kFolder) + "/";
    if (entry.empty() || entry.front() == '/' || entry.find('\\') != std::string::npos ||
        entry.find('\0') != std::string::npos) {
        fault = "名字不合规";
        return {};
    }
    // The folder's letter case does not matter: "plugin/a.bmp" passes and yields "a.bmp". An entry
    // shorter than the prefix compares unequal, so the substr below starts within the string.
    if (lower(entry.substr(0, prefix.size())) != lower(prefix)) {
        fault = "不在 Plugin/ 或画面库/ 文件夹里";
        return {};
    }
    const std::string name = entry.substr(prefix.size());
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == ".." ||
        name.front() == '.') {
        fault = "不是 Plugin/ 里的一个文件";
        return {};
    }
    if (PluginHistory::isHistoryName(name)) {
        fault = "是历史文件夹";
        return {};
    }
    if (kindOf(name) == Kind::None) {
        fault = "不是图片（.bmp）、字库（.txt）或布局（layout.json）";
        return {};
    }
    return name;
}

// Names in the archive are UTF-8 whatever the process's locale: the
// conversions libarchive makes run under a UTF-8 locale of this thread alone
// while an archive is read or written.
class Utf8Names {
public:
    Utf8Names() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
        // newlocale returns null when the system lacks this locale; the thread then keeps its own,
        // and the destructor has nothing to undo.
        if (utf8_ != nullptr) previous_ = uselocale(utf8_);
    }
    ~Utf8Names() {
        if (utf8_ == nullptr) return;
        // The thread must leave the locale before it is freed, as freeing one still in use is
        // undefined.
        uselocale(previous_);
        freelocale(utf8_);
    }
    // A copy would restore and free the same locale a second time.
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t utf8_;
    locale_t previous_ = nullptr;
};

class ZipReader {
public:
    explicit ZipReader(const std::string& path) : archive_(archive_read_new()) {
        // The seekable reader starts from the central directory at the end:
        // an archive cut short is refused before any entry is read.
        archive_read_support_format_zip_seekable(archive_);
        ok_ = archive_read_open_filename(archive_, path.c_str(), 64 * 1024) == ARCHIVE_OK;
    }
    // Also runs after a failed open; archive_read_free closes the archive as well as releasing it.
    ~ZipReader() { archive_read_free(archive_); }
    bool ok() const { return ok_; }
    archive* get() { return archive_; }

private:
    archive* archive_;
    bool ok_ = false;
};
}  // namespace

DataArchiveResult exportUserData(const std::string& runDir, const std::string& target,
                                 bool withScreenLibrary) {
    const Utf8Names names;
    DataArchiveResult result;
    const fs::path folder = pluginFolder(runDir);
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code ec;
    // With the error code given, a missing folder yields no entries instead of throwing, and the
    // export then ends at the empty check below.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        std::string fault;
        if (plainName(std::string(kFolder) + "/" + name, fault).empty()) continue;
        const auto bytes = readFile(entry.path(), DataArchiveLimits{}.maxEntryBytes);
        // A file that is too large or unreadable is left out without failing the export;
        // result.entries shows what did go in.
        if (!bytes) continue;
        files.emplace_back(std::string(kFolder) + "/" + name, *bytes);
    }
    // Directory order is unspecified, so sorting gives the Plugin files a stable order. The shots
    // are appended afterwards and keep the order of the library's list.
    std::sort(files.begin(), files.end());
    if (withScreenLibrary) {
        for (const LibraryShot& shot : ScreenLibrary::ofRunDir(runDir).list()) {
            const auto bytes = readFile(fs::u8path(shot.path), DataArchiveLimits{}.maxEntryBytes);
            if (bytes) files.emplace_back(libraryPrefix() + shot.file, *bytes);
        }
    }
    if (files.empty()) {
        result.error = withScreenLibrary ? "Plugin 文件夹和画面库里都没有可导出的文件。"
                                         : "Plugin 文件夹里没有可导出的图片、字库或布局。";
        return result;
    }
    // Lies beside the target, so the rename stays within one file system. The process id keeps two
    // running programs from writing the same temporary file.
    const std::string temporary = target + ".part-" + std::to_string(::getpid());
    {
        ZipWriter zip(temporary);
        for (const auto& [name, bytes] : files) zip.add(name, bytes);
        if (!zip.close()) {
            fs::remove(temporary, ec);
            result.error = "无法写入 " + target + "（磁盘已满或没有写入权限？）";
            return result;
        }
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        result.error = "无法写入 " + target;
        return result;
    }
    // Filled only after the rename, so a failed export lists no entries.
    for (const auto& file : files) result.entries.push_back(file.first);
    result.ok = true;
    return result;
}

DataArchiveResult importUserData(const std::string& runDir, const std::string& archivePath,
                                 const DataArchiveLimits& limits) {
    const Utf8Names names;
    DataArchiveResult result;
    const auto refuse = [&](const std::string& why) {
        // Starts from a blank result, so entries and replaced names gathered before the failure do
        // not show in a refused import.
        result = DataArchiveResult{};
        result.error = "没有导入任何文件：" + why;
        return result;
    };
    ZipReader zip(archivePath);
    if (!zip.ok()) return refuse("打不开 " + archivePath + "，或它不是 zip 压缩包。");

    std::vector<PluginHistory::Change> changes;
    std::vector<std::pair<std::string, std::string>> shots;  // file name, bytes
    std::set<std::string> seen;
    std::uint64_t total = 0;
    archive_entry* entry = nullptr;
    while (true) {
        const int status = archive_read_next_header(zip.get(), &entry);
        if (status == ARCHIVE_EOF) break;
        // A warning still leaves a usable header, so the entry goes on to the checks below; any
        // other status ends the import.
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return refuse("压缩包已损坏或不完整（" +
                          std::string(archive_error_string(zip.get())
                                          ? archive_error_string(zip.get())
                                          : "读取失败") +
                          "）。");
        const char* utf8 = archive_entry_pathname_utf8(entry);
        const char* raw = archive_entry_pathname(entry);
        // The UTF-8 form can be null when the name does not convert; the raw bytes then stand in.
        // With neither, the name is empty and plainName refuses it.
        const std::string name = utf8 ? utf8 : raw ? raw : "";
        if (archive_entry_filetype(entry) == AE_IFDIR) {
            // Only the Plugin folder itself may be listed.
            if (lower(name) == lower(std::string(kFolder) + "/")) continue;
            return refuse("“" + name + "”是文件夹，压缩包里只能有 Plugin/ 里的文件。");
        }
        // A hard link is recorded apart from the file type, so it needs its own test.
        if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) != nullptr)
            return refuse("“" + name + "”是链接或特殊文件。");
        std::string fault;
        const std::string shot = shotName(name, fault);
        if (!fault.empty()) return refuse("“" + name + "”" + fault + "。");
        const std::string plain = shot.empty() ? plainName(name, fault) : std::string();
        if (shot.empty() && plain.empty()) return refuse("“" + name + "”" + fault + "。");
        // Plugin names are compared without letter case: "Plugin/A.bmp" and "plugin/a.BMP" both
        // become "plugin/a.bmp", and the second is refused. Shot names keep their case. The
        // differing prefixes let the same file name occur once in each folder.
        const std::string key = shot.empty() ? "plugin/" + lower(plain) : libraryPrefix() + shot;
        if (!seen.insert(key).second) return refuse("“" + name + "”出现了两次。");
        // Tested after the insert, so with the default of 2000 it is the 2001st entry that is
        // refused.
        if (seen.size() > limits.maxEntries)
            return refuse("文件太多（最多 " + std::to_string(limits.maxEntries) + " 个）。");
        // Turns down an openly oversized entry before any of it is unpacked.
        if (archive_entry_size_is_set(entry) &&
            static_cast<std::uint64_t>(archive_entry_size(entry)) > limits.maxEntryBytes)
            return refuse("“" + name + "”太大。");
        std::string bytes;
        char buffer[64 * 1024];
        la_ssize_t n;
        while ((n = archive_read_data(zip.get(), buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
            total += static_cast<std::uint64_t>(n);
            // Counted as it is unpacked: a declared size can lie.
            if (bytes.size() > limits.maxEntryBytes) return refuse("“" + name + "”太大。");
            // The total runs across all entries. With the defaults, eight entries of 16 MiB just
            // reach 128 MiB and pass; one more byte is refused.
            if (total > limits.maxTotalBytes) return refuse("压缩包解开后太大。");
        }
        // Zero ends the entry normally; a negative count is a read error, and the bytes gathered
        // so far are dropped.
        if (n < 0) return refuse("“" + name + "”读不出来，压缩包已损坏或不完整。");
        const std::string contentProblem =
            contentFault(shot.empty() ? kindOf(plain) : Kind::Picture, bytes);
        if (!contentProblem.empty()) return refuse("“" + name + "”" + contentProblem + "。");
        result.entries.push_back(name);
        if (shot.empty())
            changes.push_back({plain, std::move(bytes)});
        else
            shots.push_back({shot, std::move(bytes)});
    }
    if (changes.empty() && shots.empty()) return refuse("压缩包里没有辅助的数据文件。");

    // The shots first, each under a name no shot has: they replace nothing,
    // and are taken back if the Plugin files cannot be written.
    std::vector<fs::path> shotsWritten;
    const auto takeBackShots = [&] {
        std::error_code ignored;
        // Only files written by this import are in the list, so shots that were there before stay.
        // A failed removal is ignored, as the import is already being refused.
        for (const fs::path& path : shotsWritten) fs::remove(path, ignored);
    };
    std::vector<std::string> shotsAdded;
    if (!shots.empty()) {
        const fs::path library = fs::u8path(ScreenLibrary::ofRunDir(runDir).folder());
        std::error_code ec;
        fs::create_directories(library, ec);
        if (ec) return refuse("无法建立 " + library.string() + "。");
        for (const auto& [file, bytes] : shots) {
            fs::path path = library / fs::u8path(file);
            bool same = false;
            // Looks for a free name. If "a.bmp" holds other bytes, n = 1 tries "a-导入.bmp" and n =
            // 2 tries "a-导入2.bmp". Meeting the same bytes under any tried name ends the search, so
            // importing an archive again does not pile up copies.
            for (int n = 1; fs::exists(path, ec); ++n) {
                const auto old = readFile(path, limits.maxEntryBytes);
                // An existing file that cannot be read, or is over the limit, counts as different
                // and is kept.
                if (old && *old == bytes) {
                    same = true;
                    break;
                }
                // Cut from the archive's name, not from the last name tried, so the suffixes do
                // not add up.
                const std::string stem = file.substr(0, file.size() - 4);
                path = library /
                       fs::u8path(stem + "-导入" + (n > 1 ? std::to_string(n) : "") + ".bmp");
            }
            if (same) continue;
            if (!writeFileAtomically(path.string(), bytes)) {
                takeBackShots();
                return refuse("无法写入 " + path.string() + "（磁盘已满或没有写入权限？）。");
            }
            shotsWritten.push_back(path);
            shotsAdded.push_back(path.filename().string());
        }
    }
    // An archive with shots alone ends here, without creating the Plugin folder or adding a
    // history step.
    if (changes.empty()) {
        result.shotsAdded = std::move(shotsAdded);
        result.ok = true;
        return result;
    }

    // Written as the folder spells its files: an archive's 关闭.BMP
    // replaces the folder's 关闭.bmp instead of standing beside it.
    fs::path folder = pluginFolder(runDir);
    std::error_code ec;
    // When no spelling of the folder exists on disk, it is created under the plain name "Plugin".
    if (!fs::is_directory(folder, ec)) {
        folder = fs::path(runDir) / std::string(kFolder);
        fs::create_directories(folder, ec);
        if (ec) {
            takeBackShots();
            return refuse("无法建立 " + folder.string() + "。");
        }
    }
    for (auto& change : changes) {
        const fs::path existing = resolvePathIgnoringCase((folder / change.name).string());
        // Must happen before history.save, which gets its file names from changes.
        if (fs::exists(existing, ec)) change.name = existing.filename().string();
        if (!fs::exists(existing, ec)) continue;
        const auto old = readFile(existing, limits.maxEntryBytes);
        // Files with identical bytes are not reported as replaced, and new files were skipped
        // above. An old file that cannot be read counts as replaced.
        if (!old || *old != change.content) result.replaced.push_back(change.name);
    }
    PluginHistory history(folder.string());
    // A returned value is the failure message. The shots are already on disk by now, so they have
    // to be removed before refusing.
    if (const auto failed = history.save(changes)) {
        takeBackShots();
        return refuse(*failed);
    }
    result.shotsAdded = std::move(shotsAdded);
    result.ok = true;
    return result;
}
