#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "scene/mesh_group.h"

// What a face group of a model file asks for besides its geometry: the texture set named by its
// material and, in a cache file, a stored lightmap. Attached by the loader once the whole file
// has been read.
struct FaceGroupTextures {
    std::size_t group = 0, faceGroup = 0;
    std::string textureName;   // empty: no texture set
    bool lightmap = false;     // lightmap coordinates stored
};

// A model file as a reader hands it back: the mesh groups, the textures their face groups ask
// for (in file order, so texture-table entries are taken in that order), and whether the file
// held the normals. The reader loads no texture and prepares nothing.
struct ModelData {
    std::vector<MeshGroup> groups;
    std::vector<FaceGroupTextures> textures;
    bool hasNormals = false;
};
