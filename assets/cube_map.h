#pragma once

struct Engine;

// "cubemap": builds the scene cube map from the six "CUBEMAP" face images and stores its
// texture index in sceneCubeMap (left as it was when a face is missing).
void BuildSceneCubeMap(Engine& engine);
// Loads the cube map whose six faces are `name` followed by "_right", "_left", "_top", "_bottom",
// "_back", "_front" into a new entry named "CUBEMAP<index>"; returns its texture index, 0 when
// environment maps are off, cube maps are unsupported, the table is full or a face is missing.
// With `sceneDefault` the result also becomes the engine's sceneCubeMap. Cube maps are never
// shared: every call takes a new entry.
int LoadCubeMap(Engine& engine, const char* name, bool sceneDefault = false);
