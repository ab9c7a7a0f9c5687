#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Engine;

// "%sscreen%d.png" with the smallest n >= 1 that names no existing file in `dataPath`.
std::string NextScreenshotPath(const std::string& dataPath);

// The current viewport of the back buffer, finished, as blue-green-red rows from the bottom,
// each padded to 4 bytes (`pitch`). Empty when there is no context or no viewport.
std::vector<std::uint8_t> ReadBackFrame(Engine& engine, int& width, int& height, int& pitch);

// Saves the current viewport of the back buffer as a 24-bit PNG (compression level 9) under
// the next free screenshot name. Runs at the end of a frame, before the swap. Returns the
// path written; empty on failure, which leaves no file and prints "korvane: cannot write PATH:
// reason" on stderr.
std::string SaveScreenshot(Engine& engine);
