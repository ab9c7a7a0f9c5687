#include <gtest/gtest.h>

#include "effects/screen_effect_fixture.h"
#include "script/entity_class.h"

namespace {
using Fade = ScreenEffectTest;

void StartFade(Engine& engine, float r, float g, float b, float alpha, float step) {
    RunCommand(engine, kClassScene, "fade", {r, g, b, alpha, step});
}

// White over black at the fade's alpha; the alpha steps once a frame at most, and only when
// more than 20 ms passed since the last step.
TEST_F(Fade, StepsOnlyAfterTwentyOneMilliseconds) {
    ASSERT_TRUE(Open());
    StartFade(*engine, 1, 1, 1, 0.5f, 0.125f);
    struct Step {
        std::uint32_t ms;   // since the previous frame
        int level;          // drawn with the alpha before this frame's step
    };
    // The first frame steps at once (the fade starts with no step behind it); after that a step
    // comes 21 ms after the one before, not 20.
    const Step steps[] = {{16, 128}, {10, 159}, {10, 159}, {1, 159}, {10, 191}, {10, 191}, {1, 191}, {1, 223}};
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "+" << step.ms << " ms");
        EXPECT_NEAR(At(Shot(step.ms), 32, 32)[0], step.level, 1);
    }
    EXPECT_TRUE(engine->fadeActive);
}

// A fade ends when its alpha reaches 0, the scene shows again, and a later fade runs; while one
// runs, another "fade" changes nothing.
TEST_F(Fade, EndsAtZeroAndTheNextFadeRuns) {
    ASSERT_TRUE(Open());
    AddSquare(0.25f, {0, 0, 1});
    StartFade(*engine, 1, 0, 0, 0.5f, -0.25f);
    StartFade(*engine, 0, 1, 0, 1.0f, 0.5f);   // ignored: a fade runs
    EXPECT_NEAR(At(Shot(30), 5, 5)[0], 128, 1);
    EXPECT_NEAR(At(Shot(30), 5, 5)[0], 64, 1);
    EXPECT_FALSE(engine->fadeActive);
    EXPECT_EQ(At(Shot(30), 5, 5), (Rgb{0, 0, 0}));
    EXPECT_EQ(At(Shot(30), 32, 32), (Rgb{0, 0, 255}));
    StartFade(*engine, 0, 1, 0, 0.5f, 0.0f);
    EXPECT_NEAR(At(Shot(30), 5, 5)[1], 128, 1);
    // A step of 0 never ends the fade.
    for (int i = 0; i < 10; ++i) Frame(30);
    EXPECT_TRUE(engine->fadeActive);
    EXPECT_NEAR(At(Shot(30), 5, 5)[1], 128, 1);
}

// A fade up to 1 disappears when it gets there and shows the scene again.
TEST_F(Fade, UpToOneEndsAndShowsTheScene) {
    ASSERT_TRUE(Open());
    AddSquare(0.25f, {0, 0, 1});
    StartFade(*engine, 0, 0, 0, 0.5f, 0.5f);
    EXPECT_NEAR(At(Shot(30), 32, 32)[2], 128, 1);
    EXPECT_FALSE(engine->fadeActive);
    EXPECT_EQ(At(Shot(30), 32, 32), (Rgb{0, 0, 255}));
}
}
