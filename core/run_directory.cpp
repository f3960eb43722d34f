/*
 * Answers with the override if one is set, else with the executable's folder, looked up once and
 * kept; one mutex guards both.
 */
#include "core/run_directory.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace {
std::mutex mutex;
std::string overridden;

std::string fromExecutable() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // An unreadable link falls back to the current directory.
    if (ec) return ".";
    auto dir = exe.parent_path().string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}
}  // namespace

std::string runDirectory() {
    std::lock_guard lock(mutex);
    if (!overridden.empty()) return overridden;
    static const std::string dir = fromExecutable();
    return dir;
}

// A lone "/" is kept, and an empty dir lifts the override.
void setRunDirectory(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    std::lock_guard lock(mutex);
    overridden = std::move(dir);
}
