#include "platform/heap.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <vector>

// What the software driver does with a large mesh every frame: some 40 MB in 64 KiB blocks,
// all freed when the frame is drawn. After KeepFreedHeap the freed memory stays in the heap
// for the next frame instead of going back to the system, so the heap does not shrink.
TEST(Heap, FreedFrameBlocksStayWithTheProcess) {
    if (mallinfo2().arena == 0) GTEST_SKIP() << "the C library's allocator is replaced in this build";
    KeepFreedHeap();
    std::vector<void*> blocks(640);
    for (void*& block : blocks) {
        block = std::malloc(64 * 1024);
        ASSERT_NE(block, nullptr);
    }
    const std::size_t inUse = mallinfo2().arena;
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
    EXPECT_EQ(mallinfo2().arena, inUse);
    EXPECT_GE(mallinfo2().fordblks, blocks.size() * 64 * 1024);
}
