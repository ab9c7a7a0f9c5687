// Inputs the image fuzz target found harmful, kept as regressions: each must fail cleanly.
#include "assets/image_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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
        EXPECT_FALSE(ReadImage(engine.textureSizeLimit, dir.path + c.name, image));
        EXPECT_EQ(image.width, 5);
        EXPECT_TRUE(image.pixels.empty());
    }
}

namespace {
// A 2 x 2 24-bit TGA header of image type `type`, with an id field of `idLength` bytes and a
// colour map of `mapLength` 24-bit entries, followed by `data`.
std::vector<std::uint8_t> Targa(std::uint8_t type, std::uint8_t idLength, std::uint16_t mapLength,
                                const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> tga = {idLength, std::uint8_t(mapLength ? 1 : 0), type, 0, 0,
                                     std::uint8_t(mapLength), std::uint8_t(mapLength >> 8), 24, 0, 0, 0, 0,
                                     2, 0, 2, 0, 24, 0};
    for (std::uint8_t byte : data) tga.push_back(byte);
    return tga;
}

// The same with `dataBytes` bytes of filler after the header.
std::vector<std::uint8_t> Targa(std::uint8_t type, std::uint8_t idLength, std::uint16_t mapLength,
                                std::size_t dataBytes) {
    std::vector<std::uint8_t> data;
    for (std::size_t i = 0; i < dataBytes; ++i) data.push_back(std::uint8_t(i * 37));
    return Targa(type, idLength, mapLength, data);
}
}

TEST(BadInputImage, TgaWhosePixelsLieOutsideTheFileIsRefused) {
    // The library's RLE reader wraps its buffer size and returns a freed bitmap (found by fuzzing).
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        bool reads;
    };
    const Case cases[] = {
        {"RLE, id field past the end", Targa(10, 40, 0, 10), false},
        {"RLE, colour map past the end", Targa(10, 0, 300, 10), false},
        {"RLE, pixels start exactly at the end", Targa(10, 10, 0, 10), false},
        // The library reads the missing packets from beyond its buffer (found by fuzzing).
        {"RLE, packets stop before the last pixel", Targa(10, 0, 0, {0x01, 1, 2, 3, 4, 5, 6}), false},
        {"RLE, run packet cut inside its pixel", Targa(10, 0, 0, {0x01, 1, 2, 3, 4, 5, 6, 0x81, 7, 8}), false},
        {"RLE, packets cover every pixel", Targa(10, 0, 0, {0x01, 1, 2, 3, 4, 5, 6, 0x81, 7, 8, 9}), true},
        {"RLE, one run for the whole image", Targa(10, 0, 0, {0x83, 9, 9, 9}), true},
        {"header alone", Targa(2, 0, 0, 0), false},
        {"uncompressed, whole", Targa(2, 0, 0, 12), true},
        {"uncompressed, id field and whole pixels", Targa(2, 5, 0, 17), true},
    };
    TempDir dir;
    Engine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.Write("picture.tga", c.bytes);
        Image image;
        EXPECT_EQ(ReadImage(engine.textureSizeLimit, path, image), c.reads);
        if (c.reads) {
            EXPECT_EQ(image.width, 64);
            EXPECT_EQ(image.components, 3);
        }
    }
}

TEST(BadInputImage, IconsNeverReachTheDecoder) {
    // The library's ICO decoder reads an icon of the size its directory entry claims into a buffer
    // sized from the icon's own header, overrunning it (found by fuzzing). Padded, the file holds
    // every byte the decoder asks for.
    std::vector<std::uint8_t> overrun = {
        0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x0c, 0x00, 0x0a, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x00,
        0x0a, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x3d, 0xff, 0xff, 0x0c, 0x00, 0x0a, 0x00};
    overrun.resize(1 << 20, 0x5A);
    // A sound 2 x 2 32-bit icon: directory, one entry, bitmap header, pixels, AND mask.
    std::vector<std::uint8_t> sound = {0, 0, 1, 0, 1, 0,                    // reserved, type, count
                                       2, 2, 0, 0, 1, 0, 32, 0, 64, 0, 0, 0, 22, 0, 0, 0,
                                       40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0};
    sound.resize(sound.size() + 24, 0);                                     // rest of the header
    for (int i = 0; i < 16; ++i) sound.push_back(std::uint8_t(i * 16));      // pixels
    sound.resize(sound.size() + 8, 0);                                      // AND mask
    struct Case {
        const char* label;
        const char* name;
        const std::vector<std::uint8_t>& bytes;
    };
    const Case cases[] = {
        {"overrunning icon, found by its contents", "overrun", overrun},
        {"overrunning icon, found by its name", "overrun.ico", overrun},
        {"sound icon", "sound.ico", sound},
    };
    TempDir dir;
    Engine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dir.Write(c.name, c.bytes);
        Image image;
        EXPECT_FALSE(ReadImage(engine.textureSizeLimit, dir.path + c.name, image));
        EXPECT_TRUE(image.pixels.empty());
    }
}

TEST(BadInputImage, PnmHeadersWithNumbersTooLargeToBeTrueAreRefused) {
    // The library's PNM decoder wraps a sixty-digit width and then reads rows longer than its
    // buffer (found by fuzzing).
    std::string wrapped = "P4\n" + std::string(59, '9') + "12\n";
    wrapped += std::string("\xf0 \xff" "10\xf0\xff", 7) + std::string(1, '\0') + "1\x1d" + std::string(4, '\0');
    struct Case {
        const char* label;
        std::string bytes;
        bool reads;
    };
    const Case cases[] = {
        {"bitmap with a wrapping width", wrapped, false},
        {"grey map with a ten-digit height", "P5 2 1234567890 255\n" + std::string(8, 'x'), false},
        {"grey map whose largest sample is zero", "P5 2 2 0\n" + std::string(4, 'x'), false},
        {"header cut before the height", "P6 2", false},
        {"colour map with a comment", "P6\n# made by hand\n2 2\n255\n" + std::string(12, '\x7f'), true},
        {"plain bitmap", "P1 2 2\n1 0\n0 1\n", true},
    };
    TempDir dir;
    Engine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir.Write("picture.pnm", c.bytes);
        Image image;
        EXPECT_EQ(ReadImage(engine.textureSizeLimit, path, image), c.reads);
        if (!c.reads) {
            EXPECT_TRUE(image.pixels.empty());
        }
    }
}
