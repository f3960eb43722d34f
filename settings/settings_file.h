#pragma once

#include <string>
#include <string_view>
#include <vector>

// Config.ini: an INI file in the format of the Windows profile routines, in
// the encoding the file is saved in (GBK for a new file; UTF-8 or UTF-16 as a
// user's editor saved it), UTF-8 in memory. Every read reads the file anew;
// every write replaces the file atomically (in place where the directory
// takes no new file) and changes its own items only.
class SettingsFile {
public:
    struct Item {
        std::string section;
        std::string key;
        std::string value;
    };

    // path: the file, normally runDirectory() + "/Config.ini".
    explicit SettingsFile(std::string path);

    // The stored value, or fallback when the file, section or key is missing.
    std::string readSetting(std::string_view section, std::string_view key,
                            std::string_view fallback) const;

    // Stores one value; a failure is not reported and leaves the file as it was.
    void writeSetting(std::string_view section, std::string_view key, std::string_view value);

    enum class WriteResult {
        Unchanged,  // every item already held its value: the file was left alone
        Written,    // at least one value changed and the file holds the new ones
        Failed,     // the file could not be read or replaced; it is as it was
    };

    // Stores several values in one atomic replacement of the file, in order.
    WriteResult writeSettings(const std::vector<Item>& items);

    const std::string& path() const { return path_; }

private:
    std::string path_;
};
