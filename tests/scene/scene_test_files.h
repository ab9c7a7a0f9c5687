/*
 * Gives tests files to work on and reads files back as bytes. A TempDir owns one uniquely named
 * directory for its lifetime, and its Write methods return the full path, ready to be passed on.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A fresh directory under the system temp folder, removed with everything in it at the end.
struct TempDir {
    std::string path;   // ends in '/'
    TempDir() {
        // mkdtemp replaces the six X's in place, so it needs a writable string. On failure path
        // stays empty, which the destructor checks.
        std::string pattern = (std::filesystem::temp_directory_path() / "korvane-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern + "/";
    }
    ~TempDir() {
        // With an error code, remove_all reports a failed removal there instead of throwing out of
        // the destructor.
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    // A copy would remove the directory while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream out(path + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path + name;
    }
    std::string Write(const std::string& name, const std::string& text) const {
        return Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
};

inline std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

inline std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators keep whitespace bytes. A file that does not open gives an empty
    // vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The real third-party models, or empty when the folder is not there.
inline std::string RealDataDir(const char* sub) {
    std::string dir = std::string(KORVANE_TESTDATA_DIR) + "/" + sub + "/";
    return std::filesystem::is_directory(dir) ? dir : std::string();
}
