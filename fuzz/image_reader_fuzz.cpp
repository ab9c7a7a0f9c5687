// Image bytes in, through a file as the engine reads them: the reader either fails with the
// image untouched or gives power-of-two pixels of exactly the size it says.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "assets/image_reader.h"
#include "core/engine.h"

namespace {
std::unique_ptr<Engine> engine;
std::string folder;
std::string imagePath;

void RemoveScratch() {
    std::remove(imagePath.c_str());
    rmdir(folder.c_str());
}

bool PowerOfTwo(int edge) { return edge >= 64 && edge <= 4096 && (edge & (edge - 1)) == 0; }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/korvane-image-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    folder = pattern;
    imagePath = folder + "/image";
    std::atexit(RemoveScratch);
    InitImageLibrary();
    // Headers claiming more than a megabyte of pixels are refused up front, as the engine refuses
    // those above its own bound; a hostile size would otherwise cost a huge allocation per run.
    SetImageByteLimit(std::uint64_t(1) << 20);
    engine = std::make_unique<Engine>();
    // A small limit keeps every rescale cheap; the decoders see the file's own sizes anyway.
    engine->textureSizeLimit = 256;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(imagePath.c_str(), "wb");
    if (!file) std::abort();
    if (size != 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    if (std::fclose(file) != 0) std::abort();

    Image image;
    image.width = -7;
    if (!ReadImage(engine->textureSizeLimit, imagePath, image)) {
        if (image.width != -7 || !image.pixels.empty()) {
            std::fprintf(stderr, "failed read changed the image\n");
            std::abort();
        }
        return 0;
    }
    const bool components = image.components == 1 || image.components == 3 || image.components == 4;
    if (!components || !PowerOfTwo(image.width) || !PowerOfTwo(image.height) || image.width > 256 ||
        image.height > 256 ||
        image.pixels.size() != std::size_t(image.width) * std::size_t(image.height) * std::size_t(image.components)) {
        std::fprintf(stderr, "read image has the wrong shape: %d x %d x %d, %zu bytes\n", image.width, image.height,
                     image.components, image.pixels.size());
        std::abort();
    }
    return 0;
}
