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

// Parses OBJ text into mesh groups, one per block, without normals. `text` need not be
// terminated; line ends are read as a text-mode read would (CR LF as LF, Ctrl-Z ends the text).
std::vector<MeshGroup> ParseObjText(const char* text, std::size_t length);
