#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sharing the user's own game data: the Plugin folder's pictures (.bmp),
// dictionaries (.txt) and the layout's change file (layout.json), and when
// the user chooses, the shots of the screen library (画面库), as one zip
// archive another player imports.
//
// An archive is outside input. An import reads the whole archive first and
// writes nothing unless every entry is of an expected kind: a regular file
// directly inside "Plugin/" (no link, no other folder, no ".." or absolute
// name, not the history folder), named *.bmp, *.txt or layout.json, whose
// bytes are a picture, a dictionary or JSON; within the limits below. It
// then writes the files as one step of the Plugin folder's history, so the
// files it replaced come back with one undo. A shot of the screen library
// ("画面库/<screen> <when>.bmp", a readable BMP) never replaces one: a shot
// of the same name with other bytes is kept and the new one gets a name of
// its own; the same shot is not written twice.
struct DataArchiveLimits {
    std::size_t maxEntries = 2000;
    std::uint64_t maxEntryBytes = 16u << 20;
    std::uint64_t maxTotalBytes = 128u << 20;
};

struct DataArchiveResult {
    bool ok = false;
    std::string error;                 // for the user, in Chinese; names the entry at fault
    std::vector<std::string> entries;  // the archive's entries written or read, in order
    // import: the Plugin files that were there and now hold other bytes
    std::vector<std::string> replaced;
    // import: the shots added to the screen library, by file name
    std::vector<std::string> shotsAdded;
};

// Writes the Plugin folder's data of runDir to target (a temporary name,
// then a rename: a failure leaves no half-written archive).
// withScreenLibrary: the library's shots go in too.
DataArchiveResult exportUserData(const std::string& runDir, const std::string& target,
                                 bool withScreenLibrary = false);

// Checks archive and, when it is sound, writes its files into runDir's
// Plugin folder and screen library (each made when missing).
DataArchiveResult importUserData(const std::string& runDir, const std::string& archive,
                                 const DataArchiveLimits& limits = {});
