/*
 * Checks that a stop request cuts short or forbids the waits of a thread holding a StopScope, and
 * that RealPacer applies its time scale to both its waits and its clock. The tests use real time,
 * so their bounds are loose enough for a busy machine.
 */
#include "core/stop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/real_pacer.h"

TEST(Stop, WaitWithoutStopRunsToItsEnd) {
    RealPacer pacer;
    std::stop_source source;
    StopScope scope(source.get_token());
    const auto start = std::chrono::steady_clock::now();
    pacer.sleep(30);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(Stop, StopRequestEndsALongWaitFromAnotherThread) {
    RealPacer pacer;
    std::stop_source source;
    bool stopped = false;
    std::thread worker([&] {
        StopScope scope(source.get_token());
        try {
            pacer.sleep(40000);
        } catch (const Stopped&) {
            stopped = true;
        }
    });
    // Gives the worker time to enter its wait. If it starts later, the sleep still throws, because
    // the request stays set on the token.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto requested = std::chrono::steady_clock::now();
    source.request_stop();
    // Joining first orders the worker's write to the plain bool before the read below.
    worker.join();
    EXPECT_TRUE(stopped);
    // The 40-second wait must not have run out.
    EXPECT_LT(std::chrono::steady_clock::now() - requested, std::chrono::seconds(10));
}

TEST(Stop, AStoppedThreadThrowsAtItsNextWaitWithoutWaiting) {
    RealPacer pacer;
    std::stop_source source;
    source.request_stop();
    StopScope scope(source.get_token());
    // Even a zero-length wait is a point where a stop takes effect.
    EXPECT_THROW(pacer.sleep(0), Stopped);
    EXPECT_THROW(throwIfStopped(), Stopped);
}

TEST(Stop, ThreadsWithoutAScopeNeverStop) {
    EXPECT_FALSE(stopRequested());
    EXPECT_NO_THROW(throwIfStopped());
}

TEST(Stop, ScopesNestAndRestoreTheOuterToken) {
    std::stop_source outer;
    std::stop_source inner;
    StopScope a(outer.get_token());
    {
        StopScope b(inner.get_token());
        inner.request_stop();
        EXPECT_TRUE(stopRequested());
    }
    // The inner source stays stopped, so false here shows that its token went out of force with b.
    EXPECT_FALSE(stopRequested());
}

TEST(Pacer, TimeScaleShortensWaits) {
    RealPacer pacer(0.001);
    const auto start = std::chrono::steady_clock::now();
    // 40000 ms times 0.001 is 40 ms; unscaled, the wait would overrun the 10-second bound.
    pacer.sleep(40000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(Pacer, ClockRunsAtThePaceOfTheWaits) {
    RealPacer pacer(0.01);
    const auto before = pacer.nowMs();
    pacer.sleep(2000);  // 20 ms of real time
    // The clock is scaled inversely: 20 ms of real time divided by 0.01 reads as 2000 ms.
    EXPECT_GE(pacer.nowMs() - before, 2000);
}
