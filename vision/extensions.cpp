/*
 * Decides which processor extensions the program may use: what the processor has, narrowed by a
 * forced target if there is one. The forced target is shared by all threads in one atomic and
 * comes from forceTarget or, failing that, from VISION_TARGET at first use.
 */
#include "vision/extensions.h"

#include <array>
#include <atomic>
#include <cstdlib>

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// The flags stand for AVX2, BMI2 and POPCNT, in the order available() fills them.
constexpr std::array kTargets{
    TargetInfo{Target::Baseline, "baseline", {}},
    TargetInfo{Target::Popcnt, "popcnt", {false, false, true}},
    TargetInfo{Target::Bmi2, "bmi2", {false, true, true}},
    TargetInfo{Target::Avx2, "avx2", {true, false, true}},
    TargetInfo{Target::Avx2Bmi2, "avx2_bmi2", {true, true, true}},
};
#else
constexpr std::array kTargets{TargetInfo{Target::Baseline, "baseline", {}}};
#endif

// The forced target plus one; 0 for none.
std::atomic<int> forced{-1};

Extensions available() {
#if defined(__x86_64__) && defined(__GNUC__)
    static const Extensions has{__builtin_cpu_supports("avx2") != 0,
                                __builtin_cpu_supports("bmi2") != 0,
                                __builtin_cpu_supports("popcnt") != 0};
    return has;
#else
    return {};
#endif
}

// Null for a target that is not in this build's table.
const TargetInfo* infoOf(Target target) {
    for (const TargetInfo& t : kTargets)
        if (t.target == target) return &t;
    return nullptr;
}

// The forced target's index plus one, reading VISION_TARGET the first time.
int forcedNow() {
    // Negative means not decided yet. Relaxed order is enough, as no other data is published
    // through this value.
    int f = forced.load(std::memory_order_relaxed);
    if (f >= 0) return f;
    int fromEnvironment = 0;
    if (const char* name = std::getenv("VISION_TARGET"))
        if (const auto t = targetNamed(name)) fromEnvironment = static_cast<int>(*t) + 1;
    // Succeeds only while the value is still undecided. If forceTarget or another thread got in
    // between, its choice stays and the load below returns it.
    forced.compare_exchange_strong(f, fromEnvironment, std::memory_order_relaxed);
    return forced.load(std::memory_order_relaxed);
}

}  // namespace

std::span<const TargetInfo> compiledTargets() { return kTargets; }

std::optional<Target> targetNamed(std::string_view name) {
    for (const TargetInfo& t : kTargets)
        if (name == t.name) return t.target;
    return std::nullopt;
}

const char* targetName(Target target) {
    const TargetInfo* t = infoOf(target);
    return t ? t->name : "unknown";
}

bool processorHas(Target target) {
    const TargetInfo* t = infoOf(target);
    if (!t) return false;
    const Extensions has = available();
    // Each extension must be present or not needed. A forced target plays no part here.
    return (has.avx2 || !t->uses.avx2) && (has.bmi2 || !t->uses.bmi2) &&
           (has.popcnt || !t->uses.popcnt);
}

Extensions usableExtensions() {
    Extensions e = available();
    if (const int f = forcedNow(); f > 0) {
        const TargetInfo* t = infoOf(static_cast<Target>(f - 1));
        const Extensions allowed = t ? t->uses : Extensions{};
        // Forcing can only take away: with avx2 forced on a processor that has all three, BMI2 is
        // turned off and the other two stay.
        e.avx2 = e.avx2 && allowed.avx2;
        e.bmi2 = e.bmi2 && allowed.bmi2;
        e.popcnt = e.popcnt && allowed.popcnt;
    }
    return e;
}

std::optional<Target> forcedTarget() {
    const int f = forcedNow();
    if (f <= 0) return std::nullopt;
    return static_cast<Target>(f - 1);
}

void forceTarget(std::optional<Target> target) {
    // Releasing stores 0, not the undecided -1, so VISION_TARGET is not consulted afterwards.
    forced.store(target ? static_cast<int>(*target) + 1 : 0, std::memory_order_relaxed);
}

// Allowing lifts any forced target, including one from the environment.
void allowWideScan(bool allowed) {
    forceTarget(allowed ? std::nullopt : std::optional<Target>(Target::Baseline));
}
