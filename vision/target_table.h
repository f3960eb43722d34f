#pragma once
#define VISION_TARGET_TABLE_H

// The table from target to a kernel's copies, for the kernel files that
// for_each_target.h compiles once per target; included at the top of a
// source file, before any namespace.

#include <array>
#include <cstddef>

#include "vision/targets.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VISION_X86_TARGETS 1
#define VISION_KERNEL_TABLE(f) \
    std::array { &scalar::f, &sse2::f, &avx2::f }
#else
#define VISION_X86_TARGETS 0
#define VISION_KERNEL_TABLE(f) \
    std::array { &scalar::f }
#endif

// The active target's copy of a kernel, from its VISION_KERNEL_TABLE.
template <typename F, std::size_t N>
F kernelFor(const std::array<F, N>& table) {
    return table[static_cast<std::size_t>(activeTarget())];
}
