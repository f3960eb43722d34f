#include "core/journal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/atomic_save.h"
#include "core/evidence_camera.h"
#include "core/journal_line.h"
#include "core/run_figures.h"
#include "core/run_look.h"

namespace fs = std::filesystem;

namespace {

// 2026-12-13 08:00:00 UTC; the journal writes local time, so the tests run
// in UTC.
constexpr std::int64_t kStart = 1797148800000LL;
// Initialised before the tests run, so the zone is set before a time is formatted. tzset makes the
// C library take up the changed TZ.
const bool kInUtc = [] {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    return true;
}();
constexpr std::int64_t kDay = 24LL * 60 * 60 * 1000;

// A folder path of its own for each test: the process id separates parallel runs, the counter
// separates tests within one. The folder is not created here, so a test that puts files in it
// before the journal runs must create it. Declare it before the journal, so that it is destroyed,
// and the folder removed, after the journal is gone.
struct TempDir {
    TempDir() {
        path = fs::temp_directory_path() /
               ("journal-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
    static inline int counter = 0;
};

std::vector<std::string> readLines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// Stands in for the screen: writes a file of exactly the given size, so that size limits can be
// worked out in bytes, or writes nothing and reports failure.
class FileCamera : public EvidenceCamera {
public:
    explicit FileCamera(std::size_t bytes, bool works = true) : bytes_(bytes), works_(works) {}
    bool savePicture(const std::string& path) override {
        if (!works_) return false;
        std::ofstream(path, std::ios::binary) << std::string(bytes_, 'x');
        return true;
    }

private:
    std::size_t bytes_;
    bool works_;
};

TEST(JournalLine, FormatsAndSplitsBackWhateverTheTextHolds) {
    struct Case {
        JournalLine line;
        std::string formatted;
    };
    // The third case holds a tab, a newline and a carriage return in its text. Each becomes a
    // space, because a raw one would split the field or the line.
    const Case cases[] = {
        {{"2026-12-13 19:04:05.123", "status", "天道令任务→开始", "", ""},
         "2026-12-13 19:04:05.123\tstatus\t天道令任务→开始"},
        {{"2026-12-13 19:04:05.123", "stop", "挂机辅助", "F12", ""},
         "2026-12-13 19:04:05.123\tstop\t挂机辅助\treason=F12"},
        {{"2026-12-13 19:04:05.123", "message", "a\tb\nc\rd", "", "x.png"},
         "2026-12-13 19:04:05.123\tmessage\ta b c d\tpicture=x.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.line.format(), c.formatted);
        const auto back = JournalLine::parse(c.formatted);
        ASSERT_TRUE(back.has_value());
        // Compared with the formatted line rather than the original text: replaced separators stay
        // spaces after parsing.
        EXPECT_EQ(back->format(), c.formatted);
        EXPECT_EQ(back->reason, c.line.reason);
        EXPECT_EQ(back->picture, c.line.picture);
    }
    // A time and a kind without a text field do not make a line.
    EXPECT_FALSE(JournalLine::parse("2026-12-13 19:04:05.123\tstatus").has_value());
    EXPECT_EQ(JournalLine::localTime(kStart + 5123), "2026-12-13 08:00:05.123");
}

TEST(Journal, OneFilePerDayOneLinePerEvent) {
    TempDir dir;
    std::atomic<std::int64_t> now = kStart;
    {
        Journal journal(dir.path.string(), [&] { return now.load(); });
        journal.record("status", "师门任务→开始");
        // The clock moves on without a flush in between, so the expected stamps hold only if an
        // event keeps the time of its record() call. The added day then sends the third event to
        // the next day's file at the same time of day, 08:00:01.500.
        now += 1500;
        journal.record("start", "挂机辅助", "menu");
        now += kDay;
        journal.record("status", "next day");
        journal.flush();
        EXPECT_EQ(journal.failedWrites(), 0u);
    }
    EXPECT_EQ(readLines(dir.path / "journal-2026-12-13.log"),
              (std::vector<std::string>{"2026-12-13 08:00:00.000\tstatus\t师门任务→开始",
                                        "2026-12-13 08:00:01.500\tstart\t挂机辅助\treason=menu"}));
    EXPECT_EQ(readLines(dir.path / "journal-2026-12-14.log"),
              (std::vector<std::string>{"2026-12-14 08:00:01.500\tstatus\tnext day"}));
}

TEST(Journal, RemovesJournalsPastTheAgeOrTheTotalSize) {
    TempDir dir;
    fs::create_directories(dir.path);
    // 40 days back, 2 days back and 1 day back; 100 bytes each; a file that is
    // not a journal stays.
    for (const char* day : {"2026-11-03", "2026-12-11", "2026-12-12"})
        std::ofstream(dir.path / (std::string("journal-") + day + ".log")) << std::string(100, 'x');
    std::ofstream(dir.path / "notes.txt") << "keep";
    Journal::Limits limits;
    // The 40-day-old file goes by the default age limit. The other two hold 200 bytes, over 150,
    // so the older one goes too; the remaining 100 bytes and today's 37-byte line fit.
    limits.maxJournalBytes = 150;
    Journal journal(
        dir.path.string(), [] { return kStart; }, limits);
    journal.record("status", "today");
    journal.flush();
    EXPECT_FALSE(fs::exists(dir.path / "journal-2026-11-03.log"));  // too old
    EXPECT_FALSE(fs::exists(dir.path / "journal-2026-12-11.log"));  // oldest over the size
    EXPECT_TRUE(fs::exists(dir.path / "journal-2026-12-12.log"));
    EXPECT_TRUE(fs::exists(dir.path / "journal-2026-12-13.log"));
    EXPECT_TRUE(fs::exists(dir.path / "notes.txt"));
}

TEST(Journal, AProblemNamesItsPictureAndPicturesStayWithinTheirLimit) {
    TempDir dir;
    std::atomic<std::int64_t> now = kStart;
    FileCamera camera(400);
    Journal::Limits limits;
    limits.maxPictureBytes = 1000;  // two pictures fit, the third pushes the oldest out
    Journal journal(
        dir.path.string(), [&] { return now.load(); }, limits);
    journal.setCamera(&camera);
    for (int i = 0; i < 3; ++i) {
        // The clock advances a second per problem, which gives each picture a name of its own.
        journal.recordProblem("watchdog", "stuck " + std::to_string(i), "reload");
        now += 1000;
    }
    journal.flush();
    const auto lines = readLines(dir.path / "journal-2026-12-13.log");
    // Must stop the test on a mismatch, since lines[0] to lines[2] are indexed below.
    ASSERT_EQ(lines.size(), 3u);
    const auto first = JournalLine::parse(lines[0]);
    const auto last = JournalLine::parse(lines[2]);
    // The name is the date, the time of day down to milliseconds without separators, and the kind
    // of the problem.
    EXPECT_EQ(first->picture, "2026-12-13_080000000_watchdog.png");
    EXPECT_EQ(last->picture, "2026-12-13_080002000_watchdog.png");
    // Three pictures make 1200 bytes, over 1000; without the oldest, 800 remain. The journal line
    // still names the removed picture, so a reader must expect names without a file.
    EXPECT_FALSE(fs::exists(dir.path / first->picture));
    EXPECT_TRUE(fs::exists(dir.path / JournalLine::parse(lines[1])->picture));
    EXPECT_TRUE(fs::exists(dir.path / last->picture));
    // Counts pictures written, not those still on disk.
    EXPECT_EQ(journal.picturesSaved(), 3u);
}

TEST(Journal, FailuresAreCountedNotThrown) {
    TempDir dir;
    fs::create_directories(dir.path);
    // The journal's folder is a file: nothing can be written there.
    const fs::path blocked = dir.path / "logs";
    std::ofstream(blocked) << "a file";
    FileCamera camera(10, false);
    Journal journal(blocked.string(), [] { return kStart; });
    journal.setCamera(&camera);
    EXPECT_NO_THROW(journal.record("status", "x"));
    EXPECT_NO_THROW(journal.recordProblem("message", "y"));
    journal.flush();
    EXPECT_EQ(journal.failedWrites(), 3u);  // two lines and the picture
}

// What the warning stream received.
std::string contentOf(std::FILE* stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string out;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) out += static_cast<char>(c);
    return out;
}

struct Unwritable {
    const char* id;
    // Puts the obstacle in the way of the journal folder, or takes it away.
    void (*block)(const fs::path& logs);
    void (*unblock)(const fs::path& logs);
    const char* reason;  // a part of the reason given
};

std::ostream& operator<<(std::ostream& os, const Unwritable& c) { return os << c.id; }

class UnwritableJournal : public testing::TestWithParam<Unwritable> {};

// A journal that cannot be written loses its lines without a throw; each
// lost line is counted with the reason, the first loss is told once on the
// warning stream, and once the cause is gone the lines are written again.
TEST_P(UnwritableJournal, CountsTheLostLinesAndTellsOnce) {
    const Unwritable& c = GetParam();
    TempDir dir;
    fs::create_directories(dir.path);
    const fs::path logs = dir.path / "logs";
    c.block(logs);
    std::FILE* warnings = std::tmpfile();
    ASSERT_NE(warnings, nullptr);
    {
        Journal journal(logs.string(), [] { return kStart; });
        journal.setWarningStream(warnings);
        EXPECT_EQ(journal.lostLines(), 0u);
        EXPECT_EQ(journal.lastLoss(), "");
        for (int i = 0; i < 3; ++i) {
            EXPECT_NO_THROW(journal.record("status", "x" + std::to_string(i)));
            journal.flush();
        }
        EXPECT_EQ(journal.lostLines(), 3u);
        EXPECT_NE(journal.lastLoss().find("journal-2026-12-13.log"), std::string::npos)
            << journal.lastLoss();
        EXPECT_NE(journal.lastLoss().find(c.reason), std::string::npos) << journal.lastLoss();

        c.unblock(logs);
        journal.record("status", "back");
        journal.flush();
        EXPECT_EQ(journal.lostLines(), 3u);
        const auto lines = readLines(logs / "journal-2026-12-13.log");
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find("back"), std::string::npos);
    }
    const std::string told = contentOf(warnings);
    std::fclose(warnings);
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_NE(told.find(logs.string()), std::string::npos) << told;
}

INSTANTIATE_TEST_SUITE_P(
    Journal, UnwritableJournal,
    testing::Values(
        Unwritable{"logs_is_a_file", [](const fs::path& logs) { std::ofstream(logs) << "a file"; },
                   [](const fs::path& logs) { fs::remove(logs); }, "Not a directory"},
        Unwritable{"disk_full",
                   [](const fs::path& logs) {
                       fs::create_directories(logs);
                       fs::create_symlink("/dev/full", logs / "journal-2026-12-13.log");
                   },
                   [](const fs::path& logs) { fs::remove(logs / "journal-2026-12-13.log"); },
                   "No space left"}),
    [](const testing::TestParamInfo<Unwritable>& info) { return std::string(info.param.id); });

// A read-only journal folder, written by an unprivileged user (the tests may
// run as root, who may write anywhere), in a child process.
TEST(Journal, ReadOnlyFolderLosesItsLinesCounted) {
    constexpr uid_t kNobody = 65534;
    TempDir dir;
    const fs::path logs = dir.path / "logs";
    fs::create_directories(logs);
    fs::permissions(dir.path,
                    fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    fs::permissions(logs, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(3);
        std::FILE* warnings = std::tmpfile();
        Journal journal(logs.string(), [] { return kStart; });
        journal.setWarningStream(warnings);
        journal.record("status", "a");
        journal.record("status", "b");
        journal.flush();
        const bool ok = journal.lostLines() == 2 &&
                        journal.lastLoss().find("Permission denied") != std::string::npos &&
                        !fs::exists(logs / "journal-2026-12-13.log");
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not counted as lost; 3: could not drop root";
}

// A queue that is full drops the line: it is lost too.
TEST(Journal, DroppedLinesAreLost) {
    TempDir dir;
    Journal::Limits limits;
    limits.maxQueuedLines = 0;
    std::FILE* warnings = std::tmpfile();
    Journal journal(
        dir.path.string(), [] { return kStart; }, limits);
    journal.setWarningStream(warnings);
    journal.record("status", "a");
    journal.record("status", "b");
    EXPECT_EQ(journal.lostLines(), 2u);
    EXPECT_EQ(journal.droppedLines(), 2u);
    EXPECT_NE(journal.lastLoss(), "");
    const std::string told = contentOf(warnings);
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    std::fclose(warnings);
}

TEST(RunFigures, CountsTodaysWorkAndStartsAfreshOnANewDay) {
    const std::string day1 = "2026-12-13 10:00:00.000";
    const std::string day2 = "2026-12-14 00:00:01.000";
    const std::vector<JournalLine> lines = {
        {day1, "start", "挂机辅助", "menu", ""},     {day1, "status", "师门任务→开始", "", ""},
        {day1, "status", "师门任务→结束", "", ""},   {day1, "reward", "领取在线奖励", "", ""},
        {day1, "dig", "宝图 100,200", "", ""},       {day1, "start", "挂机辅助", "recovery", ""},
        {day1, "start", "自动挖宝", "watchdog", ""}, {day1, "status", "运镖任务→结束", "", ""},
    };
    RunFigures figures;
    for (const auto& l : lines) figures.add(l, 0);
    // Only the two lines ending in →结束 count as tasks, not the →开始 one. Of the three starts, those
    // with reason recovery and watchdog count as recoveries; the menu start does not.
    EXPECT_EQ(figures.counts(), "任务 2  宝图 1  奖励 1  恢复 2");
    // 3,723,000 ms is 3723 s: 1 hour, 2 minutes and 3 seconds.
    EXPECT_EQ(figures.text(3'723'000), "运行 1:02:03  任务 2  宝图 1  奖励 1  恢复 2");
    figures.add({day1, "stop", "自动挖宝", "F12", ""}, 0);
    // The stop removes the running time from the text but keeps the day's counts.
    EXPECT_EQ(figures.text(3'723'000), "任务 2  宝图 1  奖励 1  恢复 2");
    // The first line with a later date clears the counts and is then counted itself, hence one
    // task rather than zero.
    figures.add({day2, "status", "师门任务→结束", "", ""}, 0);
    EXPECT_EQ(figures.counts(), "任务 1  宝图 0  奖励 0  恢复 0");
}

// The guard's restarts are recoveries; a list walked to its end keeps the
// mode started, and its running time, until the user stops it.
TEST(RunFigures, TheGuardRecoversAndTheWalkedListKeepsTheTime) {
    const std::string day = "2026-12-13 10:00:00.000";
    RunFigures figures;
    figures.add({day, "start", "挂机辅助", "menu", ""}, 0);
    figures.add({day, "game", "游戏画面丢失: 浏览器显示错误页", "lost", ""}, 60'000);
    figures.add({day, "stop", "挂机辅助", "guard", ""}, 60'000);
    EXPECT_EQ(figures.text(120'000), "运行 0:02:00  任务 0  宝图 0  奖励 0  恢复 0");
    figures.add({day, "start", "挂机辅助", "guard", ""}, 120'000);
    EXPECT_EQ(figures.text(180'000), "运行 0:03:00  任务 0  宝图 0  奖励 0  恢复 1");
    figures.add({day, "stop", "挂机辅助", "end", ""}, 0);
    EXPECT_TRUE(figures.running());
    figures.add({day, "stop", "挂机辅助", "F12", ""}, 0);
    EXPECT_FALSE(figures.running());
}

// The running time of a mode goes on across its recoveries on the same day;
// another mode, a start by the user or a new day counts from 0 again.
TEST(RunFigures, RunningTimeGoesOnAcrossRecoveriesOfTheSameMode) {
    const std::string day1 = "2026-12-13 10:00:00.000";
    const std::string day2 = "2026-12-14 00:10:00.000";
    constexpr std::int64_t kMinute = 60'000;
    struct Step {
        JournalLine line;
        std::int64_t atMs;
        std::string shownAfter;  // the running time at the next step's time
    };
    const std::vector<Step> steps = {
        {{day1, "start", "挂机辅助", "menu", ""}, 0, "0:15:00"},
        // The monitor's recovery: 15 minutes run, the restart goes on from there.
        {{day1, "stop", "挂机辅助", "recovery", ""}, 15 * kMinute, ""},
        {{day1, "start", "挂机辅助", "recovery", ""}, 15 * kMinute + 7'000, "0:20:00"},
        // The watchdog's restart counts on too.
        {{day1, "stop", "挂机辅助", "watchdog", ""}, 20 * kMinute + 7'000, ""},
        {{day1, "start", "挂机辅助", "watchdog", ""}, 21 * kMinute, "0:21:00"},
        // The digger recovered into the idle assistant: another mode.
        {{day1, "stop", "挂机辅助", "F12", ""}, 22 * kMinute, ""},
        {{day1, "start", "自动挖宝", "menu", ""}, 30 * kMinute, "0:02:00"},
        {{day1, "stop", "自动挖宝", "recovery", ""}, 32 * kMinute, ""},
        {{day1, "start", "挂机辅助", "recovery", ""}, 32 * kMinute, "0:01:00"},
        // The user's own start begins at 0.
        {{day1, "stop", "挂机辅助", "menu", ""}, 33 * kMinute, ""},
        {{day1, "start", "挂机辅助", "menu", ""}, 40 * kMinute, "0:05:00"},
        // A recovery after midnight starts the new day's time.
        {{day1, "stop", "挂机辅助", "recovery", ""}, 45 * kMinute, ""},
        {{day2, "start", "挂机辅助", "recovery", ""}, 50 * kMinute, "0:01:00"},
    };
    RunFigures figures;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        figures.add(steps[i].line, steps[i].atMs);
        if (steps[i].shownAfter.empty()) continue;
        const std::int64_t next = i + 1 < steps.size() ? steps[i + 1].atMs : 51 * kMinute;
        SCOPED_TRACE(i);
        EXPECT_TRUE(figures.text(next).starts_with("运行 " + steps[i].shownAfter + " "))
            << figures.text(next);
    }
}

// "Done today" for the schedule: only a list walked to its end on that day;
// a stop by the user or an error is not.
TEST(RunFigures, TellWhetherTheListEndedOnADay) {
    const std::string day1 = "2026-12-13 10:00:00.000";
    const std::string day2 = "2026-12-14 08:00:00.000";
    RunFigures figures;
    figures.add({day1, "stop", "挂机辅助", "F12", ""}, 0);
    figures.add({day1, "stop", "挂机辅助", "error", ""}, 0);
    figures.add({day1, "stop", "自动挖宝", "end", ""}, 0);
    EXPECT_FALSE(figures.listEndedOn("挂机辅助", "2026-12-13"));
    figures.add({day1, "stop", "挂机辅助", "end", ""}, 0);
    EXPECT_TRUE(figures.listEndedOn("挂机辅助", "2026-12-13"));
    // Asked on the next day before any line of it: not done.
    EXPECT_FALSE(figures.listEndedOn("挂机辅助", "2026-12-14"));
    figures.add({day2, "start", "挂机辅助", "schedule", ""}, 0);
    EXPECT_FALSE(figures.listEndedOn("挂机辅助", "2026-12-14"));
}

TEST(RunFigures, SurviveARestartByReadingTodaysJournal) {
    TempDir dir;
    {
        Journal journal(dir.path.string(), [] { return kStart; });
        journal.record("status", "百炼任务→结束");
        journal.record("reward", "领取在线奖励");
        journal.flush();
    }
    RunFigures figures;
    figures.addFile((dir.path / "journal-2026-12-13.log").string());
    // A file that does not exist adds nothing and leaves the counts as they were.
    figures.addFile((dir.path / "missing.log").string());
    EXPECT_EQ(figures.counts(), "任务 1  宝图 0  奖励 1  恢复 0");
    EXPECT_FALSE(figures.running());
}

// A picture or file written through a temporary name: whole or not at all.
TEST(SaveThroughTemporary, AFailedWriteLeavesNothingBehind) {
    struct Case {
        const char* what;
        bool writes;     // the writer puts bytes into the temporary file
        bool reports;    // what the writer returns
        bool fileAfter;  // a file at the path afterwards
    };
    const Case cases[] = {
        {"written", true, true, true},
        {"the disk filled up half way", true, false, false},
        {"nothing written, success reported", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        fs::create_directories(dir.path);
        const std::string path = (dir.path / "evidence.png").string();
        const bool ok = saveThroughTemporary(path, [&](const std::string& temporary) {
            std::ofstream out(temporary, std::ios::binary);
            if (c.writes) out << "PNG bytes";
            return c.reports;
        });
        EXPECT_EQ(ok, c.fileAfter);
        EXPECT_EQ(fs::exists(path), c.fileAfter);
        int files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path)) ++files;
        EXPECT_EQ(files, c.fileAfter ? 1 : 0) << "a temporary file was left";
    }
}

}  // namespace

namespace {
// The tray's look: a problem shows until the user starts or stops a mode;
// the recovery's own restart does not hide it.
TEST(RunLook, AProblemShowsUntilTheUserStartsOrStops) {
    using Look = RunLook::Look;
    const std::string t = "2026-12-13 10:00:00.000";
    struct Step {
        JournalLine line;
        MenuState menus;
        Look look;
    };
    const std::vector<Step> steps = {
        {{t, "start", "挂机辅助", "schedule", ""}, MenuState::AssistantStarted, Look::Running},
        {{t, "status", "师门任务→开始", "", ""}, MenuState::AssistantStarted, Look::Running},
        {{t, "monitor", "断线提示", "", "x.png"}, MenuState::AssistantStarted, Look::Problem},
        {{t, "stop", "挂机辅助", "recovery", ""}, MenuState::Idle, Look::Problem},
        {{t, "start", "挂机辅助", "recovery", ""}, MenuState::AssistantStarted, Look::Problem},
        {{t, "stop", "挂机辅助", "F12", ""}, MenuState::Idle, Look::Stopped},
        {{t, "start", "自动挖宝", "menu", ""}, MenuState::DiggerStarted, Look::Running},
        {{t, "message", "Sorry,找不到宝藏图!", "", ""}, MenuState::DiggerStarted, Look::Problem},
        {{t, "stop", "自动挖宝", "gave up", ""}, MenuState::Idle, Look::Problem},
        {{t, "start", "挂机辅助", "menu", ""}, MenuState::AssistantStarted, Look::Running},
        {{t, "monitor", "可领取", "", ""}, MenuState::AssistantStarted, Look::Running},
        {{t, "stop", "挂机辅助", "end", ""}, MenuState::AssistantStarted, Look::Running},
        {{t, "stop", "挂机辅助", "error", ""}, MenuState::AssistantStarted, Look::Problem},
        // The game guard's loss stays through its own restart and the game's return.
        {{t, "start", "挂机辅助", "menu", ""}, MenuState::AssistantStarted, Look::Running},
        {{t, "game", "游戏画面丢失: 浏览器显示错误页", "lost", ""},
         MenuState::AssistantStarted,
         Look::Problem},
        {{t, "stop", "挂机辅助", "guard", ""}, MenuState::AssistantStarted, Look::Problem},
        {{t, "start", "挂机辅助", "guard", ""}, MenuState::AssistantStarted, Look::Problem},
        {{t, "game", "游戏画面恢复", "back", ""}, MenuState::AssistantStarted, Look::Problem},
        {{t, "stop", "挂机辅助", "F12", ""}, MenuState::Idle, Look::Stopped},
        // A recovery refused for want of data.
        {{t, "refused", "Plugin/关闭.bmp：缺少这个文件", "recovery", ""},
         MenuState::Idle,
         Look::Problem},
    };
    RunLook look;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        look.note(steps[i].line);
        EXPECT_EQ(look.look(steps[i].menus), steps[i].look);
    }
    EXPECT_EQ(look.problem(), "Plugin/关闭.bmp：缺少这个文件");
}
}  // namespace
