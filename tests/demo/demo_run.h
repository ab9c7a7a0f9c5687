#pragma once
#include <filesystem>
#include <string>
#include <system_error>

#include "support/run_program.h"
#include "support/run_time_files.h"

// The committed demo data directory of the source tree.
inline std::string DemoDataDir() { return std::string(KORVANE_SOURCE_DIR) + "/Data"; }

// Copies the demo data into `dir` (without what earlier runs on Data/ itself left there), so
// that runs can save screenshots without touching the tree.
inline bool CopyDemoData(const std::string& dir) { return CopySceneFolder(DemoDataDir(), dir); }
