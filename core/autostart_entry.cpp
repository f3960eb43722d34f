/*
 * Keeps one .desktop file that makes the desktop open the program at login. The constructor
 * settles the path once from the two environment values, and the member functions work on that
 * path. An empty path means there is no place for an entry, so present() is false, create() fails
 * and remove() succeeds at once. create() builds the Exec line through quoted() and puts the
 * finished file in place with a rename.
 */
#include "core/autostart_entry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

AutostartEntry::AutostartEntry(const char* configHome, const char* home) {
    std::string base;
    if (configHome != nullptr && configHome[0] == '/')
        base = configHome;
    else if (home != nullptr && home[0] == '/')
        base = std::string(home) + "/.config";
    if (!base.empty()) path_ = base + "/autostart/" + kFileName;
}

AutostartEntry AutostartEntry::fromEnvironment() {
    return AutostartEntry(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

bool AutostartEntry::present() const {
    std::error_code ec;
    return !path_.empty() && fs::is_regular_file(path_, ec);
}

std::string AutostartEntry::quoted(const std::string& argument) {
    // The Exec key's quoting inside double quotes ("\"", "`", "$", "\\"
    // take a backslash), then the string escape of the file format, which
    // doubles every backslash; a field code "%" is written "%%".
    std::string out = "\"";
    // A reader undoes the format's escape first and the quoting second, so /a$b is written as
    // "/a\\$b" and a single backslash as four.
    for (char c : argument) {
        const auto u = static_cast<unsigned char>(c);
        // The empty result stands for failure. It cannot be mistaken for a quoted argument, since
        // even an empty argument yields the two quotes.
        if (u < 0x20 || u == 0x7f) return {};
        if (c == '"' || c == '`' || c == '$') {
            out += "\\\\";
            out += c;
        } else if (c == '\\') {
            out += "\\\\\\\\";
        } else if (c == '%') {
            out += "%%";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool AutostartEntry::create(const std::string& program, const std::string& runDir,
                            std::string& error) const {
    if (path_.empty()) {
        error = "找不到用户的配置文件夹（HOME 未设置）";
        return false;
    }
    std::string exec = quoted(program);
    if (!runDir.empty()) {
        const std::string dir = quoted(runDir);
        // A folder that cannot be quoted empties exec, so the one test below refuses it together
        // with a bad program path.
        if (dir.empty()) exec.clear();
        if (!exec.empty()) exec += " --run-dir " + dir;
    }
    if (program.empty() || program[0] != '/' || exec.empty()) {
        error = "程序所在的路径含有无法写入启动项的字符：" + program;
        return false;
    }
    std::error_code ec;
    fs::create_directories(fs::path(path_).parent_path(), ec);
    // Written beside and renamed, so that a failed write leaves no half entry.
    const std::string temporary = path_ + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=网游辅助\n"
               "Comment=登录桌面时打开网游辅助\n"
               "Exec="
            << exec
            << "\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n";
        // Closing flushes the buffer, so an error that only shows then, such as a full disk, is
        // caught by the test below, as is a file that never opened.
        out.close();
        if (!out) {
            fs::remove(temporary, ec);
            error = "无法写入开机启动项 " + path_;
            return false;
        }
    }
    fs::rename(temporary, path_, ec);
    if (ec) {
        fs::remove(temporary, ec);
        error = "无法写入开机启动项 " + path_;
        return false;
    }
    return true;
}

bool AutostartEntry::remove(std::string& error) const {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // there and is removed.
    if (path_.empty() || !fs::exists(fs::symlink_status(path_, ec))) return true;
    if (!fs::remove(path_, ec) || ec) {
        error = "无法删除开机启动项 " + path_;
        return false;
    }
    return true;
}
