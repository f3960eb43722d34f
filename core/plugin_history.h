#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The history of the Plugin folder's files. Before a save replaces a file of
// the folder (a picture, a dictionary, the layout's change file), the file as
// it was is kept in the folder 历史 inside it, so that every save can be
// undone, the last one first, byte for byte. Everything lives on disk: the
// program and the dictionary maker share one history, also across restarts,
// and a lock file keeps two of them from saving at the same moment.
//
// Each save is one numbered step. In the history folder "000012 关闭.bmp" is
// 关闭.bmp as it was before step 12, and the empty "000012-和平.bmp" says that
// step 12 made 和平.bmp, which was not there before; a hidden file beside
// each holds a fingerprint of what the step wrote. Of each file only the last
// `cap` versions are kept, the oldest dropped first.
class PluginHistory {
public:
    static constexpr std::string_view kFolderName = "历史";
    static constexpr int kDefaultCap = 20;

    // A file of the folder, by name, and the bytes it is to hold.
    struct Change {
        std::string name;
        std::string content;
    };
    // A file a step changed: whether it was there before the step.
    struct KeptFile {
        std::string name;
        bool existed = true;
    };
    struct Step {
        std::int64_t number = 0;
        // When the step was saved, milliseconds since the epoch.
        std::int64_t savedAtMs = 0;
        std::vector<KeptFile> files;
    };

    // pluginDir: the Plugin folder itself.
    explicit PluginHistory(std::string pluginDir, int cap = kDefaultCap);

    const std::string& pluginDir() const { return pluginDir_; }
    std::string folder() const;

    // Writes the files as one step. Each file that changes is kept first;
    // nothing is written unless every kept copy is safely on disk, and a
    // write that fails puts back the files already written, so a failed save
    // changes nothing. Files that already hold the bytes are left alone, and
    // a save that changes nothing makes no step. An error message on failure.
    std::optional<std::string> save(const std::vector<Change>& changes);
    std::optional<std::string> save(std::string_view name, std::string_view content);

    // The steps, newest first: the first is the one undo() restores.
    std::vector<Step> steps() const;

    // Restores the files of the newest step as they were before it (a file
    // the step made is removed) and forgets the step. A file changed since
    // the step by other means is first kept aside in the history folder as
    // "撤销前 <time> <name>", its name added to setAside. An error message
    // when there is nothing to undo or a file cannot be put back; the files
    // not yet put back then stay in the history, so a second try goes on.
    std::optional<std::string> undo(std::vector<std::string>* setAside = nullptr);

    // Whether a name in the Plugin folder is the history folder, which
    // lists, checks and exports of the folder's files leave out.
    static bool isHistoryName(std::string_view entryName);

private:
    std::string pluginDir_;
    int cap_;
};

// Whether a file lies directly in a folder named Plugin (in any letter case),
// whose saves go through its history.
bool isInPluginFolder(const std::string& path);

// Saves a file, through its folder's history when isInPluginFolder(path),
// else with a plain atomic write. An error message on failure; the old file
// is then untouched.
std::optional<std::string> savePluginFile(const std::string& path, std::string_view content);
