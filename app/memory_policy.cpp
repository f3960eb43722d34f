#include "app/memory_policy.h"

#include <malloc.h>

void returnFreedMemory() {
    // Blocks from 256 KiB on are mapped on their own and unmapped when freed
    // (a fixed threshold also stops glibc from raising it after each large
    // free, which would move frames into the heap for good).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Free memory at the top of a heap is returned once it passes 4 MiB.
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
    // Two arenas for all threads, so that short-lived worker threads do not
    // each keep an arena of freed memory.
    mallopt(M_ARENA_MAX, 2);
}
