#include "core/scene_passes.h"

#include <GL/gl.h>

#include "assets/skybox.h"
#include "core/camera.h"
#include "core/engine.h"
#include "effects/lens_flares.h"
#include "effects/particles.h"
#include "lighting/csg.h"
#include "lighting/lights.h"
#include "lighting/stencil_shadow.h"
#include "scene/object_render.h"
#include "scene/scene_object.h"

namespace {
// First draw of every object that is not a CSG operand (the CSG pass draws those).
void DrawObjectsFirstPass(Engine& engine) {
    for (int slot = 0; slot < engine.objects.count; ++slot) {
        SceneObject* object = engine.objects.At(slot);
        if (object && !object->csgOwned) Draw(engine, *object, 0);
    }
}

// Second, blended draw of the objects marked transparent; CSG operands are drawn by their pair.
void DrawObjectsSecondPass(Engine& engine) {
    for (int slot = 0; slot < engine.objects.count; ++slot) {
        SceneObject* object = engine.objects.At(slot);
        if (object && object->hasTransparency && !object->csgOwned) Draw(engine, *object, 1);
    }
}

// Shadow volumes go into the stencil only: depth writes, lighting and texturing off, flat
// shading. Leaves smooth shading on for the CSG and blended passes that follow.
void ShadowPass(Engine& engine) {
    if (engine.shadows.count <= 0) return;
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glShadeModel(GL_FLAT);
    DrawShadowVolumes(engine);
    DarkenShadowedArea(engine);
    glShadeModel(GL_SMOOTH);   // left smooth for the CSG and blended passes
    glDepthMask(GL_TRUE);
    glEnable(GL_TEXTURE_2D);
}

// Lights, skybox, then the objects with their shadows and CSG pairs. The object passes expect
// vertex, texture-coordinate and normal arrays on, 2D texturing on and blending off, and leave
// the arrays on.
void OpaquePass(Engine& engine) {
    PlaceLights(engine);
    if (engine.skybox) DrawSkybox(engine);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    if (engine.objects.count == 0) return;   // shadows and CSG need objects to act on
    DrawObjectsFirstPass(engine);
    if (engine.shadowsEnabled) {
        ShadowPass(engine);
        DrawCsgPairs(engine);
    }
    DrawObjectsSecondPass(engine);
}

// Flares and particles: additive blending without depth writes, lighting or fog, clockwise
// front faces culled, alpha test from `transp`. Leaves counter-clockwise front faces and
// source-alpha blending on, as the following frame's first passes expect.
void AdditivePass(Engine& engine) {
    glDisable(GL_LIGHTING);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_FOG);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    if (engine.transp != 0.0f) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GEQUAL, engine.transp);
    }
    DrawFlares(engine);
    DrawParticleSystems(engine);
    glDisable(GL_ALPHA_TEST);
    glFrontFace(GL_CCW);                                 // left for the next frame's object passes
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);                                  // left on: the passes after it blend
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);   // with source alpha over the frame
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    // Lighting and fog stay off: each object switches them on for itself.
}
}

void DrawScenePasses(Engine& engine) {
    if (!engine.HasContext()) return;
    OpaquePass(engine);
    AdditivePass(engine);
}


OffscreenPassScope::OffscreenPassScope(Engine& owner) : engine(owner), saved(owner.offscreenPass) {
    engine.offscreenPass = 1;
}

OffscreenPassScope::~OffscreenPassScope() { engine.offscreenPass = saved; }

OffscreenView::OffscreenView(Engine& owner)
    : engine(owner), fov(owner.fov), width(owner.width), height(owner.height), pass(owner) {
    for (int k = 0; k < 3; ++k) {
        position[k] = engine.cameraPosition[k];
        rotation[k] = engine.cameraRotation[k];
    }
}

OffscreenView::~OffscreenView() {
    for (int k = 0; k < 3; ++k) {
        engine.cameraPosition[k] = position[k];
        engine.cameraRotation[k] = rotation[k];
    }
    engine.width = width;
    engine.height = height;
    SetViewportSize(engine, 0.0f, width, height);
    if (engine.fov != fov)
        SetProjection(engine, engine.nearClip, engine.farClip, fov);
    else
        engine.InvalidateView();
    if (engine.HasContext())
        glViewport(engine.viewport[0], engine.viewport[1], engine.viewport[2], engine.viewport[3]);
}
