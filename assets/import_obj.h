#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SceneObject;
struct MeshGroup;

// Reads the OBJ file at `path` into the object's mesh groups (one per vertex block, each with
// one face group) and computes the normals. True when the file could be read, even if it holds
// nothing usable.
bool ImportObj(SceneObject& object, const std::string& path);

// Parses OBJ text into mesh groups, one per block. `text` is modified in place (line-end
// translation) and need not be terminated.
std::vector<MeshGroup> ParseObj(std::vector<std::uint8_t>& text);
