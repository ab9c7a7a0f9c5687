/*
 * Feeds ReadImage files that the tests mostly make themselves, then checks the size, component
 * count and pixel bytes it returns, or that it refuses the file. Good images are written through
 * FreeImage, while bad ones are assembled from bytes, cut short or patched. ReaderTest gives each
 * test its own Engine, whose textureSizeLimit is the first argument to ReadImage, and its own
 * directory. The image byte limit is set through a free function and not through the Engine, so
 * the test that changes it has to put it back to 0.
 */
#include "assets/image_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "assets/image_fixtures.h"
#include "core/engine.h"

namespace {
struct ReaderTest : ::testing::Test {
    Engine engine;
    TempDir dir;
};

// Bit-by-bit CRC-32 as PNG chunks use it. The term 0u - (crc & 1u) is all ones when the low bit is
// set and zero otherwise, so the polynomial is mixed in without a branch.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends the value with its highest byte first, the order PNG uses: 100000 is 0x000186A0 and goes
// out as 00 01 86 A0.
void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

// Appends one PNG chunk. The length counts the data alone, but the checksum covers the four type
// letters as well, which is why they are first joined in body. Empty data is fine: IEND gets
// length 0 and a checksum over its name. The type must have at least four characters.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutBig32(out, std::uint32_t(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBig32(out, Crc32(body.data(), body.size()));
}

// A well-formed PNG header claiming width x height RGB pixels, with a token of image data.
std::vector<std::uint8_t> PngHeaderClaiming(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBig32(header, width);
    PutBig32(header, height);
    // These five bytes follow the two 4-byte sizes and bring the header to the 13 bytes that IHDR
    // must have.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    PutChunk(png, "IEND", {});
    return png;
}
}

TEST(ImageReader, PowerOfTwoEdgeRoundsDownWithinRange) {
    struct Case { int edge, expected; };
    // Both ends are clamped: anything below 64 gives 64 and anything above 4096 gives 4096. In
    // between, the edge drops to the power of two at or below it, so 127 gives 64, 128 stays, and
    // 200 gives 128.
    const Case cases[] = {{0, 64}, {1, 64}, {63, 64}, {64, 64}, {127, 64}, {128, 128}, {200, 128},
                          {300, 256}, {4095, 2048}, {4096, 4096}, {5000, 4096}, {100000, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        EXPECT_EQ(PowerOfTwoEdge(c.edge), c.expected);
    }
}

TEST_F(ReaderTest, SizesRoundDownToPowersOfTwoWithinTheLimit) {
    struct Case { int width, height, limit, expectedWidth, expectedHeight; };
    // Each edge is rounded on its own, so 300 x 200 becomes 256 x 128, and 40 x 40 grows to the
    // minimum of 64. A limit of 0 adds no further bound. Other limits cap each edge as they stand,
    // without rounding: with limit 100, 256 x 64 becomes 100 x 64.
    const Case cases[] = {
        {300, 200, 0, 256, 128}, {40, 40, 0, 64, 64}, {5000, 100, 0, 4096, 64},
        {512, 256, 128, 128, 128}, {256, 64, 0, 256, 64}, {256, 64, 100, 100, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " limit " << c.limit);
        ASSERT_TRUE(WriteImage(dir / "sized.png", c.width, c.height, 24, GradientFill()));
        engine.textureSizeLimit = static_cast<std::int16_t>(c.limit);
        Image image;
        ASSERT_TRUE(ReadImage(engine.textureSizeLimit, dir / "sized.png", image));
        EXPECT_EQ(image.width, c.expectedWidth);
        EXPECT_EQ(image.height, c.expectedHeight);
        EXPECT_EQ(image.components, 3);
        // Rows are packed with no padding at their ends, even for a width of 100, where an RGB row
        // is 300 bytes.
        EXPECT_EQ(image.pixels.size(), std::size_t(c.expectedWidth) * c.expectedHeight * 3);
    }
}

TEST_F(ReaderTest, PixelsAreRgbBottomRowFirst) {
    // Pixel (x, y) of the file is red x*3, green y*3, blue 7 (alpha 200 in the 32-bit file).
    auto fill = [](int x, int y) { return std::array<std::uint8_t, 4>{std::uint8_t(x * 3), std::uint8_t(y * 3), 7, 200}; };
    for (int bpp : {24, 32}) {
        SCOPED_TRACE(bpp);
        ASSERT_TRUE(WriteImage(dir / "order.png", 64, 64, bpp, fill));
        Image image;
        ASSERT_TRUE(ReadImage(engine.textureSizeLimit, dir / "order.png", image));
        ASSERT_EQ(image.components, bpp / 8);
        // The first and last rows tell a flipped image apart: green is 0 in row 0 and 63 * 3 = 189
        // in row 63, which still fits in a byte.
        for (int y : {0, 1, 63})
            for (int x : {0, 5, 63}) {
                // For x = 5, y = 1 in the 24-bit file the offset is (64 + 5) * 3 = 207, where 15,
                // 3, 7 is expected.
                const std::uint8_t* p = &image.pixels[(std::size_t(y) * 64 + x) * image.components];
                EXPECT_EQ(p[0], x * 3);
                EXPECT_EQ(p[1], y * 3);
                EXPECT_EQ(p[2], 7);
                if (bpp == 32) {
                    EXPECT_EQ(p[3], 200);
                }
            }
    }
}

TEST_F(ReaderTest, GreyImagesStayOneComponent) {
    // WriteImage gives 8-bit files a palette in which entry i is grey level i, so the stored index
    // is also the grey value. That makes this a true grey image, unlike the coloured palettes
    // below, which are expected as three components.
    ASSERT_TRUE(WriteImage(dir / "grey.png", 64, 64, 8, [](int x, int) {
        return std::array<std::uint8_t, 4>{std::uint8_t(x), 0, 0, 0};
    }));
    Image image;
    ASSERT_TRUE(ReadImage(engine.textureSizeLimit, dir / "grey.png", image));
    EXPECT_EQ(image.components, 1);
    EXPECT_EQ(image.pixels[10], 10);
}

TEST_F(ReaderTest, ExtensionsAreTriedAfterTheExactName) {
    struct Case { const char* file; const char* asked; };
    // The files pile up in one directory, and all of them hold PNG data whatever their names say.
    // The last pair needs both an added extension and a match that ignores case.
    const Case cases[] = {{"plain", "plain"}, {"stone.jpg", "stone"}, {"brick.png", "brick"},
                          {"wall.png", "wall.png"}, {"UPPER.PNG", "upper"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(WriteImage(dir / c.file, 64, 64, 24, SolidFill(10, 20, 30), FIF_PNG));
        Image image;
        EXPECT_TRUE(ReadImage(engine.textureSizeLimit, dir / c.asked, image));
    }
    Image image;
    // A name that already has an extension does not have it swapped: stone.jpg exists, but it is
    // no answer to stone.png.
    EXPECT_FALSE(ReadImage(engine.textureSizeLimit, dir / "stone.png", image));
}

TEST_F(ReaderTest, FormatComesFromTheContentsNotTheName) {
    // A PNG stored under a ".jpg" name still reads, losslessly.
    ASSERT_TRUE(WriteImage(dir / "liar.jpg", 64, 64, 24, SolidFill(1, 2, 3), FIF_PNG));
    Image image;
    ASSERT_TRUE(ReadImage(engine.textureSizeLimit, dir / "liar", image));
    EXPECT_EQ(image.pixels[0], 1);
    EXPECT_EQ(image.pixels[2], 3);
}

TEST_F(ReaderTest, PalettisedImagesGiveTheirColoursAtEverySize) {
    // An edge of 64 is kept as it is, while 100 has to be scaled down to 64, so the palette must
    // give real colours on both paths.
    for (int edge : {64, 100}) {
        SCOPED_TRACE(edge);
        FIBITMAP* bitmap = FreeImage_Allocate(edge, edge, 8);
        ASSERT_NE(bitmap, nullptr);
        RGBQUAD* palette = FreeImage_GetPalette(bitmap);
        palette[0] = RGBQUAD{0, 0, 0, 0};
        palette[1].rgbRed = 250;
        palette[1].rgbGreen = 10;
        palette[1].rgbBlue = 20;
        // Every pixel gets index 1. If indices were returned or blended in place of colours, the
        // result would be near 1 and not near 250, 10, 20.
        for (int y = 0; y < edge; ++y) std::memset(FreeImage_GetScanLine(bitmap, y), 1, edge);
        ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, (dir / "palette.png").c_str(), 0));
        FreeImage_Unload(bitmap);
        Image image;
        ASSERT_TRUE(ReadImage(engine.textureSizeLimit, dir / "palette", image));
        ASSERT_EQ(image.components, 3);
        // Looks at pixel (32, 32), well inside the image at both sizes. The tolerance of 2 in the
        // checks below leaves room for rounding when the image is scaled.
        const std::uint8_t* p = &image.pixels[(std::size_t(32) * image.width + 32) * 3];
        EXPECT_NEAR(p[0], 250, 2);
        EXPECT_NEAR(p[1], 10, 2);
        EXPECT_NEAR(p[2], 20, 2);
    }
}

TEST_F(ReaderTest, PalettisedImagesWithTransparencyKeepIt) {
    FIBITMAP* bitmap = FreeImage_Allocate(64, 64, 8);
    ASSERT_NE(bitmap, nullptr);
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    palette[1].rgbRed = 200;
    // Alpha by palette index: 0 is fully transparent and 1 fully opaque. The table must be
    // attached before the save, or the file would carry no transparency.
    BYTE alpha[2] = {0, 255};
    FreeImage_SetTransparencyTable(bitmap, alpha, 2);
    for (int y = 0; y < 64; ++y) std::memset(FreeImage_GetScanLine(bitmap, y), y < 32 ? 0 : 1, 64);
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, (dir / "cutout.png").c_str(), 0));
    FreeImage_Unload(bitmap);
    Image image;
    ASSERT_TRUE(ReadImage(engine.textureSizeLimit, dir / "cutout", image));
    ASSERT_EQ(image.components, 4);
    EXPECT_EQ(image.pixels[3], 0);                          // bottom row: transparent index
    // The first pixel of row 63 starts at byte 63 * 64 * 4 = 16128, and its alpha is three bytes
    // further on.
    EXPECT_EQ(image.pixels[(63 * 64) * 4 + 3], 255);        // top row: opaque red
    EXPECT_EQ(image.pixels[(63 * 64) * 4 + 0], 200);
}

TEST_F(ReaderTest, BadFilesFailAndLeaveTheImageAlone) {
    const std::uint8_t garbage[] = "this is not an image at all, just some text bytes";
    WriteBytes(dir / "garbage.png", garbage, sizeof garbage);
    WriteBytes(dir / "empty.png", garbage, 0);
    std::filesystem::create_directory(dir / "folder.png");
    Image image;
    // A marker: each failed read must leave this width and the empty pixel list as they are. The
    // same image is passed to all four reads, so a change made by one would show.
    image.width = 7;
    // The names are asked for without .png, so the reader has to add the extension before it meets
    // the bad contents or the directory.
    for (const char* name : {"missing", "garbage", "empty", "folder"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReadImage(engine.textureSizeLimit, dir / name, image));
        EXPECT_EQ(image.width, 7);
        EXPECT_TRUE(image.pixels.empty());
    }
}

TEST_F(ReaderTest, EveryTruncationOfAGoodFileFails) {
    for (FREE_IMAGE_FORMAT format : {FIF_PNG, FIF_JPEG}) {
        SCOPED_TRACE(format);
        ASSERT_TRUE(WriteImage(dir / "whole", 64, 64, 24, GradientFill(90), format));
        const std::vector<std::uint8_t> bytes = ReadBytes(dir / "whole");
        ASSERT_GT(bytes.size(), 100u);
        Image image;
        // The whole file must read first; otherwise the failures below could have some cause other
        // than the cut.
        ASSERT_TRUE(ReadImage(engine.textureSizeLimit, dir / "whole", image));
        // Covers each length from 0 to one byte short of the full file, so losing only the last
        // byte must also be an error and not give a partly filled picture. Neither file name has
        // an extension, so the format can only come from the contents.
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            WriteBytes(dir / "cut", bytes.data(), size);
            Image cut;
            EXPECT_FALSE(ReadImage(engine.textureSizeLimit, dir / "cut", cut)) << "kept " << size << " of " << bytes.size();
        }
    }
}

TEST_F(ReaderTest, HeadersClaimingHugeSizesAreRefused) {
    struct Case { std::uint32_t width, height; };
    // As RGB, 30000 x 30000 needs 2,700,000,000 bytes, which is too many for a signed 32-bit
    // count, and 100000 x 100000 needs 30,000,000,000, too many for an unsigned one. The third
    // case is extreme in one direction only. The files themselves are just 65 bytes long.
    const Case cases[] = {{100000, 100000}, {30000, 30000}, {1u << 30, 1}, {0x7FFFFFFF, 0x7FFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const std::vector<std::uint8_t> png = PngHeaderClaiming(c.width, c.height);
        WriteBytes(dir / "huge.png", png.data(), png.size());
        Image image;
        EXPECT_FALSE(ReadImage(engine.textureSizeLimit, dir / "huge", image));
    }
}

TEST_F(ReaderTest, ByteLimitRefusesLargerImagesUntilRestored) {
    // 128 x 128 RGB is 49,152 bytes of pixels: refused just below that, read at it and after 0.
    ASSERT_TRUE(WriteImage(dir / "limit.png", 128, 128, 24, GradientFill()));
    struct Case { std::uint64_t limit; bool reads; };
    // The limit is inclusive, as the first two rows show. The last row sets 0 right after a limit
    // of 1, which proves that 0 lifts the earlier limit and does not forbid every image.
    const Case cases[] = {{49151, false}, {49152, true}, {1, false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        SetImageByteLimit(c.limit);
        Image image;
        EXPECT_EQ(ReadImage(engine.textureSizeLimit, dir / "limit", image), c.reads);
        EXPECT_EQ(image.width, c.reads ? 128 : 0);
    }
    // Keeps the limit from reaching later tests. The loop uses only EXPECT checks, so a failed
    // case still gets here.
    SetImageByteLimit(0);
}

TEST_F(ReaderTest, GifSizesAreCheckedBeforeDecoding) {
    ASSERT_TRUE(WriteImage(dir / "small.png", 100, 50, 24, GradientFill()));
    FIBITMAP* source = FreeImage_Load(FIF_PNG, (dir / "small.png").c_str(), 0);
    ASSERT_NE(source, nullptr);
    // GIF holds at most 256 colours, so the 24-bit picture has to be reduced to a palette before
    // it can be saved in that format.
    FIBITMAP* quantised = FreeImage_ColorQuantize(source, FIQ_WUQUANT);
    FreeImage_Unload(source);
    ASSERT_NE(quantised, nullptr);
    ASSERT_TRUE(FreeImage_Save(FIF_GIF, quantised, (dir / "small.gif").c_str(), 0));
    FreeImage_Unload(quantised);
    Image image;
    ASSERT_TRUE(ReadImage(engine.textureSizeLimit, dir / "small.gif", image));
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.components, 3);

    // The same file claiming a 65535 x 65535 frame, then a 65535 x 65535 screen.
    const std::vector<std::uint8_t> good = ReadBytes(dir / "small.gif");
    // Finds where the blocks start: 6 bytes of signature and 7 of screen description, then a
    // colour table if the top bit of byte 10 is set. The low three bits n of that byte give its
    // size, 3 * 2^(n+1) bytes, so n = 7 adds 768 and the blocks start at 781.
    std::size_t descriptor = 13 + ((good[10] & 0x80) ? 3u << ((good[10] & 7) + 1) : 0);
    // Steps over extension blocks. Each has two leading bytes, then runs of data that start with
    // their own length, and ends with a zero length, which the last increment passes.
    while (good[descriptor] == 0x21) {
        descriptor += 2;
        while (good[descriptor] != 0) descriptor += good[descriptor] + 1u;
        ++descriptor;
    }
    // The patch offsets below count from the image descriptor, so the test stops if the walk did
    // not end on one.
    ASSERT_EQ(good[descriptor], 0x2C);
    // The frame's width and height are the four bytes from descriptor + 5, after the marker and
    // the two 2-byte positions. The screen's are the four bytes from offset 6. Each pass patches a
    // fresh copy, so only one of the two claims is false at a time.
    for (std::size_t at : {descriptor + 5, std::size_t(6)}) {
        SCOPED_TRACE(at);
        std::vector<std::uint8_t> huge = good;
        huge[at] = huge[at + 1] = huge[at + 2] = huge[at + 3] = 0xFF;
        WriteBytes(dir / "huge.gif", huge.data(), huge.size());
        EXPECT_FALSE(ReadImage(engine.textureSizeLimit, dir / "huge.gif", image));
    }
    for (std::size_t size = 0; size < good.size(); ++size) {
        WriteBytes(dir / "cut.gif", good.data(), size);
        EXPECT_FALSE(ReadImage(engine.textureSizeLimit, dir / "cut.gif", image)) << "kept " << size;
    }
}

TEST_F(ReaderTest, RealJpegReadsAtPowerOfTwoSize) {
    const std::string real = std::string(KORVANE_TESTDATA_DIR) + "/3ds/jeep1";
    if (!std::filesystem::exists(real + ".jpg")) GTEST_SKIP() << "real test data not found at " << KORVANE_TESTDATA_DIR;
    Image image;
    ASSERT_TRUE(ReadImage(engine.textureSizeLimit, real, image));
    EXPECT_EQ(image.components, 3);
    // PowerOfTwoEdge returns its argument unchanged only for powers of two from 64 to 4096, so
    // this checks the size without knowing the picture's original dimensions.
    EXPECT_EQ(image.width, PowerOfTwoEdge(image.width));
    EXPECT_EQ(image.height, PowerOfTwoEdge(image.height));
    EXPECT_EQ(image.pixels.size(), std::size_t(image.width) * image.height * 3);
}

TEST(ImageLibrary, InitialiseAndReleaseComeInPairs) {
    InitImageLibrary();
    TempDir dir;
    ASSERT_TRUE(WriteImage(dir / "pair.png", 64, 64, 24, SolidFill(5, 6, 7)));
    Engine engine;
    Image image;
    EXPECT_TRUE(ReadImage(engine.textureSizeLimit, dir / "pair", image));
    ReleaseImageLibrary();
    // The library's own start-up reference is still held: reading keeps working.
    EXPECT_TRUE(ReadImage(engine.textureSizeLimit, dir / "pair", image));
}

namespace {
// A 64 x 64 image of 16 bits per channel (RGB, RGBA or grey), as image editors write them;
// pixel (x, y) holds channel values 0x1234 * (channel + 1) + x * 256 (grey: x * 257).
bool WriteSixteenBitPng(const std::string& path, FREE_IMAGE_TYPE type) {
    FIBITMAP* bitmap = FreeImage_AllocateT(type, 64, 64);
    if (!bitmap) return false;
    for (int y = 0; y < 64; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < 64; ++x) {
            if (type == FIT_UINT16) {
                // Multiplying by 257 puts x in both bytes: x = 3 gives 0x0303, whose high byte is
                // 3.
                reinterpret_cast<WORD*>(row)[x] = WORD(x * 257);
            } else if (type == FIT_RGB16) {
                FIRGB16& p = reinterpret_cast<FIRGB16*>(row)[x];
                // Adding x * 256 changes only the high byte: at x = 3 red is 0x1534, green 0x2768
                // and blue 0x399C. Even at x = 63 nothing overflows 16 bits.
                p.red = WORD(0x1234 + x * 256);
                p.green = WORD(0x2468 + x * 256);
                p.blue = WORD(0x369C + x * 256);
            } else {
                FIRGBA16& p = reinterpret_cast<FIRGBA16*>(row)[x];
                p.red = WORD(0x1234 + x * 256);
                p.green = WORD(0x2468 + x * 256);
                p.blue = WORD(0x369C + x * 256);
                p.alpha = WORD(0x8000);
            }
        }
    }
    const bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0) != 0;
    FreeImage_Unload(bitmap);
    return saved;
}
}

// Images of 16 bits per channel load as 8-bit RGB, or RGBA with their alpha; the high byte of
// each channel is kept.
TEST_F(ReaderTest, SixteenBitChannelsBecomeEightBit) {
    struct Case {
        const char* kind;
        FREE_IMAGE_TYPE type;
        int components;
        std::vector<std::uint8_t> pixel3;   // pixel x = 3 of the bottom row
    };
    // The expected values are the high bytes at x = 3. Blue shows that the low byte is dropped:
    // adding half before the shift would turn 0x399C into 0x3A, not 0x39. Grey of 16 bits comes
    // back as three equal components, while 8-bit grey stays at one.
    const Case cases[] = {
        {"RGB 16", FIT_RGB16, 3, {0x15, 0x27, 0x39}},
        {"RGBA 16", FIT_RGBA16, 4, {0x15, 0x27, 0x39, 0x80}},
        {"grey 16", FIT_UINT16, 3, {3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string path = dir / (std::string("deep") + std::to_string(int(c.type)) + ".png");
        ASSERT_TRUE(WriteSixteenBitPng(path, c.type));
        Image image;
        ASSERT_TRUE(ReadImage(engine.textureSizeLimit, path, image));
        EXPECT_EQ(image.width, 64);
        EXPECT_EQ(image.height, 64);
        ASSERT_EQ(image.components, c.components);
        // Cuts out pixel 3 of the bottom row: bytes 9 to 11 with three components, 12 to 15 with
        // four.
        const std::vector<std::uint8_t> pixel(image.pixels.begin() + 3 * c.components,
                                              image.pixels.begin() + 4 * c.components);
        EXPECT_EQ(pixel, c.pixel3);
    }
}

// 1, 4 and 16 bits per pixel, the layouts the texture code never took, load as RGB.
TEST_F(ReaderTest, SmallAndPackedPixelsBecomeRgb) {
    for (int bpp : {1, 4, 16}) {
        SCOPED_TRACE(bpp);
        // The masks ask for 5 red, 6 green and 5 blue bits; the 1-bit and 4-bit images use a
        // palette instead.
        FIBITMAP* bitmap = bpp == 16 ? FreeImage_Allocate(64, 64, 16, FI16_565_RED_MASK, FI16_565_GREEN_MASK, FI16_565_BLUE_MASK)
                                     : FreeImage_Allocate(64, 64, bpp);
        ASSERT_TRUE(bitmap);
        if (bpp != 16) {
            RGBQUAD* palette = FreeImage_GetPalette(bitmap);
            palette[0] = RGBQUAD{0, 0, 0, 0};
            palette[1] = RGBQUAD{0, 0, 255, 0};   // red (BGR order)
        }
        for (int y = 0; y < 64; ++y) {
            BYTE* row = FreeImage_GetScanLine(bitmap, y);
            if (bpp == 16) {
                // Sets all five red bits and leaves green and blue clear, so full red must widen
                // to 255 and not stay at 31.
                for (int x = 0; x < 64; ++x) reinterpret_cast<WORD*>(row)[x] = WORD(0x1F << FI16_565_RED_SHIFT);
            } else {
                // Several pixels share a byte: 0xFF is eight 1-bit pixels and 0x11 two 4-bit
                // pixels, all with index 1, the red entry. A row is 8 or 32 bytes long.
                std::memset(row, bpp == 1 ? 0xFF : 0x11, FreeImage_GetLine(bitmap));
            }
        }
        const std::string path = dir / ("packed" + std::to_string(bpp) + ".bmp");
        ASSERT_TRUE(FreeImage_Save(FIF_BMP, bitmap, path.c_str(), 0));
        FreeImage_Unload(bitmap);
        Image image;
        ASSERT_TRUE(ReadImage(engine.textureSizeLimit, path, image));
        ASSERT_EQ(image.components, 3);
        EXPECT_EQ(image.pixels[0], 255);
        EXPECT_EQ(image.pixels[1], 0);
        EXPECT_EQ(image.pixels[2], 0);
    }
}
