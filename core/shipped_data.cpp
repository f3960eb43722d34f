/*
 * Copies a tree of shipped files into a run directory and keeps it current without overwriting
 * what the user has changed. First and later starts both go through refresh, which compares three
 * hashes per file: the shipped one, the one on disk and the one in the record. A first start runs
 * it on a new folder beside the run directory, then renames that folder into place. Errors travel
 * up as message strings, an empty string meaning success. The process id in temporary names keeps
 * programs running at once from writing to the same temporary file.
 */
#include "core/shipped_data.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {
using Record = std::map<std::string, std::string>;  // relative path -> hash

// FNV-1a over the file's bytes, as 16 hexadecimal digits; enough to tell
// whether a file is still the one copied, and stable across versions.
std::optional<std::string> contentHash(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::uint64_t hash = 14695981039346656037ull;
    char buffer[65536];
    // The last read is usually short and sets the fail state, so gcount decides whether bytes
    // remain. A file of 70000 bytes gives 65536, then 4464, then 0, which ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            hash ^= static_cast<unsigned char>(buffer[i]);
            hash *= 1099511628211ull;
        }
    }
    if (in.bad()) return std::nullopt;
    std::ostringstream text;
    text << std::hex << std::setw(16) << std::setfill('0') << hash;
    return text.str();
}

Record readRecord(const fs::path& file) {
    Record record;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        // The split is at the first tab, which a hash cannot contain, so a path may hold tabs
        // itself. A missing record file yields an empty record.
        if (tab != std::string::npos) record[line.substr(tab + 1)] = line.substr(0, tab);
    }
    return record;
}

std::string failure(const std::string& what, const fs::path& path, const std::error_code& ec) {
    return what + " " + path.string() + "：" + ec.message();
}

// Writes through a temporary file and a rename, so that a file is either the
// old one or the new one whole.
std::string replaceFile(const fs::path& target, const fs::path& source) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return failure("无法建立文件夹", target.parent_path(), ec);
    // The temporary lies in the target's own folder, since a rename cannot cross file systems.
    const fs::path temporary = target.string() + ".new-" + std::to_string(getpid());
    fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return failure("无法复制文件到", target, ec);
    }
    return "";
}

std::string writeRecord(const fs::path& runDir, const Record& record) {
    const fs::path target = runDir / kShippedRecord;
    const fs::path temporary = target.string() + ".new-" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const auto& [path, hash] : record) out << hash << '\t' << path << '\n';
        // Closing flushes the buffer, so a full disk shows in the stream state before the rename
        // puts the record in place.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return failure("无法写入", temporary, std::make_error_code(std::errc::io_error));
        }
    }
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return failure("无法写入", target, ec);
    }
    return "";
}

// Removes what earlier first starts left behind when they were killed midway:
// partial folders whose process is gone.
void removeAbandonedPartials(const fs::path& runDir) {
    const std::string prefix = runDir.filename().string() + ".partial-";
    std::error_code ec;
    for (fs::directory_iterator it(runDir.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        // At most nine digits keep the number below 1000000000, which fits a 32-bit pid_t and
        // cannot make stol throw.
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
            digits.size() > 9)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(digits));
        // Signal 0 delivers nothing and only tests for the process. ESRCH means it is gone; EPERM,
        // for a process of another user, keeps the folder.
        if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // still making it
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

// Brings the files of an existing run directory up to the shipped ones.
std::string refresh(const fs::path& shipped, const fs::path& runDir) {
    const Record before = readRecord(runDir / kShippedRecord);
    Record after = before;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(shipped, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string relative = fs::relative(it->path(), shipped, ec).generic_string();
        if (ec) break;
        const auto shippedHash = contentHash(it->path());
        if (!shippedHash)
            return failure("无法读取", it->path(), std::make_error_code(std::errc::io_error));
        const fs::path target = runDir / relative;
        const auto recorded = before.find(relative);
        std::optional<std::string> current;
        if (fs::exists(target, ec)) current = contentHash(target);
        if (current == shippedHash) {
            after[relative] = *shippedHash;
            continue;
        }
        // Say the record has A and the program ships B. A file on disk with A is replaced and
        // recorded as B; one with C was edited, so it stays and the record keeps A; one that
        // already has B took the branch above.
        const bool asCopied = current && recorded != before.end() && *current == recorded->second;
        if (current && !asCopied) continue;  // the user's own version stays
        // An error here leaves the record unwritten. Files already replaced match the shipped hash
        // on the next start and are recorded then.
        if (auto error = replaceFile(target, it->path()); !error.empty()) return error;
        after[relative] = *shippedHash;
    }
    if (ec) return failure("无法读取程序数据", shipped, ec);
    return after == before ? "" : writeRecord(runDir, after);
}
}  // namespace

std::string installShippedData(const std::string& shippedDir, const std::string& runDirText) {
    if (runDirText.empty()) return "无法建立运行目录：不知道用户的主目录（HOME 未设置）";
    const fs::path shipped(shippedDir);
    const fs::path runDir(runDirText);
    std::error_code ec;
    if (fs::is_directory(runDir, ec)) return refresh(shipped, runDir);
    if (fs::exists(runDir, ec))
        return failure("无法建立运行目录", runDir,
                       std::make_error_code(std::errc::not_a_directory));

    // First start: everything goes into a folder beside the run directory,
    // which becomes the run directory only when it is complete.
    fs::create_directories(runDir.parent_path(), ec);
    if (ec) return failure("无法建立运行目录", runDir, ec);
    removeAbandonedPartials(runDir);
    const fs::path partial = runDir.string() + ".partial-" + std::to_string(getpid());
    std::error_code ignored;
    // A folder with this process's own id can remain from an earlier process that had the same
    // number; the clean-up above spares it because that id is alive.
    fs::remove_all(partial, ignored);
    auto abandon = [&](std::string message) {
        fs::remove_all(partial, ignored);
        return message;
    };
    fs::create_directory(partial, ec);
    if (ec) return abandon(failure("无法建立运行目录", runDir, ec));
    if (auto error = refresh(shipped, partial); !error.empty())
        return abandon("无法建立运行目录 " + runDir.string() + "：" + error);
    // Renaming onto a folder that already holds files fails, which is how a first start running at
    // the same time is noticed.
    fs::rename(partial, runDir, ec);
    if (ec) {
        // Another start of the program made it meanwhile: use that one.
        if (fs::is_directory(runDir, ignored)) return abandon(refresh(shipped, runDir));
        return abandon(failure("无法建立运行目录", runDir, ec));
    }
    return "";
}
