/*
 * Chooses the default data directory by probing two places on disk in order.
 */
#include "core/data_directory.h"

#include <filesystem>
#include <system_error>

#ifndef KORVANE_INSTALLED_DEMO
#define KORVANE_INSTALLED_DEMO "../share/korvane/demo"   // from bin/, as installed
#endif

std::string DefaultDataPath(const std::string& exePath) {
    const std::string beside = exePath + "Data/";
    // With an error code, a failed probe reads as false instead of throwing.
    std::error_code error;
    if (std::filesystem::is_directory(beside, error)) return beside;
    const std::filesystem::path installed =
        (std::filesystem::path(exePath) / KORVANE_INSTALLED_DEMO).lexically_normal();
    if (std::filesystem::is_regular_file(installed / "script.txt", error)) {
        std::string path = installed.string();
        // Keeps the trailing slash that the "Data/" results have too.
        if (path.empty() || path.back() != '/') path += '/';
        return path;
    }
    return beside;
}
