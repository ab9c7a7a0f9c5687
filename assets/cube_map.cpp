#include "assets/cube_map.h"

#include "core/engine.h"

void BuildSceneCubeMap(Engine& engine) { (void)engine; }

int LoadCubeMap(Engine& engine, const char* name) {
    (void)engine; (void)name;
    return 0;
}
