#pragma once
#include <string>

struct Engine;

// "%sscreen%d.png" with the smallest n >= 1 that names no existing file in `dataPath`.
std::string NextScreenshotPath(const std::string& dataPath);

// Saves the current viewport of the back buffer as a 24-bit PNG (compression level 9) under
// the next free screenshot name. Runs at the end of a frame, before the swap. Returns the
// path written; empty on failure, which leaves no file and prints "korvane: cannot write PATH:
// reason" on stderr.
std::string SaveScreenshot(Engine& engine);
