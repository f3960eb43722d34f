#pragma once

#include <string>

struct archive;

// Writes a zip file entry by entry. Names are UTF-8 and marked so, whatever
// the locale of the process: the player's unzip shows "布局修改.json", not
// its bytes. A failure at any step sticks: later entries are skipped and
// close() reports it.
class ZipWriter {
public:
    explicit ZipWriter(const std::string& path);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool ok() const { return ok_; }
    void add(const std::string& name, const std::string& bytes);
    // Finishes the file; true when every entry and the end were written.
    bool close();

private:
    archive* archive_;
    bool ok_ = false;
};
