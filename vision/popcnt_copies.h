#pragma once

#include "vision/extensions.h"

// Two copies of a function whose body is all bit counts: `name` calls
// name##Body (always inlined into each copy), compiled once with the
// processor's bit-count instruction and once without, and picks the copy at
// each call from usableExtensions(), so a forced target runs its own copy.
// `params` is the parenthesised parameter list, `args` the arguments.
#if defined(__x86_64__) && defined(__GNUC__)
#define VISION_POPCNT_COPIES(ret, name, params, args)                                   \
    namespace {                                                                         \
    [[gnu::target("popcnt")]] ret name##WithPopcnt params { return name##Body args; }   \
    ret name##Baseline params { return name##Body args; }                               \
    }                                                                                   \
    ret name params {                                                                   \
        return usableExtensions().popcnt ? name##WithPopcnt args : name##Baseline args; \
    }
#else
#define VISION_POPCNT_COPIES(ret, name, params, args) \
    ret name params { return name##Body args; }
#endif
