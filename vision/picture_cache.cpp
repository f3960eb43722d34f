/*
 * Hands out shared, unchanging pictures and rereads a file only when its time stamp or size
 * differs from the last read. The resolved path is remembered too, so the directory lookup is
 * repeated only after that path stops working. One lock covers the whole call, file reading
 * included.
 */
#include "vision/picture_cache.h"

#include <sys/stat.h>

#include "vision/bmp.h"
#include "vision/path_case.h"
#include "vision/prepared_plan.h"

namespace {

bool statFile(const std::string& path, long long& mtimeNs, long long& size) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000ll + st.st_mtim.tv_nsec;
    size = static_cast<long long>(st.st_size);
    return true;
}

}  // namespace

std::shared_ptr<const Image> keepingPlans(Image picture) {
    // The picture and its shelf in one block, which the picture's pointer
    // keeps alive.
    struct Kept {
        Image image;
        PlanShelf shelf;
    };
    auto kept = std::make_shared<Kept>();
    kept->image = std::move(picture);
    // Has to follow the move above, because assigning to an Image clears its shelf pointer.
    kept->image.shelf_ = &kept->shelf;
    return std::shared_ptr<const Image>(kept, &kept->image);
}

std::shared_ptr<const Image> PictureCache::get(const std::string& path) {
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[path];
    long long mtime = 0, size = 0;
    if (entry.resolved.empty() || !statFile(entry.resolved, mtime, size)) {
        entry.resolved = resolvePathIgnoringCase(path);
        if (!statFile(entry.resolved, mtime, size)) {
            // Forgets the path and the old picture, so the next call looks the file up afresh.
            entry = Entry{};
            return nullptr;
        }
    }
    // A new entry's size of -1 matches no file, which forces the first read. A failed read is
    // remembered as null until the file changes.
    if (mtime != entry.mtimeNs || size != entry.size) {
        auto image = readBmpFile(entry.resolved);
        entry.image = image ? keepingPlans(std::move(*image)) : nullptr;
        entry.mtimeNs = mtime;
        entry.size = size;
    }
    return entry.image;
}
