#include "assets/image_reader.h"

#include <FreeImage.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "assets/file_lookup.h"
#include "platform/file_activity.h"
#include "platform/user_messages.h"

// Step 7 of the reader and the screenshot code depend on the library keeping blue first in memory.
static_assert(FI_RGBA_RED == 2 && FI_RGBA_GREEN == 1 && FI_RGBA_BLUE == 0, "image library pixels must be BGR(A)");

namespace {
constexpr int kLoadFlags = 1;   // the library's per-format "fast" flag (JPEG_FAST, PNG_IGNOREGAMMA, ...)
// Bounds on what a file may ask for before anything is allocated: a corrupt or hostile header
// must not reach the allocator. Real textures end up at 4096 at most anyway.
constexpr unsigned kMaxImageEdge = 32768;
constexpr std::uint64_t kDefaultMaxImageBytes = std::uint64_t(1) << 30;
std::atomic<std::uint64_t> maxImageBytes{kDefaultMaxImageBytes};
constexpr long kMaxFileBytes = 512L << 20;

// Set while an image is being read: the library's complaints about a bad file are expected then
// and the load simply fails, so they are not printed.
thread_local int quietMessages = 0;

void DLL_CALLCONV PrintLibraryMessage(FREE_IMAGE_FORMAT, const char* message) {
    if (quietMessages > 0 || !message) return;
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
}

struct QuietScope {
    QuietScope() { ++quietMessages; }
    ~QuietScope() { --quietMessages; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;
};

struct BitmapUnload {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapUnload>;

// The file's bytes as the library's stream. A decoder that asks for bytes at the end of the data
// wanted more than the file holds: the file is truncated (the JPEG decoder would otherwise pad
// the missing part with grey and call it a success).
struct MemoryStream {
    const std::vector<std::uint8_t>& bytes;
    std::size_t position = 0;
    bool readPastEnd = false;
};

unsigned DLL_CALLCONV StreamRead(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    MemoryStream& stream = *static_cast<MemoryStream*>(handle);
    if (size == 0 || count == 0) return 0;
    const std::size_t left = stream.position < stream.bytes.size() ? stream.bytes.size() - stream.position : 0;
    const std::size_t items = std::min<std::size_t>(count, left / size);
    // Some decoders go on with what they asked for after a short read: they find zeros there,
    // never stale memory. A read that gets nothing at all fails the load afterwards.
    if (items < count)
        std::memset(static_cast<std::uint8_t*>(buffer) + items * size, 0, (std::size_t(count) - items) * size);
    if (items == 0) {
        stream.readPastEnd = true;
        return 0;
    }
    std::memcpy(buffer, stream.bytes.data() + stream.position, items * size);
    stream.position += items * size;
    return static_cast<unsigned>(items);
}

unsigned DLL_CALLCONV StreamWrite(void*, unsigned, unsigned, fi_handle) { return 0; }

int DLL_CALLCONV StreamSeek(fi_handle handle, long offset, int origin) {
    MemoryStream& stream = *static_cast<MemoryStream*>(handle);
    long base = 0;
    if (origin == SEEK_CUR) base = static_cast<long>(stream.position);
    else if (origin == SEEK_END) base = static_cast<long>(stream.bytes.size());
    else if (origin != SEEK_SET) return -1;
    const long target = base + offset;
    if (target < 0) return -1;
    stream.position = static_cast<std::size_t>(target);
    return 0;
}

long DLL_CALLCONV StreamTell(fi_handle handle) { return static_cast<long>(static_cast<MemoryStream*>(handle)->position); }

FreeImageIO StreamCalls() {
    FreeImageIO io;
    io.read_proc = StreamRead;
    io.write_proc = StreamWrite;
    io.seek_proc = StreamSeek;
    io.tell_proc = StreamTell;
    return io;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && size <= kMaxFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        ok = size == 0 || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    if (ok) NoteFileRead(path);
    return ok && !bytes.empty();
}

// The name as given, then with ".jpg", then with ".png" appended to the whole name.
bool FindImageFile(const std::string& path, std::string& found) {
    return FindDataFile(path, found) || FindDataFile(path + ".jpg", found) || FindDataFile(path + ".png", found);
}

FREE_IMAGE_FORMAT DetectFormat(const std::vector<std::uint8_t>& bytes, const std::string& path) {
    FreeImageIO io = StreamCalls();
    MemoryStream stream{bytes};
    FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, &stream, 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return FIF_UNKNOWN;
    // Two of the library's decoders overrun their own buffers on malformed files: XPM reads past
    // them on a bad colour table, and ICO reads an icon as large as its directory entry claims
    // into a buffer sized from the icon's header. No texture comes as XPM or ICO, so such files
    // are not images here.
    if (format == FIF_XPM || format == FIF_ICO) return FIF_UNKNOWN;
    return format;
}

bool SizeAcceptable(unsigned width, unsigned height, unsigned bitsPerPixel) {
    if (width == 0 || height == 0 || width > kMaxImageEdge || height > kMaxImageEdge) return false;
    const std::uint64_t bits = std::max(bitsPerPixel, 8u);
    return std::uint64_t(width) * height * bits / 8 <= maxImageBytes.load(std::memory_order_relaxed);
}

std::uint32_t Little16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8;
}

// The library cannot read a GIF header alone, so the sizes are taken from the file here: the
// logical screen, then the first image descriptor after any extension blocks.
bool GifSizesAcceptable(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 13 || !SizeAcceptable(Little16(bytes, 6), Little16(bytes, 8), 8)) return false;
    std::size_t at = 13;
    if (bytes[10] & 0x80) at += 3u << ((bytes[10] & 7) + 1);   // global colour table
    while (at < bytes.size() && bytes[at] == 0x21) {            // extension: label, sub-blocks
        at += 2;
        while (at < bytes.size() && bytes[at] != 0) at += bytes[at] + 1u;
        ++at;
    }
    if (at + 9 > bytes.size() || bytes[at] != 0x2C) return false;
    return SizeAcceptable(Little16(bytes, at + 5), Little16(bytes, at + 7), 8);
}

// Reads only the header where the format allows it, so the size it claims is checked before the
// decoder allocates the pixels.
// A TGA's pixels start after its 18-byte header, its id field and its colour map. The library's
// RLE reader sizes a buffer as "file end minus that start" and takes packets from it without
// looking at its end: a start past the end of the file wraps that size and hands back a bitmap it
// already freed, and packets that stop short of the last pixel are read from beyond the buffer.
// So an RLE file's packets are walked here first and must cover every pixel inside the file.
bool TargaDataInsideFile(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 18) return false;
    const std::size_t mapLength = Little16(bytes, 5);
    const std::size_t mapEntryBytes = (std::size_t(bytes[7]) + 7) / 8;
    std::size_t at = 18 + std::size_t(bytes[0]) + mapLength * mapEntryBytes;
    if (at >= bytes.size()) return false;
    const bool runLength = bytes[2] >= 9 && bytes[2] <= 11;
    if (!runLength) return true;   // plain pixels: a short file shows as a read past the end
    const std::size_t pixelBytes = (std::size_t(bytes[16]) + 7) / 8;
    if (pixelBytes == 0 || pixelBytes > 4) return false;
    std::uint64_t pixelsLeft = std::uint64_t(Little16(bytes, 12)) * Little16(bytes, 14);
    while (pixelsLeft > 0) {
        if (at >= bytes.size()) return false;
        const std::uint8_t packet = bytes[at++];
        const std::uint64_t count = (packet & 0x7Fu) + 1u;
        const std::size_t packetBytes = (packet & 0x80u) ? pixelBytes : std::size_t(count) * pixelBytes;
        if (packetBytes > bytes.size() - at) return false;
        at += packetBytes;
        pixelsLeft -= std::min(count, pixelsLeft);
    }
    return true;
}

// The library's PNM decoder reads the header's numbers without an overflow check, so a width of
// sixty digits wraps, and it then reads rows longer than the buffer it sized (found by fuzzing).
// The header is read here first: the magic, then width, height and (but for bitmaps) the largest
// sample value, separated by white space and comments; each number must be small enough to be true.
bool PnmSizesAcceptable(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '6') return false;
    const bool bitmap = bytes[1] == '1' || bytes[1] == '4';
    std::uint64_t numbers[3] = {0, 0, 0};
    const int wanted = bitmap ? 2 : 3;
    std::size_t at = 2;
    for (int n = 0; n < wanted; ++n) {
        while (at < bytes.size() && (std::isspace(bytes[at]) || bytes[at] == '#')) {
            if (bytes[at] == '#')
                while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r') ++at;
            else
                ++at;
        }
        int digits = 0;
        while (at < bytes.size() && std::isdigit(bytes[at])) {
            if (++digits > 9) return false;
            numbers[n] = numbers[n] * 10 + (bytes[at++] - '0');
        }
        if (digits == 0) return false;
    }
    if (!bitmap && (numbers[2] == 0 || numbers[2] > 65535)) return false;
    return SizeAcceptable(unsigned(numbers[0]), unsigned(numbers[1]), bitmap ? 1 : 24);
}

bool HeaderAcceptable(FREE_IMAGE_FORMAT format, const std::vector<std::uint8_t>& bytes) {
    if (format == FIF_TARGA && !TargaDataInsideFile(bytes)) return false;
    if ((format == FIF_PBM || format == FIF_PBMRAW || format == FIF_PGM || format == FIF_PGMRAW ||
         format == FIF_PPM || format == FIF_PPMRAW) && !PnmSizesAcceptable(bytes))
        return false;
    if (format == FIF_GIF) return GifSizesAcceptable(bytes);
    if (!FreeImage_FIFSupportsNoPixels(format)) return true;
    FreeImageIO io = StreamCalls();
    MemoryStream stream{bytes};
    Bitmap header(FreeImage_LoadFromHandle(format, &io, &stream, kLoadFlags | FIF_LOAD_NOPIXELS));
    if (!header) return false;
    return SizeAcceptable(FreeImage_GetWidth(header.get()), FreeImage_GetHeight(header.get()),
                          FreeImage_GetBPP(header.get()));
}

Bitmap LoadBitmap(FREE_IMAGE_FORMAT format, const std::vector<std::uint8_t>& bytes) {
    FreeImageIO io = StreamCalls();
    MemoryStream stream{bytes};
    Bitmap bitmap(FreeImage_LoadFromHandle(format, &io, &stream, kLoadFlags));
    if (!bitmap || stream.readPastEnd || !FreeImage_HasPixels(bitmap.get())) return nullptr;
    if (!SizeAcceptable(FreeImage_GetWidth(bitmap.get()), FreeImage_GetHeight(bitmap.get()),
                        FreeImage_GetBPP(bitmap.get())))
        return nullptr;
    return bitmap;
}

// Layouts the texture code does not take become 8-bit RGB, or RGBA when they carry alpha:
// palettes (their bytes are palette indices, not grey levels), 1, 2 and 4 bits per pixel,
// 16-bit 555/565 pixels, and 16 bits per channel as image editors write them. 8-bit grey,
// 24-bit and 32-bit pixels stay as they are.
Bitmap ToEightBitChannels(Bitmap bitmap) {
    FIBITMAP* image = bitmap.get();
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    const unsigned bits = FreeImage_GetBPP(image);
    if (type == FIT_BITMAP && FreeImage_GetColorType(image) != FIC_PALETTE && (bits == 8 || bits == 24 || bits == 32))
        return bitmap;
    if (type == FIT_UINT16) {
        // 16-bit grey: the high byte of each value, then spread over three channels.
        const unsigned width = FreeImage_GetWidth(image), height = FreeImage_GetHeight(image);
        Bitmap grey(FreeImage_Allocate(int(width), int(height), 8));
        if (!grey) return nullptr;
        RGBQUAD* palette = FreeImage_GetPalette(grey.get());
        for (int i = 0; i < 256; ++i) palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = BYTE(i);
        for (unsigned y = 0; y < height; ++y) {
            const WORD* in = reinterpret_cast<const WORD*>(FreeImage_GetScanLine(image, int(y)));
            BYTE* out = FreeImage_GetScanLine(grey.get(), int(y));
            for (unsigned x = 0; x < width; ++x) out[x] = BYTE(in[x] >> 8);
        }
        return Bitmap(FreeImage_ConvertTo24Bits(grey.get()));
    }
    if (type == FIT_RGBA16) return Bitmap(FreeImage_ConvertTo32Bits(image));
    if (type == FIT_RGB16) return Bitmap(FreeImage_ConvertTo24Bits(image));
    if (type != FIT_BITMAP) return nullptr;
    return Bitmap(FreeImage_IsTransparent(image) || bits == 32 ? FreeImage_ConvertTo32Bits(image)
                                                               : FreeImage_ConvertTo24Bits(image));
}

// Edge after the power-of-two rounding and the engine's size limit (the limit itself is not
// rounded).
int TargetEdge(int edge, int limit) {
    int target = PowerOfTwoEdge(edge);
    if (limit > 0 && target > limit) target = limit;
    return target;
}

Bitmap FitSize(Bitmap bitmap, int limit) {
    const int width = static_cast<int>(FreeImage_GetWidth(bitmap.get()));
    const int height = static_cast<int>(FreeImage_GetHeight(bitmap.get()));
    const int targetWidth = TargetEdge(width, limit);
    const int targetHeight = TargetEdge(height, limit);
    if (targetWidth == width && targetHeight == height) return bitmap;
    return Bitmap(FreeImage_Rescale(bitmap.get(), targetWidth, targetHeight, FILTER_BICUBIC));
}
}

void InitImageLibrary() {
    FreeImage_Initialise(FALSE);
    FreeImage_SetOutputMessage(PrintLibraryMessage);
}

void ReleaseImageLibrary() { FreeImage_DeInitialise(); }

void SetImageByteLimit(std::uint64_t bytes) {
    maxImageBytes.store(bytes == 0 ? kDefaultMaxImageBytes : bytes, std::memory_order_relaxed);
}

int PowerOfTwoEdge(int edge) {
    int result = 64;
    while (result < 4096 && result * 2 <= edge) result *= 2;
    return result;
}

namespace {
// A file that is there but gives no image is told, with the reason; a missing one is not (its
// callers know whether the name was optional).
bool Refuse(const std::string& path, const char* reason) {
    TellUser("%scannot read the image %s: %s", CommandPrefix().c_str(), path.c_str(), reason);
    return false;
}
}

bool ReadImage(int textureSizeLimit, const std::string& path, Image& image) {
    std::string found;
    if (!FindImageFile(path, found)) return false;
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(found, bytes)) return Refuse(found, "it is empty, unreadable or larger than the limit");
    return DecodeImage(textureSizeLimit, bytes, found, image);
}

bool DecodeImage(int textureSizeLimit, const std::vector<std::uint8_t>& bytes, const std::string& found, Image& image) {
    if (bytes.empty()) return Refuse(found, "it is empty");
    QuietScope quiet;
    const FREE_IMAGE_FORMAT format = DetectFormat(bytes, found);
    if (format == FIF_UNKNOWN) return Refuse(found, "not an image format the image library reads");
    if (!HeaderAcceptable(format, bytes)) return Refuse(found, "its header is damaged or claims a size beyond the limit");
    Bitmap bitmap = LoadBitmap(format, bytes);
    if (!bitmap) return Refuse(found, "the image library could not decode it (damaged or truncated)");
    bitmap = ToEightBitChannels(std::move(bitmap));
    if (bitmap) bitmap = FitSize(std::move(bitmap), textureSizeLimit);
    if (!bitmap || FreeImage_GetImageType(bitmap.get()) != FIT_BITMAP)
        return Refuse(found, "its pixel layout cannot be converted to 8 bits per channel");
    const int components = static_cast<int>(FreeImage_GetBPP(bitmap.get()) / 8);
    if (components != 1 && components != 3 && components != 4)
        return Refuse(found, "its pixel layout cannot be converted to 8 bits per channel");
    const int width = static_cast<int>(FreeImage_GetWidth(bitmap.get()));
    const int height = static_cast<int>(FreeImage_GetHeight(bitmap.get()));
    const std::size_t rowBytes = std::size_t(width) * components;
    Image result;
    result.pixels.resize(rowBytes * height);
    // Scan line 0 is the bottom row, which is also OpenGL's first row.
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = result.pixels.data() + rowBytes * y;
        std::memcpy(row, FreeImage_GetScanLine(bitmap.get(), y), rowBytes);
        if (components >= 3)
            for (std::size_t i = 0; i < rowBytes; i += components) std::swap(row[i], row[i + 2]);
    }
    result.width = width;
    result.height = height;
    result.components = components;
    image = std::move(result);
    return true;
}
