#pragma once
#include <cstdint>
#include <string>
#include <vector>

// PNG files the engine writes itself: screenshots and lightmaps.

// Encodes `height` rows of `width` blue-green-red pixels, `pitch` bytes a row and the bottom
// row first (the image library's own order, and GL's), as a 24-bit PNG at maximum compression.
// Empty when the image library fails or what it made is not a complete PNG of that size.
std::vector<std::uint8_t> EncodePng24(const std::uint8_t* bgr, int width, int height, int pitch);

// True when `bytes` hold a whole PNG of width x height: the signature, a header chunk of that
// size first and the end chunk last.
bool IsCompletePng(const std::vector<std::uint8_t>& bytes, int width, int height);

// EncodePng24 written to `path` through a temporary file and a rename (WriteFileAtomically):
// a full disk, a file-size limit or any other failure leaves an earlier file as it was and
// returns false with `reason` set. The image library's own messages are never shown.
bool WritePng24(const std::string& path, const std::uint8_t* bgr, int width, int height, int pitch,
                std::string& reason);
