#pragma once

#include <optional>
#include <span>
#include <string_view>

// The processor extensions the engine's searches may use where the
// processor has them: 256-bit vector instructions (AVX2), BMI2 and the
// bit-count instruction (POPCNT).
struct Extensions {
    bool avx2 = false, bmi2 = false, popcnt = false;
};

// The sets of extensions the engine has code for, narrowest first. Each
// search picks its code from the extensions usable when it starts, so
// forcing a target runs every search through that target's code.
enum class Target {
    Baseline,  // no optional extension (x86-64's SSE2, or plain C++ elsewhere)
    Popcnt,    // the bit-count instruction
    Bmi2,      // BMI2 and the bit count, without 256-bit vectors
    Avx2,      // 256-bit vectors and the bit count, without BMI2
    Avx2Bmi2,  // all of them
};

struct TargetInfo {
    Target target;
    const char* name;  // a short name: "baseline", "avx2_bmi2", ...
    Extensions uses;
};

// Every target the engine is compiled with code for; only Baseline on other
// processors than x86-64 or with other compilers than GCC and Clang.
std::span<const TargetInfo> compiledTargets();

// The target of that name; nullopt for none.
std::optional<Target> targetNamed(std::string_view name);
const char* targetName(Target target);

// Whether this processor has every extension the target uses.
bool processorHas(Target target);

// What this processor has, less what a forced target (or
// allowWideScan(false)) leaves out.
Extensions usableExtensions();

// Runs the searches started from now on with only the target's extensions
// (those of them the processor has); nullopt lets them use every extension
// again. Results are the same either way: tests force each target to check
// each one's code, and the environment variable VISION_TARGET (a target's
// name), read at the first search, forces one for a whole run.
void forceTarget(std::optional<Target> target);

// The target forced now (by forceTarget, allowWideScan or VISION_TARGET).
std::optional<Target> forcedTarget();

// allowWideScan(false) forces Baseline, allowWideScan(true) lets searches
// use every extension again.
void allowWideScan(bool allowed);
