#pragma once

#include <string>

// The freedesktop autostart entry that starts the program with the desktop:
// a .desktop file in $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when
// that variable is unset, empty or not an absolute path.
class AutostartEntry {
public:
    static constexpr const char* kFileName = "webgame-assistant.desktop";

    // configHome, home: the values of XDG_CONFIG_HOME and HOME (null when
    // unset).
    AutostartEntry(const char* configHome, const char* home);
    // From the process's environment.
    static AutostartEntry fromEnvironment();

    // The entry's path; empty when neither variable gives a folder.
    const std::string& path() const { return path_; }
    bool present() const;

    // Writes the entry that runs program (an absolute path), with
    // --run-dir runDir when runDir is not empty. False with error set when
    // the path cannot be written into an entry or the file cannot be written.
    bool create(const std::string& program, const std::string& runDir, std::string& error) const;
    // Removes the entry; false with error set when it is there and stays.
    bool remove(std::string& error) const;

    // The Exec line's quoted form of one argument, or empty when it holds a
    // character an entry cannot carry (control characters).
    static std::string quoted(const std::string& argument);

private:
    std::string path_;
};
