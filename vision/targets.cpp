/*
 * Decides which target's kernels a search runs. The starting choice is the widest target the
 * processor has, unless the environment names a narrower one, and it stays fixed once made. A
 * forced target, held in one atomic, takes precedence until it is cleared. Target values serve as
 * indices into kTargets and the kernel tables, so all of them must keep the same order.
 */
#include "vision/targets.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
constexpr std::array kTargets{
    TargetInfo{Target::Scalar, "scalar"},
    TargetInfo{Target::Sse2, "sse2"},
    TargetInfo{Target::Avx2, "avx2"},
};
#else
constexpr std::array kTargets{TargetInfo{Target::Scalar, "scalar"}};
#endif

bool compiled(Target target) { return static_cast<std::size_t>(target) < kTargets.size(); }

// The widest target allowed by kTargetVariable: every one when it is unset;
// a name it does not know, or one of a target the processor lacks, is told
// on stderr and leaves every target the processor has allowed.
Target capFromEnvironment() {
    Target widest = Target::Scalar;
    // kTargets runs from narrowest to widest, so the last match is the widest.
    for (const TargetInfo& t : kTargets)
        if (processorHas(t.target)) widest = t.target;
    const char* value = std::getenv(kTargetVariable);
    // An empty value counts as unset.
    if (!value || !*value) return widest;
    const std::optional<Target> named = targetNamed(value);
    if (!named) {
        std::string names;
        for (const TargetInfo& t : kTargets)
            names += std::string(names.empty() ? "" : ", ") + t.name;
        std::fprintf(stderr, "%s=%s names no target (known: %s); searches use %s\n",
                     kTargetVariable, value, names.c_str(), targetName(widest));
        return widest;
    }
    if (!processorHas(*named)) {
        std::fprintf(stderr, "%s=%s: this processor lacks that target; searches use %s\n",
                     kTargetVariable, value, targetName(widest));
        return widest;
    }
    return *named;
}

// The forced target plus one; 0 for none.
std::atomic<int> forced{0};

}  // namespace

std::span<const TargetInfo> compiledTargets() { return kTargets; }

std::optional<Target> targetNamed(std::string_view name) {
    for (const TargetInfo& t : kTargets)
        if (name == t.name) return t.target;
    return std::nullopt;
}

const char* targetName(Target target) {
    return compiled(target) ? kTargets[static_cast<std::size_t>(target)].name : "unknown";
}

bool processorHas(Target target) {
    if (!compiled(target)) return false;
#if defined(__x86_64__) && defined(__GNUC__)
    if (target == Target::Avx2) {
        // Kept after the first query. BMI2 and popcnt are tested separately because AVX2 alone
        // does not promise them.
        static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") &&
                                __builtin_cpu_supports("popcnt");
        return has;
    }
#endif
    return true;
}

Target startTarget() {
    // Initialised once even if several threads arrive together, so a message about the variable is
    // printed at most once.
    static const Target chosen = capFromEnvironment();
    return chosen;
}

bool targetUsable(Target target) {
    // A larger enum value means a wider target: capped at Sse2, Avx2 is refused even where the
    // processor has it.
    return processorHas(target) && static_cast<int>(target) <= static_cast<int>(startTarget());
}

Target activeTarget() {
    // Relaxed order is enough, as no other data is published through this number.
    const int f = forced.load(std::memory_order_relaxed);
    return f ? static_cast<Target>(f - 1) : startTarget();
}

bool forceTarget(std::optional<Target> target) {
    if (target && !targetUsable(*target)) return false;
    // The one added keeps Scalar, whose value is 0, apart from none: Sse2 is stored as 2 and read
    // back as 1.
    forced.store(target ? static_cast<int>(*target) + 1 : 0, std::memory_order_relaxed);
    return true;
}

std::optional<Target> forcedTarget() {
    const int f = forced.load(std::memory_order_relaxed);
    if (!f) return std::nullopt;
    return static_cast<Target>(f - 1);
}
