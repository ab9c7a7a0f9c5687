#include "platform/ticks.h"

#include <gtest/gtest.h>

#include "support/manual_clock.h"

TEST(Ticks, AManualClockMovesOnlyWhenTheTestMovesItThenTheSystemClockReturns) {
    {
        ManualClock clock(5000);
        EXPECT_TRUE(ManualTicksSet());
        EXPECT_EQ(TickCount(), 5000u);
        EXPECT_EQ(TickCount(), 5000u);
        clock.Advance(21);
        EXPECT_EQ(TickCount(), 5021u);
        SetManualTicks(0xFFFFFFF0u);
        // 0xFFFFFFF0 + 0x20 passes 2^32 by 0x10.
        clock.Advance(0x20);   // wraps like the 32-bit system tick
        EXPECT_EQ(TickCount(), 0x10u);
    }
    EXPECT_FALSE(ManualTicksSet());
}

// Timers compare by difference, so a mark set just before the counter wraps is reached just
// after it, and one set just after is not reached just before.
TEST(Ticks, MarksAreReachedAcrossTheWrapOfTheCounter) {
    struct Case {
        std::uint32_t now, mark;
        bool reached, passed;
    };
    const Case cases[] = {
        {100, 100, true, false},        {101, 100, true, true},     {99, 100, false, false},
        {5, 0xFFFFFFFBu, true, true},   {0xFFFFFFFBu, 5, false, false},
        {0x80000000u, 0x7FFFFFFFu, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.now << " vs " << c.mark);
        EXPECT_EQ(TickReached(c.now, c.mark), c.reached);
        EXPECT_EQ(TickPassed(c.now, c.mark), c.passed);
    }
}
