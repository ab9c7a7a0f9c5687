#include "lighting/radiosity.h"

#include <memory>

#include "core/engine.h"
#include "scene/scene_object.h"

// A new calculator replaces the old one; it starts from the engine's current switches and camera.
int CreateRadiosity(Engine& engine) {
    if (engine.radiosity) {
        engine.radiosity->Release(engine);
        engine.radiosity.reset();
    }
    auto radiosity = std::make_unique<Radiosity>();
    radiosity->engine = &engine;
    radiosity->savedOffsetBump = engine.offsetBump;
    radiosity->savedLightmaps = engine.lightmaps;
    radiosity->savedMultisample = engine.multisample;
    radiosity->savedEnvMaps = engine.envMaps;
    radiosity->savedShadowsEnabled = engine.shadowsEnabled;
    radiosity->savedDot3Bump = engine.dot3Bump;
    for (int axis = 0; axis < 3; ++axis) {
        radiosity->savedCameraPosition[axis] = engine.cameraPosition[axis];
        radiosity->savedCameraRotation[axis] = engine.cameraRotation[axis];
    }
    for (int slot = 0; slot < engine.objects.count; ++slot) {
        if (SceneObject* object = engine.ObjectAt(slot)) {
            object->lightmapAngle = radiosity->defaultAngle;
            object->lightmapSubdivision = radiosity->defaultSubdivision;
        }
    }
    engine.radiosity = std::move(radiosity);
    return 1;
}

int RadiosityCommand(Radiosity&, const char*, const float*) { return 0; }
