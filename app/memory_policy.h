#pragma once

// Tells the C library's allocator to give freed memory back to the system
// instead of keeping it for later: the program runs for days beside the
// game, and its threads free large frames and page data all the time. Call
// once at program start, before any thread starts.
void returnFreedMemory();
