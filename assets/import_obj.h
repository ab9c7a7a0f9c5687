#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/model_data.h"

// Reads the OBJ file at `path` into mesh groups (one per vertex block, each with one face
// group), without normals or textures. True when the file could be read, even if it holds
// nothing usable.
bool ReadObjFile(const std::string& path, ModelData& model);

// Parses OBJ text into mesh groups, one per block, without normals. `text` need not be
// terminated; line ends are read as a text-mode read would (CR LF as LF, Ctrl-Z ends the text).
std::vector<MeshGroup> ParseObjText(const char* text, std::size_t length);
