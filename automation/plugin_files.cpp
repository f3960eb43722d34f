/*
 * Checks that the dictionary and picture files the searches need are there and readable, and words
 * the result for the user. pluginFilesOf turns searches into paths below the run folder,
 * checkPluginFile grades one path, and unusablePluginFiles keeps the ones that fail.
 * unusableCatalogueFiles chains these steps for the routines of the whole catalogue.
 */
#include "automation/plugin_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "catalogue/search_catalogue.h"
#include "vision/bmp.h"
#include "vision/dictionary.h"
#include "vision/path_case.h"

namespace fs = std::filesystem;

namespace {

// Larger files are no picture or dictionary of ours.
constexpr std::uintmax_t kMaxFileBytes = 64u << 20;

// Receives the state with its path filled in. Lines that do not parse are tolerated while at least
// one glyph is left: the kind stays as it came and the detail carries a note.
PluginFileState checkDictionary(const std::string& full, PluginFileState state) {
    std::ifstream in(full, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened sets the fail state without end of file. Without this test it
    // would pass for a dictionary with no glyphs.
    if (!in && !in.eof()) {
        state.kind = PluginFileState::Kind::Damaged;
        state.detail = "读不出这个文件";
        return state;
    }
    const Dictionary dictionary = Dictionary::parse(text);
    if (dictionary.glyphs.empty()) {
        state.kind = PluginFileState::Kind::Damaged;
        state.detail = dictionary.skippedLines > 0
                           ? std::to_string(dictionary.skippedLines) + " 行都不是字库的格式"
                           : "里面没有一个字";
        return state;
    }
    if (dictionary.skippedLines > 0)
        state.detail = std::to_string(dictionary.skippedLines) + " 行读不出，已跳过";
    return state;
}

}  // namespace

// Tests from cheap to costly: existence, type, size, then content. The first failure decides the
// kind, so the content is read only from a regular file within the size limit.
PluginFileState checkPluginFile(const std::string& runDir, const std::string& relative) {
    const std::string full = resolvePathIgnoringCase(runDir + "/" + relative);
    PluginFileState state;
    // Reports the name as resolved, cut to the part below the run folder: "/run/Plugin/a.bmp" with
    // runDir "/run" gives "Plugin/a.bmp". If the resolved path does not lie below it, the name
    // asked for is kept.
    state.path = full.size() > runDir.size() + 1 && full.starts_with(runDir + "/")
                     ? full.substr(runDir.size() + 1)
                     : relative;
    std::error_code ec;
    const fs::file_status status = fs::status(full, ec);
    if (ec || !fs::exists(status)) {
        state.kind = PluginFileState::Kind::Missing;
        return state;
    }
    if (!fs::is_regular_file(status)) {
        state.kind = PluginFileState::Kind::Damaged;
        state.detail = "不是普通文件";
        return state;
    }
    const std::uintmax_t size = fs::file_size(full, ec);
    // Both cases are Damaged, and ec picks the message. The limit keeps a huge file from being
    // read into memory.
    if (ec || size > kMaxFileBytes) {
        state.kind = PluginFileState::Kind::Damaged;
        state.detail = ec ? "读不出这个文件" : "文件太大";
        return state;
    }
    // Any name without this ending, in small letters, is read as a BMP picture.
    if (relative.ends_with(".txt")) return checkDictionary(full, std::move(state));
    if (!readBmpFile(full)) {
        state.kind = PluginFileState::Kind::Damaged;
        state.detail = "不是能读的 BMP 图片";
    }
    return state;
}

// The picture text "a|b" gives Plugin/a.bmp and Plugin/b.bmp. Text and Read entries need the
// dictionary, and a Pixel entry needs no file.
std::vector<std::string> pluginFilesOf(const Search& entry, const std::string& dictionary) {
    std::vector<std::string> files;
    switch (entry.kind) {
        case SearchKind::Text:
        case SearchKind::Read:
            files.push_back(dictionary);
            break;
        case SearchKind::Picture: {
            std::string_view names = entry.text;
            while (true) {
                const std::size_t bar = names.find('|');
                files.push_back("Plugin/" + std::string(names.substr(0, bar)) + ".bmp");
                if (bar == std::string_view::npos) break;
                names.remove_prefix(bar + 1);
            }
            break;
        }
        case SearchKind::Pixel:
            break;
    }
    return files;
}

std::vector<std::string> pluginFilesOf(std::span<const std::string_view> routines,
                                       const std::string& dictionary) {
    std::vector<std::string> files;
    for (const Search* entry : searchCatalogue()) {
        if (std::find(routines.begin(), routines.end(), entry->routine) == routines.end()) continue;
        // Entries share files, above all the dictionary, so each path is listed once, at its first
        // use.
        for (std::string& file : pluginFilesOf(*entry, dictionary))
            if (std::find(files.begin(), files.end(), file) == files.end())
                files.push_back(std::move(file));
    }
    return files;
}

std::vector<PluginFileState> unusablePluginFiles(const std::string& runDir,
                                                 const std::vector<std::string>& files) {
    // Keeps the order of files; an empty result means that each one is usable.
    std::vector<PluginFileState> out;
    for (const std::string& file : files) {
        PluginFileState state = checkPluginFile(runDir, file);
        if (!state.usable()) out.push_back(std::move(state));
    }
    return out;
}

std::vector<PluginFileState> unusableCatalogueFiles(const std::string& runDir,
                                                    const std::string& dictionaryPath) {
    const std::vector<std::string_view> routines = catalogueRoutines();
    std::string dictionary = dictionaryPath;
    // checkPluginFile puts the run folder in front again, so it is cut off here:
    // "/run/Plugin/win.txt" becomes "Plugin/win.txt". A path that does not start with the folder
    // is passed on as it is.
    if (dictionary.starts_with(runDir + "/")) dictionary = dictionary.substr(runDir.size() + 1);
    return unusablePluginFiles(runDir, pluginFilesOf(routines, dictionary));
}

std::string describePluginFile(const PluginFileState& state) {
    switch (state.kind) {
        case PluginFileState::Kind::Missing:
            return state.path + "：缺少这个文件";
        case PluginFileState::Kind::Damaged:
            return state.path + "：文件已损坏（" + state.detail + "）";
        // A usable file can still have a detail, the note on skipped dictionary lines, which is
        // added in brackets below.
        case PluginFileState::Kind::Ok:
            break;
    }
    return state.path + "：可以使用" + (state.detail.empty() ? "" : "（" + state.detail + "）");
}
