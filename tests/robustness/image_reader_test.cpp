// Inputs the image fuzz target found harmful, kept as regressions: each must fail cleanly.
#include "assets/image_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/engine.h"
#include "scene/scene_test_files.h"

TEST(BadInputImage, MalformedXpmColourTablesNeverReachTheDecoder) {
    // The library's own decoder reads past a heap buffer on this table (found by fuzzing).
    const std::string overread = "/* XPM */\n{\"12 1 2 2\"\"   c #00e100\"\" . c #09e114\"\"\"";
    const std::string wellFormed =
        "/* XPM */\nstatic char *x[] = {\n\"2 1 1 1\",\n\"a c #ff0000\",\n\"aa\"\n};\n";
    struct Case {
        const char* label;
        const char* name;
        const std::string& text;
    };
    const Case cases[] = {
        {"over-reading table, found by its contents", "overread", overread},
        {"over-reading table, found by its name", "overread.xpm", overread},
        {"well-formed XPM", "plain.xpm", wellFormed},
    };
    TempDir dir;
    Engine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dir.Write(c.name, c.text);
        Image image;
        image.width = 5;
        EXPECT_FALSE(ReadImage(engine, dir.path + c.name, image));
        EXPECT_EQ(image.width, 5);
        EXPECT_TRUE(image.pixels.empty());
    }
}
