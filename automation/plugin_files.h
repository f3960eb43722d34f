#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct Search;

// The files of the Plugin folder that searches read, and whether they can
// serve: a picture must be a BMP the engine decodes, a dictionary a file with
// glyphs in it. The program's start check, the screen check window and
// `dictmaker check` all use this one check.
struct PluginFileState {
    enum class Kind { Ok, Missing, Damaged };
    // Relative to the run folder, as the folder spells it: "Plugin/关闭.bmp".
    std::string path;
    Kind kind = Kind::Ok;
    // What is wrong with a damaged file; for a readable dictionary, how many
    // of its lines were left out (the rest still serves).
    std::string detail;

    bool usable() const { return kind == Kind::Ok; }
};

// Checks one file, given relative to the run folder ("Plugin/关闭.bmp"); the
// folder and file names are matched without regard to letter case. A name
// ending in ".txt" is a dictionary, any other a picture.
PluginFileState checkPluginFile(const std::string& runDir, const std::string& relative);

// The files one entry reads: its pictures ("Plugin/NAME.bmp"), or the
// dictionary for a text search or read.
std::vector<std::string> pluginFilesOf(const Search& entry, const std::string& dictionary);

// The files the catalogue's entries of these routines read: their pictures
// ("Plugin/NAME.bmp") and, when any of them searches or reads text, the
// dictionary (relative to the run folder). Each once, in catalogue order.
std::vector<std::string> pluginFilesOf(std::span<const std::string_view> routines,
                                       const std::string& dictionary);

// The files that cannot serve, in the order given.
std::vector<PluginFileState> unusablePluginFiles(const std::string& runDir,
                                                 const std::vector<std::string>& files);

// The files of every entry of the catalogue that cannot serve, with the
// dictionary given by its full path (the one the settings select).
std::vector<PluginFileState> unusableCatalogueFiles(const std::string& runDir,
                                                    const std::string& dictionaryPath);

// One line for a file: "Plugin/关闭.bmp：缺少这个文件" or "...：文件已损坏（...）".
std::string describePluginFile(const PluginFileState& state);
