#pragma once
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

// Files the engine itself writes into a scene's folder at run time, which no generator makes
// and git ignores: screenshots "screen<n>.png", recorded frames "frame<nnnnn>.png", and what a
// radiosity bake saves beside the models in `folder` (lightmaps "..._lite.png", and caches
// "<model>.gfx" beside a <model>.obj or .3ds; a cache alone, such as the demo's torus, is data).
inline bool IsRunTimeFile(const std::string& folder, const std::string& name) {
    auto numbered = [&name](const std::string& prefix) {
        const std::string suffix = ".png";
        if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            return false;
        for (std::size_t i = prefix.size(); i < name.size() - suffix.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
        return true;
    };
    auto endsWith = [&name](const std::string& suffix) {
        return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (endsWith(".gfx")) {
        const std::string model = folder + "/" + name.substr(0, name.size() - 4);
        return std::filesystem::exists(model + ".obj") || std::filesystem::exists(model + ".3ds");
    }
    return numbered("screen") || numbered("frame") || endsWith("_lite.png");
}

// Copies a scene's folder as it is committed, leaving out the run-time files a run on the
// folder itself may have left there (so a copy of examples/radiosity bakes again). False when
// anything could not be copied.
inline bool CopySceneFolder(const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::create_directories(to, error);
    if (error) return false;
    for (const auto& entry : std::filesystem::directory_iterator(from, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && IsRunTimeFile(from, name)) continue;
        std::filesystem::copy(entry.path(), to + "/" + name, std::filesystem::copy_options::recursive, error);
        if (error) return false;
    }
    return !error;
}
