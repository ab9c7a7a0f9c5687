#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Pixels of one image as the texture code uploads them: rows bottom first (OpenGL's order, so
// v = 0 is the image's bottom edge), 1 (luminance), 3 (RGB) or 4 (RGBA) bytes per pixel,
// both edges powers of two from 64 to 4096.
struct Image {
    std::vector<std::uint8_t> pixels;   // width * height * components bytes, sized once
    int width = 0;
    int height = 0;
    int components = 0;
};

// Start-up and shutdown of the image library's global state; they come in pairs.
void InitImageLibrary();
void ReleaseImageLibrary();

// The most bytes of decoded pixels a file may ask for (1 GiB unless set; 0 restores that). Larger
// claims are refused from the header where the format allows it, before any allocation. Fuzzing
// lowers it so that hostile headers cost no huge allocation on every run.
void SetImageByteLimit(std::uint64_t bytes);

// The largest of 64, 128, ..., 4096 that is not above `edge`; 64 for anything smaller.
int PowerOfTwoEdge(int edge);

// Reads the image file `path` (as given, then with ".jpg", then with ".png" appended), finds its
// format from the contents (the name's extension as fallback), brings it to power-of-two edges
// within `textureSizeLimit` (the engine's setting; 0 or less: no limit)
// and converts it to the layout above. A missing, unreadable, truncated, unsupported or absurdly
// large image gives false and leaves `image` as it was.
bool ReadImage(int textureSizeLimit, const std::string& path, Image& image);
// The same for an image already in memory; `name` gives the format when the contents do not and
// names the image in a refusal.
bool DecodeImage(int textureSizeLimit, const std::vector<std::uint8_t>& bytes, const std::string& name, Image& image);
