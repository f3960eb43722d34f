// The real thread launcher when the system refuses a thread: the launch
// throws and leaves nothing behind that the exit would wait for.
#include "core/thread_launcher.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <system_error>

namespace {
using namespace std::chrono_literals;

// The process's current address-space size in bytes.
long long addressSpaceBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0;
    statm >> pages;
    return pages * 4096;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// In a child process whose address space has no room for another thread's
// stack: the launch throws, joinAll finds nothing to wait for and returns at
// once, and a launch after the limit is lifted works.
TEST(RealThreadLauncherDeathTest, ThreadThatCannotStartLeavesNothingToWaitFor) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RealThreadLauncher launcher;
            rlimit old{};
            getrlimit(RLIMIT_AS, &old);
            rlimit tight = old;
            tight.rlim_cur = static_cast<rlim_t>(addressSpaceBytes() + (1 << 20));
            setrlimit(RLIMIT_AS, &tight);
            bool threw = false;
            try {
                launcher.launch("worker", {}, [] {});
            } catch (const std::system_error&) {
                threw = true;
            }
            setrlimit(RLIMIT_AS, &old);
            const auto before = std::chrono::steady_clock::now();
            const bool allEnded = launcher.joinAll(3s);
            const bool quick = std::chrono::steady_clock::now() - before < 1s;
            launcher.launch("worker", {}, [] {});
            const bool laterEnded = launcher.joinAll(3s);
            std::exit(threw && allEnded && quick && launcher.running() == 0 && laterEnded ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
}  // namespace
