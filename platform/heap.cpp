#include "platform/heap.h"

#include <malloc.h>

namespace {
// Free memory at the top of the heap goes back to the system only beyond this size: above what
// the driver's bins take for a few million triangles. It is memory the process used anyway.
constexpr int kKeptHeapBytes = 256 << 20;   // also in bench/unlit_state_gl_bench.cpp
}

void KeepFreedHeap() {
    // Setting the threshold also stops the C library from moving it (and the size from which
    // blocks are mapped on their own) as the program runs.
    mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes);
}
