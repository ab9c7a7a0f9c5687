#pragma once

struct Engine;

// "cubemap": builds the scene cube map from the six "CUBEMAP" face images and stores its
// texture index in sceneCubeMap (0 when the faces are missing).
void BuildSceneCubeMap(Engine& engine);
// Loads the cube map whose six faces are `name` with the face suffixes; returns its texture
// index, 0 when a face is missing.
int LoadCubeMap(Engine& engine, const char* name);
