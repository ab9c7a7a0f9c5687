/*
 * Checks that a manual clock drives TickCount during its lifetime and is no longer set after its
 * scope ends.
 */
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
