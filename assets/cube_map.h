#pragma once

struct Engine;

// "cubemap": builds the scene cube map from the six "CUBEMAP" face images and stores its
// texture index in sceneCubeMap (0 when the faces are missing).
void BuildSceneCubeMap(Engine& engine);
