#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ModelData;
struct SceneObject;

// Model files into objects. The readers in assets/ hand back mesh groups and the textures they
// ask for; this is where an object takes them, loads those textures and has its normals
// computed when the file held none. `SceneObject::Load` (defined here) runs the rest of the mesh
// preparation once, after this.

// The model files `SceneObject::Load` tries, in its order.
enum class ModelKind { Cache, Studio, Wavefront };

// The object takes the model's mesh groups, then the texture set and stored lightmap of each
// face group in file order. Nothing else is prepared.
void TakeModel(SceneObject& object, ModelData&& model);
// Reads the model file of `kind` at `path` into the object: TakeModel, then face and vertex
// normals when the file held none (a version-1 cache file is then written again with them). No
// tangents and no bounds. False, with the object unchanged, when the file cannot be read.
bool ReadModelFile(SceneObject& object, ModelKind kind, const std::string& path);

// One reader's file into an object with its textures and its normals and tangents, as a loaded
// object has them; False, with the object unchanged, when the reader refuses the file.
bool Import3ds(SceneObject& object, const std::string& path);
bool Import3dsBytes(SceneObject& object, const std::vector<std::uint8_t>& bytes);
bool ImportObj(SceneObject& object, const std::string& path);
// The cache file at `path` with its textures; an older file (major below 2) gets its normals
// computed, and a version-1 file is written again in the current version.
bool ReadMeshCache(SceneObject& object, const std::string& path);
// Cache bytes with their textures and nothing computed; `major` receives the file's version.
bool ReadMeshCacheBytes(SceneObject& object, const std::vector<std::uint8_t>& bytes, int& major);

// The object's mesh groups as a cache file names them, base textures named from its engine's
// table; written to `path` with its last three characters replaced by "gfx" (`reason`, when
// given, says why a write failed).
std::vector<std::uint8_t> EncodeMeshCache(const SceneObject& object);
bool WriteMeshCache(const SceneObject& object, const std::string& path, std::string* reason = nullptr);
