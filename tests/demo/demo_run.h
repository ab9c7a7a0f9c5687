#pragma once
#include <filesystem>
#include <string>
#include <system_error>

#include "support/run_program.h"

// The committed demo data directory of the source tree.
inline std::string DemoDataDir() { return std::string(KORVANE_SOURCE_DIR) + "/Data"; }

// Copies the demo data into `dir`, so that runs can save screenshots without touching the tree.
inline bool CopyDemoData(const std::string& dir) {
    std::error_code error;
    std::filesystem::copy(DemoDataDir(), dir, std::filesystem::copy_options::recursive, error);
    return !error;
}
