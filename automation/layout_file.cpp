/*
 * Reads and writes the user's layout changes and puts the resulting layout into a game.
 * readLayoutText tells an absent file (true, empty text) from an unusable one (false, a message).
 * readLayoutFile makes a complete layout of either, falling back to the defaults, and loadLayout
 * swaps it into game.layout and passes on the problems not named before.
 */
#include "automation/layout_file.h"

#include <filesystem>
#include <system_error>

#include "automation/game.h"
#include "core/journal.h"
#include "core/journal_kinds.h"
#include "core/plugin_history.h"
#include "settings/durable_file.h"
#include "vision/path_case.h"

std::string layoutFilePath(const std::string& runDir) {
    return resolvePathIgnoringCase(runDir + "/Plugin/" + std::string(kLayoutFileName));
}

bool readLayoutText(const std::string& runDir, std::string& text, std::string& error) {
    const std::string path = layoutFilePath(runDir);
    text.clear();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return true;
    if (!std::filesystem::is_regular_file(status)) {
        error = "布局修改文件 " + path + " 不是普通文件";
        return false;
    }
    const auto size = std::filesystem::file_size(path, ec);
    // Checked before the read, so an oversized file is not loaded. If the size cannot be had, the
    // read below decides.
    if (!ec && size > kLayoutFileLimit) {
        error = "布局修改文件 " + path + " 过大（" + std::to_string(size) + " 字节，最多 " +
                std::to_string(kLayoutFileLimit) + " 字节）";
        return false;
    }
    switch (DurableFile(path).read(text)) {
        case DurableFile::ReadStatus::Ok:
            return true;
        // The file went away after the status check, which counts as having none.
        case DurableFile::ReadStatus::Missing:
            text.clear();
            return true;
        case DurableFile::ReadStatus::Failed:
            break;
    }
    error = "布局修改文件 " + path + " 读不出";
    return false;
}

LoadedLayout readLayoutFile(const std::string& runDir) {
    std::string text, error;
    if (!readLayoutText(runDir, text, error))
        return {Layout::defaults(), {error + "：全部使用默认布局"}};
    // An absent file and an empty one both mean the defaults, so the empty text is not parsed and
    // raises no problem.
    if (text.empty()) return {Layout::defaults(), {}};
    return layoutWithChanges(text);
}

bool writeLayoutFile(const std::string& runDir, const std::string& text, std::string& error) {
    // Through the Plugin folder's history, so that 撤销 takes the change back.
    const std::string path = layoutFilePath(runDir);
    const auto failed = savePluginFile(path, text);
    if (!failed) return true;
    error = "布局修改文件 " + path + " 写不进：" + *failed;
    return false;
}

std::vector<std::string> loadLayout(Game& game, std::set<std::string>& named) {
    LoadedLayout loaded = readLayoutFile(game.runDir);
    game.layout.replace(std::move(loaded.layout));
    std::vector<std::string> fresh;
    for (std::string& problem : loaded.problems) {
        // The set keeps its own copy, so the problem can be moved out below once the journal has
        // it.
        if (!named.insert(problem).second) continue;
        if (game.journal != nullptr) game.journal->record(journal_kind::kSettings, problem);
        fresh.push_back(std::move(problem));
    }
    return fresh;
}

std::vector<std::string> loadLayout(Game& game) {
    // An empty set makes each distinct problem count as new.
    std::set<std::string> named;
    return loadLayout(game, named);
}

std::string layoutFileStamp(const std::string& runDir) {
    const std::string path = layoutFilePath(runDir);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A failure here or below gives the same empty stamp as no file.
    if (ec) return {};
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return {};
    return std::to_string(size) + "@" + std::to_string(time.time_since_epoch().count());
}
