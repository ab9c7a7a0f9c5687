// Writes the generated part of the fuzz corpora: cache files in every version and byte order,
// one small picture in each format the image library can write, and small font descriptors. Real models are copied by
// scripts/fuzz itself. Usage: make_seeds <corpus folder> [folder of real 3DS files]
#include <FreeImage.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/import_3ds.h"
#include "assets/mesh_cache.h"
#include "scene/mesh_preparation.h"
#include "assets/byte_reader.h"
#include "assets/data_file.h"
#include "scene/scene_object.h"
#include "support/mesh_cache_builder.h"
#include "hud/descriptor_bytes.h"
#include "scene/model_files.h"

namespace fs = std::filesystem;

namespace {
// Returns true only when each byte reached the file and the close succeeded; buffered data can
// still fail to land at the close. An empty vector leaves an empty file and counts as success.
// Callers add the result to their counters, so true is worth one file.
bool Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close stands first in the condition so that it runs even after a short write; with the
    // operands swapped, a failed write would leave the file open.
    return std::fclose(file) == 0 && ok;
}

// A lit square with lightmap coordinates and a triangle with fewer coordinate pairs than vertices.
void Sample(SceneObject& object) {
    // Both groups are made before any reference is taken, because growing the vector later would
    // leave `square` dangling.
    object.meshGroups.resize(2);
    MeshGroup& square = object.meshGroups[0];
    SetMeshGroupName(square, "square", 6);
    square.vertexCount = 4;
    square.vertices = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    square.texCoordCount = 4;
    square.texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
    square.faceGroups.resize(1);
    FaceGroup& faces = square.faceGroups[0];
    faces.faceCount = 2;
    faces.indices = {0, 1, 2, 0, 2, 3};
    faces.lightmapCoords = {0, 0, 0, 16, 16, 0, 0, 16, 16, 16, 0, 16, 0, 0, 0, 16, 16, 16, 0, 16, 0, 16, 0, 16};
    faces.diffuse[0] = 1;
    square.faceGroupCount = 1;
    MeshGroup& triangle = object.meshGroups[1];
    triangle.vertexCount = 3;
    triangle.vertices = {0, 0, 1, 1, 0, 1, 0, 1, 1};
    // The count says one pair, yet the array below still holds two floats for each of the three
    // vertices, zeros filling the rest: the mesh check of the fuzz targets asks for at least 2 *
    // vertexCount floats whatever texCoordCount says.
    triangle.texCoordCount = 1;
    triangle.texCoords = {0.5f, 0.5f, 0, 0, 0, 0};
    triangle.faceGroups.resize(1);
    triangle.faceGroups[0].faceCount = 1;
    triangle.faceGroups[0].indices = {0, 1, 2};
    triangle.faceGroupCount = 1;
    object.meshGroupCount = 2;
    ComputeNormals(object);
}

// Returns how many files were written. A null `realFolder` leaves only the files made from the
// sample.
int CacheSeeds(const fs::path& out, const char* realFolder) {
    fs::create_directories(out);
    int written = 0;
    SceneObject sample;
    Sample(sample);
    // Two versions times two byte orders give four files, from sample_v1_le.gfx to
    // sample_v2_be.gfx. The string list has one entry per mesh group of the sample, and only
    // version 2 gets a non-empty one.
    for (int major : {1, 2})
        for (bool big : {false, true})
            written += Write(out / ("sample_v" + std::to_string(major) + (big ? "_be" : "_le") + ".gfx"),
                             BuildCache(sample, major, big, std::vector<std::string>(2, major == 2 ? "brick" : "")));
    written += Write(out / "sample_writer.gfx", EncodeMeshCache(sample));
    if (realFolder) {
        // With an error code the iterator of a folder that can't be opened is simply empty instead
        // of throwing.
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(realFolder, error)) {
            // Files up to and including 16384 bytes pass. When the size can't be read, file_size
            // returns the largest possible value, so that entry is skipped too. The extension must
            // match in lower case.
            if (entry.path().extension() != ".3ds" || entry.file_size(error) > 16 * 1024) continue;
            std::vector<std::uint8_t> bytes;
            SceneObject object;
            if (!ReadFileBytes(entry.path(), bytes) || !Import3dsBytes(object, bytes)) continue;
            written += Write(out / (entry.path().stem().string() + ".gfx"), EncodeMeshCache(object));
        }
    }
    return written;
}

// Gives back an empty vector on failure, which the caller takes as "no seed".
std::vector<std::uint8_t> SaveToMemory(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, int flags) {
    std::vector<std::uint8_t> bytes;
    FIMEMORY* memory = FreeImage_OpenMemory();
    if (memory && FreeImage_SaveToMemory(format, bitmap, memory, flags)) {
        BYTE* data = nullptr;
        DWORD size = 0;
        // The acquired pointer refers to the stream's own buffer, so the bytes must be copied out
        // before the stream is closed.
        if (FreeImage_AcquireMemory(memory, &data, &size)) bytes.assign(data, data + size);
    }
    if (memory) FreeImage_CloseMemory(memory);
    return bytes;
}

int ImageSeeds(const fs::path& out) {
    fs::create_directories(out);
    FreeImage_Initialise(FALSE);
    // Neither 12 x 10 nor 9 x 7 has power-of-two edges, so reading a seed back as the image fuzz
    // target demands involves a rescale.
    FIBITMAP* rgb = FreeImage_Allocate(12, 10, 24);
    FIBITMAP* rgba = FreeImage_Allocate(9, 7, 32);
    for (unsigned y = 0; y < 10; ++y)
        for (unsigned x = 0; x < 12; ++x) {
            // The last value is alpha, which only the 32-bit picture keeps. There x stops at 8,
            // giving at most 8 * 28 = 224; the wrap past 255 from x = 10 on falls in columns that
            // only the 24-bit picture has.
            RGBQUAD c{BYTE(x * 20), BYTE(y * 25), BYTE((x * y) & 0xFF), BYTE(x * 28)};
            FreeImage_SetPixelColor(rgb, x, y, &c);
            if (x < 9 && y < 7) FreeImage_SetPixelColor(rgba, x, y, &c);
        }
    FIBITMAP* grey = FreeImage_ConvertToGreyscale(rgb);
    FIBITMAP* palette = FreeImage_ColorQuantize(rgb, FIQ_WUQUANT);
    FIBITMAP* mono = FreeImage_Threshold(rgb, 100);
    // Seeds only borrow their bitmap, and several share one, so freeing is done per bitmap after
    // the loop and not per seed.
    struct Seed {
        const char* name;
        FREE_IMAGE_FORMAT format;
        FIBITMAP* bitmap;
        int flags;
    };
    const Seed seeds[] = {
        {"rgb.png", FIF_PNG, rgb, PNG_Z_BEST_COMPRESSION}, {"rgba.png", FIF_PNG, rgba, 0},
        {"grey.png", FIF_PNG, grey, 0},       {"palette.png", FIF_PNG, palette, 0},
        {"rgb.jpg", FIF_JPEG, rgb, 75},       {"grey.jpg", FIF_JPEG, grey, 50},
        {"progressive.jpg", FIF_JPEG, rgb, JPEG_PROGRESSIVE | 60},
        {"rgb.bmp", FIF_BMP, rgb, 0},         {"rle.bmp", FIF_BMP, palette, BMP_SAVE_RLE},
        {"mono.bmp", FIF_BMP, mono, 0},       {"rgba.tga", FIF_TARGA, rgba, 0},
        {"rle.tga", FIF_TARGA, rgb, TARGA_SAVE_RLE}, {"palette.gif", FIF_GIF, palette, 0},
        {"rgb.tif", FIF_TIFF, rgb, TIFF_NONE}, {"lzw.tif", FIF_TIFF, palette, TIFF_LZW},
        {"rgb.ppm", FIF_PPM, rgb, PNM_SAVE_RAW}, {"grey.pgm", FIF_PGM, grey, PNM_SAVE_ASCII},
        {"mono.pbm", FIF_PBM, mono, PNM_SAVE_RAW}, {"palette.ico", FIF_ICO, palette, 0},
        {"rgb.xpm", FIF_XPM, rgb, 0},
    };
    int written = 0;
    for (const Seed& seed : seeds) {
        // A conversion that returned null costs only the seeds that use it, and a format that
        // can't save its bitmap is passed over in the same way below.
        if (!seed.bitmap) continue;
        const std::vector<std::uint8_t> bytes = SaveToMemory(seed.bitmap, seed.format, seed.flags);
        if (!bytes.empty()) written += Write(out / seed.name, bytes);
    }
    for (FIBITMAP* bitmap : {rgb, rgba, grey, palette, mono})
        if (bitmap) FreeImage_Unload(bitmap);
    FreeImage_DeInitialise();
    return written;
}

// Small descriptors in both layouts: info, common, glyphs with a duplicate id and one above 127,
// kerning with a duplicate pair, and an unknown block type.
int FontSeeds(const fs::path& out) {
    fs::create_directories(out);
    // The two 'A' records differ in their numbers, so using one, the other or both gives different
    // layouts.
    const Glyph glyphs[] = {MakeGlyph('A', 0, 0, 10, 12, -1, 3, 11), MakeGlyph('V', 12, 0, 9, 12, 0, 3, 10),
                            MakeGlyph('A', 24, 0, 4, 4, 2, 2, 5), MakeGlyph(200, 0, 16, 4, 4, 0, 0, 5)};
    int written = 0;
    for (bool v3 : {false, true}) {
        DescriptorBytes file(v3 ? 3 : 2, v3);
        file.Filler(1, 20).Common(256, 256).Filler(3, 9);
        // The repeated A-V pair has amounts -2 and 4; the scan in the font fuzz target stops at
        // the first match, so -2 is the one that counts there.
        file.Glyphs({glyphs[0], glyphs[1], glyphs[2], glyphs[3]}).Kerning({{'A', 'V', -2}, {'A', 'V', 4}, {'V', 'A', 1}});
        written += Write(out / (v3 ? "version3.fnt" : "written.fnt"), file.Bytes());
    }
    // Here there is neither a common block nor kerning, so a reader also meets tables that lack
    // them.
    DescriptorBytes unknown;
    unknown.Filler(9, 3).Glyphs({glyphs[0], glyphs[1]});
    written += Write(out / "unknown_block.fnt", unknown.Bytes());
    return written;
}
}

// Exits with 2 on missing arguments and with 1 when one of the three kinds produced no file at
// all; single failed seeds show only in the printed counts.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder> [folder of real 3DS files]\n", argv[0]);
        return 2;
    }
    const fs::path corpus = argv[1];
    const int caches = CacheSeeds(corpus / "mesh_cache", argc > 2 ? argv[2] : nullptr);
    const int images = ImageSeeds(corpus / "image_reader");
    const int fonts = FontSeeds(corpus / "font_descriptor");
    std::printf("make_seeds: %d cache files, %d images, %d font descriptors\n", caches, images, fonts);
    return caches > 0 && images > 0 && fonts > 0 ? 0 : 1;
}
