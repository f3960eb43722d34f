/*
 * Appends journal lines to one file per day through a background thread. A recording call formats
 * its line, shows it to the listener and queues it; the writer takes the whole queue at once,
 * groups it by day and writes. mutex_ guards the queue and the queued_ and written_ counts, and
 * changed_ wakes both the writer and flush(). Lines that find the queue full or cannot be written
 * are counted through noteLoss. Opening a day's file prunes old journals, and saving a picture
 * prunes old pictures.
 */
#include "core/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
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
    if (name.size() != kPrefix.size() + 10 + kSuffix.size()) return {};
    return name.substr(kPrefix.size(), 10);
}

// Regular files of dir whose names pass keep, sorted by name.
std::vector<fs::directory_entry> filesSorted(const std::string& dir,
                                             const std::function<bool(const std::string&)>& keep) {
    std::vector<fs::directory_entry> out;
    std::error_code ec;
    // A folder that cannot be read gives an empty list, and an error on the way ends the walk with
    // what was gathered so far.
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
    // On an error file_size returns the largest value of its type, which would wreck the totals,
    // so such a file counts as 0.
    return ec ? 0 : size;
}
}  // namespace

Journal::Journal(std::string directory, Clock clock)
    : Journal(std::move(directory), std::move(clock), Limits{}) {}

Journal::Journal(std::string directory, Clock clock, Limits limits)
    : directory_(std::move(directory)), clock_(std::move(clock)), limits_(limits) {
    std::error_code ec;
    fs::create_directories(directory_, ec);
    // Started last, when the members the loop uses are set up. A folder that could not be made
    // above is tried again in openDay.
    writer_ = std::jthread([this](std::stop_token stop) { writerLoop(stop); });
}

Journal::~Journal() {
    writer_.request_stop();
    changed_.notify_all();
    // The writer empties the queue before it ends, and it uses fd_ until then, so the join must
    // come before the close.
    writer_.join();
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t Journal::systemClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Journal::setListener(Listener listener) {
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
    // The picture is saved first, on the calling thread, so that the line can carry its file name;
    // both use the same time. Without a camera, or when saving fails, the line goes out with no
    // picture.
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
        ++failedWrites_;
        return {};
    }
    ++picturesSaved_;
    prunePictures(name);
    return name;
}

void Journal::enqueue(JournalLine line) {
    {
        // The listener runs on the recording thread under listenerMutex_, so a setListener call
        // from another thread waits until it returns. It is shown the line even when the full
        // queue then drops it.
        std::lock_guard lock(listenerMutex_);
        if (listener_) listener_(line);
    }
    {
        std::lock_guard lock(mutex_);
        // A dropped line does not raise queued_, so flush() never waits for it. noteLoss runs with
        // mutex_ held here and therefore must not take that lock itself.
        if (queue_.size() >= limits_.maxQueuedLines) {
            ++droppedLines_;
            noteLoss(1, "日志写入跟不上，等待写入的行已满");
            return;
        }
        queue_.emplace_back(line.time.substr(0, 10), line.format());
        ++queued_;
    }
    changed_.notify_all();
}

void Journal::flush() {
    std::unique_lock lock(mutex_);
    // Waits only for lines queued before this call: with queued_ at 12 it returns once written_
    // reaches 12, though a 13th may be waiting. written_ also counts lines that were lost, so a
    // full disk does not block it for good.
    const std::uint64_t target = queued_;
    changed_.wait(lock, [&] { return written_ >= target; });
}

void Journal::writerLoop(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (true) {
        // A stop request ends the wait too, but the loop returns only when the queue is empty, so
        // lines queued before the stop are still handled.
        changed_.wait(lock, stop, [&] { return !queue_.empty(); });
        if (queue_.empty()) return;  // stop requested with nothing left
        auto batch = std::move(queue_);
        queue_.clear();
        // Unlocked during the disk work, so that recording threads do not wait for it.
        lock.unlock();
        // The lines of one day go to its file in one write.
        for (std::size_t i = 0; i < batch.size();) {
            std::vector<const std::string*> lines;
            std::size_t j = i;
            // Takes the run of neighbouring lines with the same day: a batch around midnight with
            // two lines of the 13th and one of the 14th makes two writeDay calls.
            for (; j < batch.size() && batch[j].first == batch[i].first; ++j)
                lines.push_back(&batch[j].second);
            writeDay(batch[i].first, lines);
            i = j;
        }
        lock.lock();
        written_ += batch.size();
        changed_.notify_all();
    }
}

std::string Journal::lastLoss() const {
    std::lock_guard lock(lossMutex_);
    return lastLoss_;
}

void Journal::noteLoss(std::uint64_t lines, std::string why) {
    lostLines_ += lines;
    {
        std::lock_guard lock(lossMutex_);
        lastLoss_ = why;
    }
    // The first loss sets the flag and may print the warning; while it is set, later losses only
    // update the count and the last reason.
    if (lossTold_.exchange(true)) return;
    if (std::FILE* out = warnings_.load()) {
        std::fprintf(out,
                     "日志无法写入（%s）：%s。辅助照常运行，丢失的行数标在主窗口的运行数字旁。\n",
                     directory_.c_str(), why.c_str());
        std::fflush(out);
    }
}

bool Journal::openDay(const std::string& day) {
    // After a failed open or write fd_ is -1, so the same day is opened again for the next lines.
    if (day == openDay_ && fd_ >= 0) return true;
    if (fd_ >= 0) ::close(fd_);
    openDay_ = day;
    const std::string path = directory_ + "/" + std::string(kPrefix) + day + std::string(kSuffix);
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
    fd_ = ::open(path.c_str(), flags, 0644);
    if (fd_ < 0 && errno == ENOENT) {
        // The folder went away while the program ran: make it again.
        std::error_code ec;
        fs::create_directories(directory_, ec);
        fd_ = ::open(path.c_str(), flags, 0644);
    }
    // Pruning makes system calls that can change errno, so the reason for a failed open is kept
    // and put back for writeDay to report.
    const int error = errno;
    pruneJournals(day);
    if (fd_ >= 0) return true;
    errno = error;
    return false;
}

void Journal::writeDay(const std::string& day, const std::vector<const std::string*>& lines) {
    std::string bytes;
    std::vector<std::size_t> ends;
    for (const std::string* line : lines) {
        // ends holds the offset just past each line's newline. Lines of 30 and 50 bytes end at 31
        // and 82; if writing stops after 40 bytes, only the second counts as lost.
        bytes.append(*line).push_back('\n');
        ends.push_back(bytes.size());
    }
    const std::string path = directory_ + "/" + std::string(kPrefix) + day + std::string(kSuffix);
    std::size_t done = 0;
    std::string why;
    if (!openDay(day)) {
        why = "无法打开 " + path + "：" + std::strerror(errno);
    } else {
        while (done < bytes.size()) {
            // write may take only part of the bytes, so the loop goes on from done. An interrupted
            // call is simply repeated.
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                why = "无法写入 " + path + "：" + std::strerror(n < 0 ? errno : ENOSPC);
                // Opened afresh for the next lines, in case the cause is gone.
                ::close(fd_);
                fd_ = -1;
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    // A line counts as written when all of it is in the file.
    const auto lost = static_cast<std::uint64_t>(
        std::count_if(ends.begin(), ends.end(), [&](std::size_t end) { return end > done; }));
    if (lost == 0) return;
    failedWrites_ += lost;
    noteLoss(lost, std::move(why));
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
    // Files come oldest first, so the size limit also takes the oldest days first. Today's file
    // counts towards the total but stays. With maxAgeDays at 7 on 2026-12-13, the 6th is kept by
    // age and the 5th goes.
    for (const auto& f : files) {
        const std::string day = dayOfJournalFile(f.path().filename().string());
        if (day == today) continue;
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
        // The names sort by time, so the oldest pictures go first, until the rest fits. The
        // picture just saved stays even if it alone exceeds the limit, because its line is about
        // to name it.
        if (total <= limits_.maxPictureBytes) break;
        if (p.path().filename() == keep) continue;
        total -= sizeOf(p);
        fs::remove(p.path(), ec);
    }
}
