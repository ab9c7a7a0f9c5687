#include <gtest/gtest.h>

#include "core/engine.h"
#include "support/script_poster.h"

TEST(Engine, StartupDefaults) {
    auto engine = MakeHeadlessEngine();
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->wantFps, 1000);
}
