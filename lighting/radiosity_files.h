#pragma once
#include <cstdint>
#include <string>

// Writes a size x size lightmap (RGB bytes as computed, rows bottom first as read from the
// frame buffer) as a 24-bit PNG at maximum compression, through a temporary file that is checked
// and renamed: a failed write (a full disk too) leaves any earlier file at `path` as it was. The
// image library keeps 24-bit pixels in blue-green-red order, so the bytes are reordered first
// and the file holds the computed colours. False with `reason` set when anything fails.
bool WriteLightmapPng(const std::string& path, const std::uint8_t* rgb, int size, std::string& reason);
