#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "vision/image.h"

// The picture as one that can no longer change and keeps the plans its
// searches make, for the next search of it: the plans live as long as the
// picture does, and a copy of it keeps none.
std::shared_ptr<const Image> keepingPlans(Image picture);

// Pictures read from BMP files, kept in memory as long as the file's
// modification time and size stay the same, with the
// plans of their searches (see keepingPlans). Safe to use from several
// threads at once.
class PictureCache {
public:
    // The picture of the file (found ignoring case), or null when it is
    // missing or unreadable.
    std::shared_ptr<const Image> get(const std::string& path);

private:
    struct Entry {
        std::string resolved;
        long long mtimeNs = 0;
        long long size = -1;
        std::shared_ptr<const Image> image;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};
