/*
 * Turns events into lines of day files through a queue and one writer thread. record() and
 * recordProblem() build the line on the caller's thread, enqueue() shows it to the listener and
 * queues its text, and writerLoop() takes the whole queue at once and appends it. mutex_ guards
 * the queue and the two counters that flush() relies on, and listenerMutex_ guards the listener.
 * The open file belongs to the writer until the destructor has joined it.
 */
#include "core/journal.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "core/evidence_camera.h"

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kPrefix = "journal-";
constexpr std::string_view kSuffix = ".log";
constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

// "YYYY-MM-DD" of a journal file name, or empty for other files.
std::string dayOfJournalFile(const std::string& name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return {};
    // Ten is the length of "YYYY-MM-DD"; with the length fixed, sorting by name sorts by day.
    if (name.size() != kPrefix.size() + 10 + kSuffix.size()) return {};
    return name.substr(kPrefix.size(), 10);
}

// Regular files of dir whose names pass keep, sorted by name.
std::vector<fs::directory_entry> filesSorted(const std::string& dir,
                                             const std::function<bool(const std::string&)>& keep) {
    std::vector<fs::directory_entry> out;
    std::error_code ec;
    // The error_code overloads make an unreadable folder end the loop with what was gathered so
    // far instead of throwing.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && keep(it->path().filename().string())) out.push_back(*it);
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    return out;
}

std::uintmax_t sizeOf(const fs::directory_entry& entry) {
    std::error_code ec;
    const auto size = entry.file_size(ec);
    return ec ? 0 : size;
}
}  // namespace

Journal::Journal(std::string directory, Clock clock)
    : Journal(std::move(directory), std::move(clock), Limits{}) {}

Journal::Journal(std::string directory, Clock clock, Limits limits)
    : directory_(std::move(directory)), clock_(std::move(clock)), limits_(limits) {
    std::error_code ec;
    fs::create_directories(directory_, ec);
    // Started last, once the queue, limits and directory the thread uses are ready.
    writer_ = std::jthread([this](std::stop_token stop) { writerLoop(stop); });
}

Journal::~Journal() {
    writer_.request_stop();
    changed_.notify_all();
    // The writer drains the queue before it returns, so the file may be closed only after the
    // join.
    writer_.join();
    if (file_ != nullptr) std::fclose(file_);
}

std::int64_t Journal::systemClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Journal::setListener(Listener listener) {
    // Waits out a listener call in progress on another thread, so the replaced listener is no
    // longer running when this returns.
    std::lock_guard lock(listenerMutex_);
    listener_ = std::move(listener);
}

std::string Journal::pathOfDay(std::int64_t msSinceEpoch) const {
    return directory_ + "/" + std::string(kPrefix) +
           JournalLine::localTime(msSinceEpoch).substr(0, 10) + std::string(kSuffix);
}

void Journal::record(std::string_view kind, std::string_view text, std::string_view reason) {
    enqueue(JournalLine{JournalLine::localTime(clock_()),
                        std::string(kind),
                        std::string(text),
                        std::string(reason),
                        {}});
}

void Journal::recordProblem(std::string_view kind, std::string_view text, std::string_view reason) {
    JournalLine line{JournalLine::localTime(clock_()),
                     std::string(kind),
                     std::string(text),
                     std::string(reason),
                     {}};
    // Uses the line's own time, so the picture's name and the line agree.
    line.picture = savePicture(line.time, kind);
    enqueue(std::move(line));
}

std::string Journal::savePicture(const std::string& time, std::string_view kind) {
    if (camera_ == nullptr) return {};
    // "2026-12-13 19:04:05.123" -> "2026-12-13_190405123_watchdog.png": sorted
    // by name is sorted by time.
    std::string name = time.substr(0, 10) + "_";
    for (char c : time.substr(11)) {
        if (c != ':' && c != '.') name += c;
    }
    name.append("_").append(kind).append(".png");
    if (!camera_->savePicture(directory_ + "/" + name)) {
        // The line is still recorded, just without a picture name.
        ++failedWrites_;
        return {};
    }
    ++picturesSaved_;
    prunePictures(name);
    return name;
}

void Journal::enqueue(JournalLine line) {
    {
        std::lock_guard lock(listenerMutex_);
        // Runs under listenerMutex_, so a listener must not record or call setListener() itself:
        // the mutex is not recursive.
        if (listener_) listener_(line);
    }
    {
        std::lock_guard lock(mutex_);
        // Counts waiting lines only, not the batch the writer has already taken. A dropped line
        // leaves queued_ alone, so flush() does not wait for it, though the listener has seen it.
        if (queue_.size() >= limits_.maxQueuedLines) {
            ++droppedLines_;
            return;
        }
        queue_.emplace_back(line.time.substr(0, 10), line.format());
        ++queued_;
    }
    changed_.notify_all();
}

void Journal::flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = queued_;
    // written_ grows by whole batches and can jump past the target, for example from 9 to 14 when
    // the target is 12, hence >=.
    changed_.wait(lock, [&] { return written_ >= target; });
}

void Journal::writerLoop(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (true) {
        // After a stop request this no longer blocks, and the loop goes on until the queue is
        // empty.
        changed_.wait(lock, stop, [&] { return !queue_.empty(); });
        if (queue_.empty()) return;  // stop requested with nothing left
        auto batch = std::move(queue_);
        // A moved-from deque has no guaranteed content, so it is emptied explicitly.
        queue_.clear();
        // Disk work happens without the lock, so recording threads do not wait for it.
        lock.unlock();
        for (const auto& [day, text] : batch) writeLine(day, text);
        // Flushed before written_ grows, so a line that flush() waited for has left the stdio
        // buffer or its failure has been counted.
        if (file_ != nullptr && std::fflush(file_) != 0) ++failedWrites_;
        lock.lock();
        // Failed lines count too; otherwise flush() would wait forever for them.
        written_ += batch.size();
        changed_.notify_all();
    }
}

void Journal::writeLine(const std::string& day, const std::string& text) {
    // A null file_ also leads here, so after a failed open the next line tries again.
    if (day != openDay_ || file_ == nullptr) {
        if (file_ != nullptr) std::fclose(file_);
        openDay_ = day;
        const std::string path =
            directory_ + "/" + std::string(kPrefix) + day + std::string(kSuffix);
        // Appending keeps the lines of earlier runs on the same day.
        file_ = std::fopen(path.c_str(), "ab");
        pruneJournals(day);
    }
    if (file_ == nullptr) {
        ++failedWrites_;
        return;
    }
    const std::string line = text + "\n";
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size()) ++failedWrites_;
}

void Journal::pruneJournals(const std::string& today) {
    // The oldest day kept, by the clock.
    const std::string oldestKept =
        JournalLine::localTime(clock_() - limits_.maxAgeDays * kDayMs).substr(0, 10);
    auto files =
        filesSorted(directory_, [](const std::string& n) { return !dayOfJournalFile(n).empty(); });
    std::uintmax_t total = 0;
    for (const auto& f : files) total += sizeOf(f);
    std::error_code ec;
    for (const auto& f : files) {
        const std::string day = dayOfJournalFile(f.path().filename().string());
        // Today's file is never removed, but its size still counts towards the total.
        if (day == today) continue;
        // Days compare correctly as text. By size, files of 30, 20 and 10 MB, oldest first,
        // against a limit of 50 MB total 60; removing the first leaves 30, and the others stay.
        if (day < oldestKept || total > limits_.maxJournalBytes) {
            total -= sizeOf(f);
            fs::remove(f.path(), ec);
        }
    }
}

void Journal::prunePictures(const std::string& keep) {
    auto pictures =
        filesSorted(directory_, [](const std::string& n) { return n.ends_with(".png"); });
    std::uintmax_t total = 0;
    for (const auto& p : pictures) total += sizeOf(p);
    std::error_code ec;
    for (const auto& p : pictures) {
        if (total <= limits_.maxPictureBytes) break;
        // The picture just saved stays even if it exceeds the limit alone, because a journal line
        // is about to name it.
        if (p.path().filename() == keep) continue;
        total -= sizeOf(p);
        fs::remove(p.path(), ec);
    }
}
