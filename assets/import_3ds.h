#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/model_data.h"

// Reads the 3D Studio file at `path`: one mesh group per triangle mesh, one face group per
// material face list, and the texture set each material's map names; no normals. False when the
// file cannot be read or does not start with the main chunk; `model` is then unchanged.
bool Read3dsFile(const std::string& path, ModelData& model);
// The same on bytes already in memory.
bool Read3dsBytes(const std::vector<std::uint8_t>& bytes, ModelData& model);
// The image name of a material's texture map: cut at the first '.', so "BRICK.BMP" is looked
// up as "BRICK"; backslashes become '/'.
std::string TextureMapBaseName(const std::string& mapName);
