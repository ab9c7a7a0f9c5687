#include "core/frame_passes.h"

#include <GL/gl.h>

#include "assets/skybox.h"
#include "assets/texture_table.h"
#include "core/camera.h"
#include "core/engine.h"
#include "core/numeric.h"
#include "lighting/gpu_programs.h"
#include "scene/object_render.h"
#include "scene/scene_object.h"

void ClearTextureTableAtStartup(Engine& engine) { ReleaseAllTextures(engine); }
void LoadFontAtStartup(Engine&) {}
void BuildBuiltinProgramsAtStartup(Engine& engine) { BuildBuiltinPrograms(engine); }

void UpdateFramers(Engine&) {}
void UpdateWaters(Engine&) {}
void UpdateFluids(Engine&) {}
void UpdateTextureEffects(Engine&) {}
void UpdateDeformers(Engine&) {}

void RenderTextureEffects(Engine&) {}
void GlowPrePass(Engine&) {}
bool BloomFullScreen(const Engine&) { return false; }
void BloomPrePass(Engine&) {}
void BlurPrePass(Engine&) {}

void DrawSkyboxPass(Engine& engine) { DrawSkybox(engine); }
void DrawObjectsFirstPass(Engine& engine) {
    for (int slot = 0; slot < engine.objects.count; ++slot) {
        SceneObject* object = engine.objects.At(slot);
        if (object && !object->csgOwned) Draw(engine, *object, 0);
    }
}
void DrawShadowVolumes(Engine&) {}
void DarkenShadowedArea(Engine&) {}
void DrawCsgPairs(Engine&) {}
void DrawObjectsSecondPass(Engine& engine) {
    for (int slot = 0; slot < engine.objects.count; ++slot) {
        SceneObject* object = engine.objects.At(slot);
        if (object && object->hasTransparency) Draw(engine, *object, 1);
    }
}
void DrawFlares(Engine&) {}
void DrawParticleSystems(Engine&) {}

void GlowPostPass(Engine&) {}
void BloomPostPass(Engine&, bool) {}
void BlurPostPass(Engine&) {}
void DrawDebugOverlay(Engine&) {}
void DrawFadeOverlay(Engine&) {}
void DrawStatisticsHud(Engine&) {}
void BloomAfterSwap(Engine&) {}

// Each eye sees the scene from the camera shifted sideways by eyeOffset and turned by
// eyeAngle about the vertical axis through the scene origin (the last rotation applies to
// scene coordinates first). The right eye takes the right half of the window.
void ApplyEyeView(Engine& engine, bool rightEye) {
    if (!engine.HasContext()) return;
    const int half = TruncToInt(engine.width * 0.5f);
    glViewport(rightEye ? half : 0, 0, half, engine.height);
    const float shift = rightEye ? -engine.eyeOffset : engine.eyeOffset;
    const float turn = rightEye ? -engine.eyeAngle : engine.eyeAngle;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(engine.cameraRotation[0], 1, 0, 0);
    glRotatef(engine.cameraRotation[1], 0, 1, 0);
    glRotatef(engine.cameraRotation[2], 0, 0, 1);
    glTranslatef(engine.cameraPosition[0] + shift, engine.cameraPosition[1], engine.cameraPosition[2]);
    glRotatef(turn, 0, 1, 0);
    UpdateFrustum(engine);
}

// PlaceLights is defined with the lights (lighting/lights.cpp); Pick, CollisionStep and
// TurnObject with the picking code (core/picking.cpp).
