/*
 * Puts SettingsFile under stress from killed processes and from racing threads. One test forks a
 * child that rewrites a large file without end, kills it at a random moment and compares the bytes
 * left behind with three states computed beforehand. The other lets four threads write through one
 * shared object while a reader polls through its own. Both check the same rule: a write replaces
 * the content as a whole, so neither a half-written file nor a lost change may show.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "settings/settings_file.h"
#include "settings_test_support.h"

namespace {

// A file large enough that writing it takes a while, and two batches that
// flip a block of items between two states of different lengths.
struct TwoStates {
    std::string base;
    std::vector<SettingsFile::Item> toA;
    std::vector<SettingsFile::Item> toB;
};

// With base holding 20 keys set to a, toB gives key i the text 新的值 and i * 3 letters b: none for
// key 0, 57 for key 19. Differing lengths shift the bytes behind them, so a mix of old and new
// content shows in a byte comparison.
TwoStates makeTwoStates() {
    TwoStates s;
    std::string text;
    for (int i = 0; i < 3000; ++i) text += ";padding line " + std::to_string(i) + " 任务说明\r\n";
    text += "[配置]\r\n";
    for (int i = 0; i < 20; ++i) {
        const std::string key = "项目" + std::to_string(i);
        text += key + "=a\r\n";
        s.toA.push_back({"配置", key, "a"});
        s.toB.push_back({"配置", key, "新的值" + std::string(i * 3, 'b')});
    }
    text += "[任务]\r\n师门任务=真\r\n";
    s.base = G(text);
    // toA has no entry for this section, so it stays once added, and being last in the file it
    // leaves the bytes of the first state as a prefix.
    s.toB.push_back({"新节", "键", "值"});
    return s;
}

std::vector<std::string> leftovers(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (name != "Config.ini" && name != "b.ini") names.push_back(name);
    }
    return names;
}

TEST(SettingsFileStress, ProcessKilledDuringWritesLeavesOldOrNewContent) {
    const TwoStates states = makeTwoStates();
    TempDir dir;
    const std::string path = dir.file("Config.ini");

    // The exact bytes of both states.
    const std::string stateA = states.base;
    putBytes(dir.file("b.ini"), stateA);
    SettingsFile(dir.file("b.ini")).writeSettings(states.toB);
    const std::string stateB = getBytes(dir.file("b.ini"));
    ASSERT_NE(stateA, stateB);
    {
        // B back to A gives A again, byte for byte, except the added section.
        putBytes(path, stateB);
        SettingsFile(path).writeSettings(states.toA);
        ASSERT_EQ(getBytes(path).substr(0, stateA.size()), stateA);
    }
    // The child's loop can leave three contents: the original, state B, and this one, which still
    // has the section that toB added.
    const std::string stateBackToA = getBytes(path);
    putBytes(path, stateA);

    std::mt19937 rng(20261213);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    int sawA = 0, sawB = 0, sawBackToA = 0;
    // The file is not reset between rounds, so the original can be seen only until some child
    // completes its first write.
    for (int round = 0; round < 200; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child loops until SIGKILL, which it cannot catch, so no cleanup code of its own
        // runs.
        if (child == 0) {
            SettingsFile settings(path);
            while (true) {
                settings.writeSettings(states.toB);
                settings.writeSettings(states.toA);
            }
        }
        ::usleep(static_cast<useconds_t>(delayUs(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        const std::string now = getBytes(path);
        if (now == stateA)
            ++sawA;
        else if (now == stateB)
            ++sawB;
        else if (now == stateBackToA)
            ++sawBackToA;
        else
            FAIL() << "torn file after round " << round << ", size " << now.size();
    }
    std::printf("killed 200 writers: original %d, state B %d, back to A %d\n", sawA, sawB,
                sawBackToA);

    // The next write clears the temporary files that the killed writers left.
    SettingsFile(path).writeSetting("任务", "师门任务", "假");
    EXPECT_EQ(leftovers(dir.path()), std::vector<std::string>{});
    EXPECT_EQ(SettingsFile(path).readSetting("任务", "师门任务", "?"), "假");
}

TEST(SettingsFileStress, ConcurrentWritersLoseNothingAndReadersSeeOldOrNew) {
    TempDir dir;
    const std::string path = dir.file("Config.ini");
    SettingsFile settings(path);
    settings.writeSetting("共享", "开关", "old");

    constexpr int kWriters = 4;
    constexpr int kWritesEach = 40;
    std::atomic<bool> writing{true};
    std::atomic<int> badReads{0};
    std::atomic<int> reads{0};

    std::thread reader([&] {
        SettingsFile own(path);
        while (writing) {
            std::string v = own.readSetting("共享", "开关", "missing");
            if (v != "old" && v != "new") ++badReads;
            ++reads;
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < kWritesEach; ++i) {
                // Sections are private to a thread, giving 4 * 40 = 160 items with distinct names;
                // one that is gone at the end means a writer saved over another's change from an
                // outdated copy.
                const std::string section = "线程" + std::to_string(w);
                // Odd steps also set the shared switch: i = 1 gives old and i = 3 gives new.
                if (i % 2 == 0)
                    settings.writeSetting(section, "键" + std::to_string(i), std::to_string(i));
                else
                    settings.writeSettings({{section, "键" + std::to_string(i), std::to_string(i)},
                                            {"共享", "开关", (i / 2) % 2 ? "new" : "old"}});
            }
        });
    }
    for (auto& t : writers) t.join();
    writing = false;
    reader.join();

    EXPECT_EQ(badReads, 0) << "of " << reads << " reads";
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kWritesEach; ++i)
            EXPECT_EQ(
                settings.readSetting("线程" + std::to_string(w), "键" + std::to_string(i), ""),
                std::to_string(i))
                << w << "/" << i;
}

}  // namespace
