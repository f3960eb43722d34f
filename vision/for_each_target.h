// Compiles a kernel file once for every target of targets.h. No include
// guard: a source file includes target_table.h and what its kernels need
// at the top, then defines VISION_KERNELS as the kernel file's name and
// includes this header, once, inside its own anonymous namespace:
//
//     #include "vision/target_table.h"
//     ...
//     namespace {
//     #define VISION_KERNELS "vision/text_mask_rows.inc"
//     #include "vision/for_each_target.h"
//     }
//
// The kernel file is then included once per compiled target, each time in
// a namespace of the target's name (scalar, sse2, avx2), with
//
//     VISION_SSE2  1 where 128-bit vector instructions may be used
//     VISION_AVX2  1 where 256-bit ones, BMI2 and the bit count may be used
//
// and every function it defines (templates and lambdas included) compiled
// for the target's extensions, so that the whole call chain of a kernel is
// compiled for one processor. Functions of headers included before (the
// standard library's, the plan's) stay as they are and are inlined where
// they can be. A kernel file includes no header itself: the source file
// includes what its kernels need before this one. Nor does it hand a lambda
// or function object of its own to a library algorithm (std::lower_bound,
// std::all_of, ...): the algorithm, compiled for no target, cannot inline
// what is compiled for a wider one and calls it at every step; a plain
// loop costs nothing. VISION_KERNEL_TABLE(f)
// then lists the copies of function f in the order of Target, and
// kernelFor() picks the active target's one:
//
//     static constexpr auto kMaskRows = VISION_KERNEL_TABLE(maskRows);
//     kernelFor(kMaskRows)(frame, area, ...);
//
// To add a target: give it a line in Target and in targets.cpp's table
// (and its processor check), a block below with its namespace, macros and
// compiler target, an entry in VISION_KERNEL_TABLE (target_table.h), and
// the branches its extensions allow in the kernel files (each
// `#if VISION_...` block).

#ifndef VISION_KERNELS
#error "define VISION_KERNELS as the kernel file to compile for every target"
#endif

#ifndef VISION_TARGET_TABLE_H
#error "include vision/target_table.h (outside any namespace) before for_each_target.h"
#endif

#define VISION_SSE2 0
#define VISION_AVX2 0
namespace scalar {
#include VISION_KERNELS
}  // namespace scalar

#if VISION_X86_TARGETS
#undef VISION_SSE2
#define VISION_SSE2 1
namespace sse2 {
#include VISION_KERNELS
}  // namespace sse2

#undef VISION_AVX2
#define VISION_AVX2 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi2,popcnt"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi2,popcnt")
#endif
namespace avx2 {
#include VISION_KERNELS
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

#undef VISION_SSE2
#undef VISION_AVX2
#undef VISION_KERNELS
