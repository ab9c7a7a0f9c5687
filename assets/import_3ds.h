#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SceneObject;

// Reads the 3D Studio file at `path` into the object: one mesh group per triangle mesh, one
// face group per material face list, then the normals. False when the file cannot be read or
// does not start with the main chunk; the object is then unchanged.
bool Import3ds(SceneObject& object, const std::string& path);
// The same on bytes already in memory.
bool Import3dsBytes(SceneObject& object, const std::vector<std::uint8_t>& bytes);
// The image name of a material's texture map: cut at the first '.', so "BRICK.BMP" is looked
// up as "BRICK"; backslashes become '/'.
std::string TextureMapBaseName(const std::string& mapName);
