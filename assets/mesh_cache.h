#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/model_data.h"

struct TextureTable;

// The engine's own binary model format ("gfx"): mesh groups exactly as held in memory.
constexpr int kMeshCacheMajor = 2;   // 2 and above store normals
constexpr int kMeshCacheMinor = 0;

// Reads the cache file at `path`: its mesh groups, and per face group the texture set it names
// and whether it stores a lightmap. `hasNormals` is set for major 2 and above; an older file is
// read without normals. False, with `model` unchanged, for a file that cannot be read, has
// another minor version, holds no mesh group, has bytes after its last mesh group, or whose
// counts or indices do not fit the bytes it holds.
bool ReadMeshCacheFile(const std::string& path, ModelData& model, int& major);
// The same on bytes in memory; `major` receives the file's major version.
bool DecodeMeshCache(const std::vector<std::uint8_t>& bytes, ModelData& model, int& major);

// Writes `meshGroups` to `path` with its last three characters replaced by "gfx", through a
// temporary file renamed over the target; base textures are named from `textures` (none when
// null). False when anything fails; an existing file is then left as it was, and `reason`,
// when given, says why.
bool WriteMeshCacheFile(const std::vector<MeshGroup>& meshGroups, const TextureTable* textures,
                        const std::string& path, std::string* reason = nullptr);
// The file's bytes, as WriteMeshCacheFile writes them.
std::vector<std::uint8_t> EncodeMeshCache(const std::vector<MeshGroup>& meshGroups, const TextureTable* textures);

// Name of the lightmap of face group `faceGroup` of mesh group `group`: the object name and both
// indexes written without a separator, then `suffix`. Empty when it would not fit a texture name.
std::string LightmapTextureName(const std::string& objectName, std::size_t group, std::size_t faceGroup,
                                const char* suffix);
