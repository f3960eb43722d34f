#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// A small file that is read whole and replaced whole so that it always holds
// either its old or its new content, whenever the process dies.
class DurableFile {
public:
    enum class ReadStatus { Ok, Missing, Failed };

    // path: the file; a symbolic link is followed, so that it stays a link.
    explicit DurableFile(const std::string& path);

    // Reads the whole file. Only a regular file is read: a FIFO or a device in
    // its place neither hangs the caller nor counts as content.
    ReadStatus read(std::string& out) const;

    // Whether an existing file may be written (a write-protected file stays so).
    bool writable() const;

    // Replaces the content: a temporary file beside it is written, synced and
    // renamed over it, keeping the old file's mode. When the directory takes
    // no new file but the file itself is writable, the file is rewritten in
    // place and synced instead, so that the change is not lost. Temporary
    // files that killed writers left behind are removed first.
    bool replace(std::string_view content) const;

private:
    bool replaceByRename(std::string_view content, int& error) const;
    bool rewriteInPlace(std::string_view content) const;
    void removeStaleTemporaries() const;

    std::string target_;
};
