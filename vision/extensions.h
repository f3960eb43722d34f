#pragma once

// The processor extensions the engine's searches may use where the
// processor has them: 256-bit vector instructions (AVX2), BMI2 and the
// bit-count instruction (POPCNT).
struct Extensions {
    bool avx2 = false, bmi2 = false, popcnt = false;
};

// What this processor has, less what allowWideScan(false) turned off; none
// on other processors than x86-64 or with other compilers than GCC and
// Clang.
Extensions usableExtensions();

// Whether searches (pictures, and the text masks that text searches start
// from) may use the extensions where the processor has them (the default).
// Results are the same either way; tests turn them off to check the other
// path.
void allowWideScan(bool allowed);
