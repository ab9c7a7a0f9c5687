#include "assets/cube_map.h"

#include "core/engine.h"

void BuildSceneCubeMap(Engine& engine) { (void)engine; }
