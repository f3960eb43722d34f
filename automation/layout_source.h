#pragma once

#include <memory>
#include <mutex>

#include "catalogue/layout.h"

// The layout the routines read, replaced whole when the user's changes are
// read again: a routine's thread takes the current layout for each search
// or click while the UI thread may put in a new one.
class LayoutSource {
public:
    LayoutSource() : layout_(Layout::defaults()) {}
    explicit LayoutSource(std::shared_ptr<const Layout> layout) : layout_(std::move(layout)) {}

    std::shared_ptr<const Layout> current() const {
        const std::lock_guard lock(mutex_);
        return layout_;
    }
    void replace(std::shared_ptr<const Layout> layout) {
        const std::lock_guard lock(mutex_);
        layout_ = std::move(layout);
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Layout> layout_;
};
