#pragma once

#include <string>

// Copies an installed program's shipped data (Plugin/, the change log) into
// the user's run directory and keeps it current across upgrades.
//
// A run directory that does not exist yet is made whole or not at all: the
// data is copied into a folder beside it, which is then renamed. In one that
// exists, each shipped file is copied where it is missing, and replaced by
// the newer shipped one only while it is still as last copied; a file the
// user changed stays as the user left it. What was copied is remembered in
// the file kShippedRecord of the run directory (a content hash per file).
//
// Returns an empty string on success, otherwise a message for the user that
// names the folder and the reason.
std::string installShippedData(const std::string& shippedDir, const std::string& runDir);

inline constexpr const char* kShippedRecord = ".shipped-files";
