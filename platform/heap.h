#pragma once

// Keeps heap memory the process frees for its own reuse instead of handing it back to the
// system at once. Mesa's software driver bins every frame's triangles into 64 KiB blocks it
// takes with malloc and frees again once the frame is drawn: tens of megabytes a frame for a
// large mesh. Whenever those blocks end up at the top of the heap, the C library gives them
// back to the system and the next frame takes them again, page by page (thousands of page
// faults a frame), and whether that happens depends only on where earlier allocations
// happened to land, so one draw state could pay it and another not. Blocks large enough to be
// mapped on their own still go back to the system when freed. Called before the GL context is
// made.
void KeepFreedHeap();
