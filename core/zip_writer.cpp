/*
 * Builds a zip through libarchive, with ok_ as a latch: the constructor's chain stops at the first
 * failing call, and from then on add() and close() can clear ok_ but not set it again.
 */
#include "core/zip_writer.h"

#include <archive.h>
#include <archive_entry.h>

#include <ctime>

ZipWriter::ZipWriter(const std::string& path) : archive_(archive_write_new()) {
    ok_ = archive_ != nullptr && archive_write_set_format_zip(archive_) == ARCHIVE_OK &&
          archive_write_set_options(archive_, "hdrcharset=UTF-8") == ARCHIVE_OK &&
          archive_write_open_filename(archive_, path.c_str()) == ARCHIVE_OK;
}

ZipWriter::~ZipWriter() {
    if (archive_ != nullptr) archive_write_free(archive_);
}

void ZipWriter::add(const std::string& name, const std::string& bytes) {
    if (!ok_) return;
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, name.c_str());
    archive_entry_set_size(entry, static_cast<la_int64_t>(bytes.size()));
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_mtime(entry, std::time(nullptr), 0);
    // An empty entry is complete with its header; for others a short write counts as a failure.
    ok_ = archive_write_header(archive_, entry) == ARCHIVE_OK &&
          (bytes.empty() || archive_write_data(archive_, bytes.data(), bytes.size()) ==
                                static_cast<la_ssize_t>(bytes.size()));
    archive_entry_free(entry);
}

bool ZipWriter::close() {
    // libarchive writes the zip's central directory on closing, so an error can still appear after
    // every add succeeded.
    if (archive_ == nullptr || archive_write_close(archive_) != ARCHIVE_OK) ok_ = false;
    return ok_;
}
