/*
 * Prints the saves kept for a Plugin folder and takes the newest one back. Both commands first go
 * through historyOf, which turns the optional folder argument into a PluginHistory or tells why it
 * cannot, and then work through that object. Results go to out, failures to err, and the return
 * value is the exit status.
 */
#include "history_command.h"

#include <ctime>
#include <filesystem>
#include <optional>

#include "core/plugin_history.h"
#include "vision/path_case.h"

namespace {

constexpr int kDone = 0, kNothing = 1, kBadInput = 2;

// The history of the Plugin folder the command names, or nullopt after
// telling why.
std::optional<PluginHistory> historyOf(const std::vector<std::string>& args, std::ostream& err) {
    const std::string folder = resolvePathIgnoringCase(args.size() > 1 ? args[1] : "Plugin");
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        err << "dictmaker: " << folder << ": no such Plugin folder\n";
        return std::nullopt;
    }
    return PluginHistory(folder);
}

// The division drops the part below a second, so 1999 ms counts as second 1.
std::string localTime(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    ::localtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

std::string filesOf(const PluginHistory::Step& step) {
    std::string files;
    for (const PluginHistory::KeptFile& f : step.files) {
        if (!files.empty()) files += ", ";
        files += f.name + (f.existed ? "" : " (made)");
    }
    return files;
}

}  // namespace

int listHistory(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto history = historyOf(args, err);
    if (!history) return kBadInput;
    for (const PluginHistory::Step& step : history->steps())
        out << step.number << '\t' << localTime(step.savedAtMs) << '\t' << filesOf(step) << '\n';
    return kDone;
}

int undoLastSave(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    auto history = historyOf(args, err);
    if (!history) return kBadInput;
    // This copy is taken before undo runs, so the report at the end can name the files of the step
    // whatever undo does to the history.
    const auto steps = history->steps();
    if (steps.empty()) {
        err << "dictmaker: nothing to undo in " << history->pluginDir() << '\n';
        return kNothing;
    }
    std::vector<std::string> aside;
    const auto error = history->undo(&aside);
    // Printed before the error is looked at, so the user learns which files were set aside even
    // when undo fails.
    for (const std::string& name : aside)
        out << "changed since the save, kept as " << history->folder() << '/' << name << '\n';
    if (error) {
        err << "dictmaker: " << *error << '\n';
        return kBadInput;
    }
    for (const PluginHistory::KeptFile& f : steps.front().files)
        out << (f.existed ? "restored " : "removed ") << f.name << '\n';
    return kDone;
}
