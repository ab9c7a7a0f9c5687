#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SceneObject;

// The engine's own binary model format ("gfx"): mesh groups exactly as held in memory.
constexpr int kMeshCacheMajor = 2;   // 2 and above store normals
constexpr int kMeshCacheMinor = 0;

// Fills the object's mesh groups from the cache file at `path`. An older file (major below 2)
// is read without normals, which are then computed; a version-1 file is written again in the
// current version. False, with the object unchanged and the file left alone, for a file that
// cannot be read, has another minor version, holds no mesh group, has bytes after its last mesh
// group, or whose counts or indices do not fit the bytes it holds.
bool ReadMeshCache(SceneObject& object, const std::string& path);
// The same on bytes in memory; `major` receives the file's major version.
bool ReadMeshCacheBytes(SceneObject& object, const std::vector<std::uint8_t>& bytes, int& major);

// Writes the object's mesh groups to `path` with its last three characters replaced by "gfx",
// through a temporary file renamed over the target. False when anything fails; an existing
// file is then left as it was, and `reason`, when given, says why.
bool WriteMeshCache(const SceneObject& object, const std::string& path, std::string* reason = nullptr);
// The file's bytes, as WriteMeshCache writes them.
std::vector<std::uint8_t> EncodeMeshCache(const SceneObject& object);

// Name of the lightmap of face group `faceGroup` of mesh group `group`: the object name and both
// indexes written without a separator, then `suffix`. Empty when it would not fit a texture name.
std::string LightmapTextureName(const std::string& objectName, std::size_t group, std::size_t faceGroup,
                                const char* suffix);
