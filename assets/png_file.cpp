/*
 * Turns blue-green-red pixel rows into a PNG in memory, checks the result and hands the bytes to
 * the atomic file writer. Encoding and checking finish before the disk is touched, so a failed
 * encoding leaves the target file alone. Smart pointers own FreeImage's bitmap and memory stream
 * and release them on every return path.
 */
#include "assets/png_file.h"

#include <FreeImage.h>

#include <cstring>
#include <memory>

#include "assets/data_file.h"

namespace {
struct MemoryCloser {
    void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};
struct BitmapUnloader {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}
}

bool IsCompletePng(const std::vector<std::uint8_t>& bytes, int width, int height) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The end chunk carries no data, so its twelve bytes are the same in every PNG and can be
    // compared whole.
    static const std::uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    // Signature, the 13-byte header chunk, at least one data chunk and the end chunk.
    if (bytes.size() < 8 + 25 + 12 + 12) return false;
    if (std::memcmp(bytes.data(), kSignature, 8) != 0) return false;
    const std::uint8_t* header = bytes.data() + 8;
    if (BigEndian32(header) != 13 || std::memcmp(header + 4, "IHDR", 4) != 0) return false;
    if (BigEndian32(header + 8) != std::uint32_t(width) || BigEndian32(header + 12) != std::uint32_t(height))
        return false;
    return std::memcmp(bytes.data() + bytes.size() - 12, kEnd, 12) == 0;
}

std::vector<std::uint8_t> EncodePng24(const std::uint8_t* bgr, int width, int height, int pitch) {
    if (!bgr || width < 1 || height < 1 || pitch < 3 * width) return {};
    // The final FALSE marks the first row in memory as the bottom one. The library copies the
    // pixels, so casting away const does not let it change the caller's.
    std::unique_ptr<FIBITMAP, BitmapUnloader> image(FreeImage_ConvertFromRawBits(
        const_cast<std::uint8_t*>(bgr), width, height, pitch, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
        FI_RGBA_BLUE_MASK, FALSE));
    if (!image) return {};
    std::unique_ptr<FIMEMORY, MemoryCloser> memory(FreeImage_OpenMemory());
    if (!memory || !FreeImage_SaveToMemory(FIF_PNG, image.get(), memory.get(), PNG_Z_BEST_COMPRESSION)) return {};
    BYTE* data = nullptr;
    DWORD size = 0;
    // The pointer leads into the stream's own buffer, which lives only until the stream closes, so
    // the bytes are copied out.
    if (!FreeImage_AcquireMemory(memory.get(), &data, &size) || !data) return {};
    std::vector<std::uint8_t> bytes(data, data + size);
    if (!IsCompletePng(bytes, width, height)) return {};
    return bytes;
}

bool WritePng24(const std::string& path, const std::uint8_t* bgr, int width, int height, int pitch,
                std::string& reason) {
    const std::vector<std::uint8_t> bytes = EncodePng24(bgr, width, height, pitch);
    if (bytes.empty()) {
        reason = "the image could not be encoded";
        return false;
    }
    return WriteFileAtomically(path, bytes, &reason);
}
