#pragma once

#include <optional>
#include <span>
#include <string_view>

// The sets of processor extensions the engine's searches are compiled for,
// narrowest first. Every kernel (see for_each_target.h) is compiled once
// for each, and a search runs those of the active target: the widest one
// this processor has, chosen at start, unless a test or the environment
// asks for a narrower one. Results are the same for every target.
enum class Target {
    Scalar,  // plain C++ without vector instructions, as other processors run
    Sse2,    // 128-bit vectors, which every x86-64 processor has
    Avx2,    // 256-bit vectors with BMI2 and the bit-count instruction
};

struct TargetInfo {
    Target target;
    const char* name;  // "scalar", "sse2", "avx2"
};

// The environment variable that caps the targets for a whole run: its value
// names the widest one searches may use (WEBGAME_VISION_TARGET=scalar runs
// everything without vector instructions). Read once, at the first search.
inline constexpr const char* kTargetVariable = "WEBGAME_VISION_TARGET";

// Every target compiled into the engine, in the order of Target; only
// Scalar on other processors than x86-64 or with other compilers than GCC
// and Clang.
std::span<const TargetInfo> compiledTargets();

// The target of that name; nullopt for none.
std::optional<Target> targetNamed(std::string_view name);
const char* targetName(Target target);

// Whether this processor has every extension the target's code uses.
bool processorHas(Target target);

// Whether searches may run the target's code: compiled, the processor has
// it, and it is no wider than kTargetVariable allows.
bool targetUsable(Target target);

// The target searches start on: the widest usable one, chosen once.
Target startTarget();

// The target whose kernels a search started now runs.
Target activeTarget();

// Runs the searches started from now on with the target's kernels (tests
// and the benchmark do, to check or measure each one); nullopt goes back
// to startTarget(). False, and nothing changed, for a target that is not
// usable.
bool forceTarget(std::optional<Target> target);

// The target forced by forceTarget(), if any.
std::optional<Target> forcedTarget();
