#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/journal_line.h"

class EvidenceCamera;

// The run journal: one UTF-8 file per local day in a folder (logs/ in the run
// directory), one line per event (see JournalLine). Recording formats the
// line and queues it; a background thread appends it, so a slow or failing
// disk never holds up the automation. A full queue drops the line and a
// failed write is counted; neither throws. Lines that are lost either way
// are counted with the last reason, and the first loss is told once on the
// warning stream (stderr), so that a journal that cannot be written does not
// go unnoticed while the modes go on.
//
// Problems (a disconnect notice, a message box of failure, the watchdog, a
// mode ended by an error) also get a picture of the client area beside the
// journal, named in the line.
//
// Old journal files are removed past an age or a total size, old pictures
// past a total size, oldest first. The clock is injected (milliseconds since
// the epoch) so that the simulator can run the journal in virtual time.
class Journal {
public:
    using Clock = std::function<std::int64_t()>;
    using Listener = std::function<void(const JournalLine&)>;
    struct Limits {
        int maxAgeDays = 30;
        std::uintmax_t maxJournalBytes = 50u << 20;
        std::uintmax_t maxPictureBytes = 200u << 20;
        std::size_t maxQueuedLines = 10000;
    };

    Journal(std::string directory, Clock clock);
    Journal(std::string directory, Clock clock, Limits limits);
    // Writes what is queued, then ends the writer.
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // The wall clock: milliseconds since the epoch.
    static std::int64_t systemClockMs();

    void setCamera(EvidenceCamera* camera) { camera_ = camera; }
    // Called with every recorded line, on the recording thread; keep it cheap.
    void setListener(Listener listener);

    // From any thread.
    void record(std::string_view kind, std::string_view text, std::string_view reason = {});
    // A problem: saves the client area first and names the picture in the line.
    void recordProblem(std::string_view kind, std::string_view text, std::string_view reason = {});

    // Waits until every line recorded so far has been written (or failed).
    void flush();

    const std::string& directory() const { return directory_; }
    // The journal file of the day of msSinceEpoch.
    std::string pathOfDay(std::int64_t msSinceEpoch) const;
    std::string todayPath() const { return pathOfDay(clock_()); }

    std::uint64_t failedWrites() const { return failedWrites_; }
    std::uint64_t droppedLines() const { return droppedLines_; }
    std::uint64_t picturesSaved() const { return picturesSaved_; }
    // Lines that never reached the file: dropped or failed to be written.
    std::uint64_t lostLines() const { return lostLines_; }
    // Why the last line was lost, empty while none was.
    std::string lastLoss() const;
    // Where the first loss is told; stderr unless set. From any thread.
    void setWarningStream(std::FILE* stream) { warnings_ = stream; }

private:
    void enqueue(JournalLine line);
    void writerLoop(std::stop_token stop);
    void writeDay(const std::string& day, const std::vector<const std::string*>& lines);
    bool openDay(const std::string& day);
    void noteLoss(std::uint64_t lines, std::string why);
    void pruneJournals(const std::string& today);
    void prunePictures(const std::string& keep);
    std::string savePicture(const std::string& time, std::string_view kind);

    std::string directory_;
    Clock clock_;
    Limits limits_;
    EvidenceCamera* camera_ = nullptr;

    std::mutex listenerMutex_;
    Listener listener_;

    std::mutex mutex_;
    std::condition_variable_any changed_;
    // Queued lines with the day (YYYY-MM-DD) each belongs to.
    std::deque<std::pair<std::string, std::string>> queue_;
    std::uint64_t queued_ = 0;
    std::uint64_t written_ = 0;

    std::atomic<std::uint64_t> failedWrites_{0};
    std::atomic<std::uint64_t> droppedLines_{0};
    std::atomic<std::uint64_t> picturesSaved_{0};
    std::atomic<std::uint64_t> lostLines_{0};
    std::atomic<bool> lossTold_{false};
    std::atomic<std::FILE*> warnings_{stderr};
    mutable std::mutex lossMutex_;
    std::string lastLoss_;

    // Writer thread only: the journal file open for appending, and its day.
    std::string openDay_;
    int fd_ = -1;

    std::jthread writer_;
};
