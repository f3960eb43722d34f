/*
 * Works out which folder the program keeps its files in and holds the process-wide override of it.
 * chooseRunDirectory only computes a choice and returns it; the caller hands it to
 * setRunDirectory, after which runDirectory returns it. The overload with the full inputs does not
 * read the environment itself, which the other one does for it.
 */
#include "core/run_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Guards overridden, which setRunDirectory may replace while another thread copies it in
// runDirectory.
std::mutex mutex;
std::string overridden;

// Stops at one character, so the root "/" stays as it is, while "/opt/x//" becomes "/opt/x".
std::string withoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string fromExecutable() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return withoutTrailingSlash(exe.parent_path().string());
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string accountHome() {
    // getpwuid_r stores the strings of the entry in this buffer, so the folder must be copied out
    // before the function returns.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is no error for getpwuid_r: it returns 0 and leaves found null, so
    // both are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return "";
    return found->pw_dir != nullptr ? found->pw_dir : "";
}
}  // namespace

std::string runDirectory() {
    std::lock_guard lock(mutex);
    // Checked on each call, so an override set after the first call still takes effect, and
    // setting an empty one brings back the program's folder.
    if (!overridden.empty()) return overridden;
    static const std::string dir = fromExecutable();
    return dir;
}

void setRunDirectory(std::string dir) {
    dir = withoutTrailingSlash(std::move(dir));
    std::lock_guard lock(mutex);
    overridden = std::move(dir);
}

std::string programDirectory() {
    static const std::string dir = fromExecutable();
    return dir;
}

RunDirectoryChoice chooseRunDirectory(const RunDirectoryInputs& inputs) {
    const fs::path program(withoutTrailingSlash(inputs.programDir));
    RunDirectoryChoice choice;
    std::error_code ec;
    // For a program in /usr/bin this is /usr/share/webgame-assistant.
    const fs::path shipped = program.parent_path() / "share" / kProgramName;
    if (program.filename() == "bin" && fs::is_directory(shipped / "Plugin", ec))
        choice.shippedData = shipped.string();

    if (!inputs.overrideDir.empty()) {
        // Made absolute so that a later change of the working directory does not move the run
        // directory.
        choice.dir = withoutTrailingSlash(fs::absolute(inputs.overrideDir, ec).string());
        if (ec) choice.dir = withoutTrailingSlash(inputs.overrideDir);
    } else if (choice.shippedData.empty()) {
        choice.dir = program.string();
    } else {
        // The base directory specification: a relative $XDG_DATA_HOME is
        // invalid and is ignored.
        // invalid and is ignored. Without either, no run directory is
        // chosen and the caller says so.
        if (!inputs.xdgDataHome.empty() && inputs.xdgDataHome.front() == '/')
            choice.dir = (fs::path(inputs.xdgDataHome) / kProgramName).string();
        else if (!inputs.home.empty())
            choice.dir = (fs::path(inputs.home) / ".local" / "share" / kProgramName).string();
        choice.dir = withoutTrailingSlash(choice.dir);
    }
    return choice;
}

RunDirectoryChoice chooseRunDirectory(const std::string& overrideDir) {
    std::string home = environment("HOME");
    if (home.empty()) home = accountHome();
    return chooseRunDirectory(
        RunDirectoryInputs{programDirectory(), overrideDir, environment("XDG_DATA_HOME"), home});
}
