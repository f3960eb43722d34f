/*
 * Gathers a run directory's journals, pictures and settings in memory and packs them into one zip
 * archive. writeReport reads the chosen days' journals first, because their lines name the
 * pictures to add, then Config.ini and the extra files, and creates the archive only when there is
 * something to put in it. Files that cannot be read are skipped, while a failure to write the
 * archive ends the report with an error. journalDays finds the days by the same file name pattern
 * from which writeReport builds its paths.
 */
#include "core/report_archive.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/journal_line.h"
#include "core/text_codec.h"
#include "core/zip_writer.h"

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kPrefix = "journal-";
constexpr std::string_view kSuffix = ".log";
constexpr std::string_view kAddressKey = "通知网址";
constexpr std::string_view kHidden = "（已隐去）";
// Pictures larger than this are not meant to be in a report.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

std::optional<std::string> readFile(const fs::path& path) {
    // When the size cannot be read, file_size returns the largest uintmax_t, which is over the
    // limit, so that failure also gives nullopt. An empty file gives an empty string instead.
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kMaxFileBytes)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void replaceAll(std::string& text, const std::string& what, std::string_view by) {
    // find matches an empty text at every position, so without this return the loop would not end.
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again.
    if (what.empty()) return;
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + by.size()))
        text.replace(at, what.size(), by);
}

std::string trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

std::vector<std::string> journalDays(const std::string& runDir) {
    std::vector<std::string> days;
    std::error_code ec;
    // With the error code, a missing logs folder gives an empty range and so an empty list.
    for (const auto& entry : fs::directory_iterator(fs::path(runDir) / "logs", ec)) {
        const std::string name = entry.path().filename().string();
        // The length leaves exactly ten characters for the day: 8 + 10 + 4 = 22, as in
        // "journal-2024-05-01.log". They are not checked to be digits.
        if (name.size() == kPrefix.size() + 10 + kSuffix.size() && name.starts_with(kPrefix) &&
            name.ends_with(kSuffix))
            days.push_back(name.substr(kPrefix.size(), 10));
    }
    // Sorting through reverse iterators puts the largest first, and for YYYY-MM-DD the order of
    // the text is the order of time.
    std::sort(days.rbegin(), days.rend());
    return days;
}

std::string withoutNotificationAddress(const std::string& iniBytes) {
    // The file's encoding is not known here, so each key is compared with the UTF-8 and the GBK
    // bytes of the name.
    const std::string gbkKey = utf8ToGbk(kAddressKey).value_or(std::string(kAddressKey));
    std::string out;
    std::size_t start = 0;
    while (start < iniBytes.size()) {
        std::size_t end = iniBytes.find('\n', start);
        // The line keeps its newline, so a dropped line leaves no blank one and kept lines stay
        // byte for byte. For "a=1\nb=2" the pieces are 0 to 4 and 4 to 7.
        const std::size_t next = end == std::string::npos ? iniBytes.size() : end + 1;
        const std::string_view line(iniBytes.data() + start, next - start);
        const std::size_t equals = line.find('=');
        const std::string key =
            equals == std::string_view::npos ? "" : trimmed(line.substr(0, equals));
        if (key != kAddressKey && key != gbkKey) out.append(line);
        start = next;
    }
    return out;
}

ReportResult writeReport(const ReportRequest& request) {
    ReportResult result;
    const fs::path runDir(request.runDir);
    const fs::path logs = runDir / "logs";
    // The temporary file lies beside the target, so the rename stays within one folder, and the
    // process id keeps two processes from sharing a name.
    const std::string temporary = request.target + ".part-" + std::to_string(::getpid());
    std::vector<std::pair<std::string, std::string>> entries;

    // The chosen days' journals and the pictures they name, each once.
    std::set<std::string> pictures;
    std::vector<std::string> days = request.days;
    // unique removes only neighbouring duplicates, so the days must be sorted first. The journals
    // therefore enter the archive oldest first.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    for (const std::string& day : days) {
        const std::string name = std::string(kPrefix) + day + std::string(kSuffix);
        auto text = readFile(logs / name);
        if (!text) continue;
        std::istringstream lines(*text);
        for (std::string line; std::getline(lines, line);) {
            const auto parsed = JournalLine::parse(line);
            // Only a plain file name beside the journal: a line cannot send
            // the report elsewhere.
            if (parsed && !parsed->picture.empty() &&
                parsed->picture.find('/') == std::string::npos && parsed->picture != ".." &&
                parsed->picture != ".")
                pictures.insert(parsed->picture);
        }
        // Done after the lines are parsed, so the picture names collected above are those written
        // in the journal.
        replaceAll(*text, request.secret, kHidden);
        entries.emplace_back("logs/" + name, std::move(*text));
    }
    for (const std::string& picture : pictures) {
        if (auto bytes = readFile(logs / picture))
            entries.emplace_back("logs/" + picture, std::move(*bytes));
    }
    if (auto ini = readFile(runDir / "Config.ini")) {
        std::string text = withoutNotificationAddress(*ini);
        replaceAll(text, request.secret, kHidden);
        // Config.ini may hold the secret in GBK bytes. A plain ASCII secret is the same in both
        // encodings and needs no second pass.
        if (const auto gbk = utf8ToGbk(request.secret); gbk && *gbk != request.secret)
            replaceAll(text, *gbk, kHidden);
        entries.emplace_back("Config.ini", std::move(text));
    }
    for (const std::string& relative : request.extraFiles) {
        if (auto bytes = readFile(runDir / relative)) {
            replaceAll(*bytes, request.secret, kHidden);
            entries.emplace_back(relative, std::move(*bytes));
        }
    }
    if (entries.empty()) {
        result.error = "所选的日子没有日志，也没有设置文件：没有可导出的内容。";
        return result;
    }
    {
        ZipWriter zip(temporary);
        for (const auto& [name, bytes] : entries) zip.add(name, bytes);
        if (!zip.ok() || !zip.close()) {
            std::error_code ec;
            fs::remove(temporary, ec);
            result.error = "报告无法写入 " + request.target + "（磁盘已满或没有写入权限？）";
            return result;
        }
    }
    std::error_code ec;
    fs::rename(temporary, request.target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        result.error = "报告无法写入 " + request.target;
        return result;
    }
    // Filled in only after the rename, so a failed report lists no entries.
    for (const auto& entry : entries) result.entries.push_back(entry.first);
    result.ok = true;
    return result;
}
