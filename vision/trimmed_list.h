#pragma once

#include <cstddef>
#include <vector>

// Gives a per-thread list's memory back, when the call that uses it
// returns, if it grew past `most` elements: the lists are kept between
// calls so that small searches do not allocate, but one large search must
// not leave the thread holding room for all it saw.
template <typename T>
class TrimmedList {
public:
    TrimmedList(std::vector<T>& list, std::size_t most) : list_(list), most_(most) {}
    TrimmedList(const TrimmedList&) = delete;
    TrimmedList& operator=(const TrimmedList&) = delete;
    ~TrimmedList() {
        if (list_.capacity() > most_) std::vector<T>().swap(list_);
    }

private:
    std::vector<T>& list_;
    std::size_t most_;
};
