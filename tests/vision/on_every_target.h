#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "vision/targets.h"

// A suite whose tests run once for every target the engine is compiled
// for, with that target forced: each target's kernels are checked, not only
// the widest this processor runs. A target this processor lacks, or one
// wider than WEBGAME_VISION_TARGET allows, is skipped with a line saying so.
class OnEveryTarget : public ::testing::TestWithParam<Target> {
protected:
    void SetUp() override {
        before_ = forcedTarget();
        if (!targetUsable(GetParam())) {
            const char* why = processorHas(GetParam())
                                  ? "is wider than WEBGAME_VISION_TARGET allows"
                                  : "needs extensions this processor lacks";
            std::printf("skipped: target %s %s\n", targetName(GetParam()), why);
            GTEST_SKIP() << "target " << targetName(GetParam()) << " " << why;
        }
        ASSERT_TRUE(forceTarget(GetParam()));
    }
    void TearDown() override { forceTarget(before_); }

private:
    std::optional<Target> before_;
};

// Test listings name a target rather than dump its bytes.
inline void PrintTo(Target target, std::ostream* os) { *os << targetName(target); }

inline std::vector<Target> everyCompiledTarget() {
    std::vector<Target> targets;
    for (const TargetInfo& t : compiledTargets()) targets.push_back(t.target);
    return targets;
}

inline std::string targetParamName(const ::testing::TestParamInfo<Target>& info) {
    return targetName(info.param);
}

#define VISION_TESTS_ON_EVERY_TARGET(Suite)                                             \
    INSTANTIATE_TEST_SUITE_P(Target, Suite, ::testing::ValuesIn(everyCompiledTarget()), \
                             targetParamName)
