#include "settings/settings_file.h"

#include <mutex>
#include <shared_mutex>

#include "settings/durable_file.h"
#include "settings/ini_document.h"

namespace {

// One writer at a time inside the process, so that read-modify-write cycles
// of different threads do not lose each other's items; readers wait only
// while a file that could not be replaced atomically is rewritten in place.
std::shared_mutex fileMutex;

}  // namespace

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)) {}

std::string SettingsFile::readSetting(std::string_view section, std::string_view key,
                                      std::string_view fallback) const {
    std::string bytes;
    {
        std::shared_lock lock(fileMutex);
        if (DurableFile(path_).read(bytes) != DurableFile::ReadStatus::Ok)
            return std::string(fallback);
    }
    return IniDocument(bytes).value(section, key).value_or(std::string(fallback));
}

void SettingsFile::writeSetting(std::string_view section, std::string_view key,
                                std::string_view value) {
    writeSettings({Item{std::string(section), std::string(key), std::string(value)}});
}

SettingsFile::WriteResult SettingsFile::writeSettings(const std::vector<Item>& items) {
    std::unique_lock lock(fileMutex);
    const DurableFile file(path_);
    std::string before;
    const DurableFile::ReadStatus status = file.read(before);
    // Leave whatever is there as it is.
    if (status == DurableFile::ReadStatus::Failed) return WriteResult::Failed;

    IniDocument document(before);
    bool changed = false;
    for (const Item& item : items) {
        // Compared as a reader sees the item: blanks or quotes around a value
        // that stays the same are no change.
        if (document.value(item.section, item.key) == item.value) continue;
        if (document.set(item.section, item.key, item.value)) changed = true;
    }
    if (!changed) return WriteResult::Unchanged;
    if (status == DurableFile::ReadStatus::Ok && !file.writable()) return WriteResult::Failed;
    const std::string after = document.bytes();
    if (after == before) return WriteResult::Unchanged;
    return file.replace(after) ? WriteResult::Written : WriteResult::Failed;
}
