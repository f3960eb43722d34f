#pragma once

#include <optional>
#include <string>
#include <string_view>

// Writes text to path through a hidden temporary file in the same folder,
// flushed to the disk, and a rename, so a reader sees the old file or the
// new one, never a part; false on failure (the old file is then untouched).
bool writeFileAtomically(const std::string& path, std::string_view text);

// The bytes of a regular file. nullopt when it is missing, is not a regular
// file (a folder, a pipe that would wait for a writer) or cannot be read.
std::optional<std::string> readRegularFile(const std::string& path);

// Flushes a folder's entries (names made by renames) to the disk.
bool syncFolder(const std::string& path);
