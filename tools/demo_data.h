#pragma once
#include <string>

// The demo scene's files, made from code so that they can be checked and remade. Everything is
// computed from fixed seeds and integer hashes: two runs write byte-identical files. `dir` ends
// with '/'. Each returns false, after one line on standard error, when a file cannot be written.

// Skybox faces, the reflection cube map, and the textures with their lightmaps, bump and
// environment images (JPEG for the detailed colour images, PNG for the rest). The HUD font is not
// made here: tools/make_font.cpp renders it from a real font.
bool WriteDemoImages(const std::string& dir);
// The models: a grid and a sphere as OBJ, a walled court as 3DS, a torus as a mesh cache file.
bool WriteDemoModels(const std::string& dir);
