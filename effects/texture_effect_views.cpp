// The render-to-texture views of the texture effects: the scene drawn from another viewpoint
// into a texture at the start of the frame. Where the driver has framebuffer objects and the
// texture can be rendered to, the views draw straight into it; otherwise they draw into the back
// buffer, before the frame's own clear (so nothing of it stays on screen), and copy from there
// (slow on a software rasteriser: each copy converts every pixel). Both views always use the
// single camera view, stereo or not.
#include <GL/gl.h>
#include <GL/glext.h>

#include "assets/texture_table.h"
#include "core/camera.h"
#include "core/engine.h"
#include "core/scene_passes.h"
#include "effects/texture_effects.h"
#include "platform/gl_extensions.h"
#include "platform/ticks.h"
#include "scene/scene_object.h"

namespace {
// Camera rotations of the six cube faces, in GL's face order (+x, -x, +y, -y, +z, -z). The 180
// degrees about x turn each face upside down, as cube-map faces are stored.
constexpr float kFaceRotations[6][3] = {
    {180, -90, 0}, {180, 90, 0}, {-90, 0, 0}, {90, 0, 0}, {180, 0, 0}, {180, 180, 0},
};

// Offscreen views become texture images pixel for pixel; samples would only cost time.
void MultisampleOff(const Engine& engine) {
    if (engine.multisample) glDisable(GL_MULTISAMPLE_ARB);
}

void MultisampleOn(const Engine& engine) {
    if (engine.multisample) glEnable(GL_MULTISAMPLE_ARB);
}

// A texture about to receive copies: they fill level 0 only, so a mipmapped texture would go
// on showing its old smaller levels; its minification is made linear. Done outside the pass's
// saved attributes, which would put back the parameters of a texture bound when they were
// saved; the binding itself is left as it was.
void PrepareDestination(GLenum target, GLenum bindingQuery, GLuint name) {
    GLint bound = 0;
    glGetIntegerv(bindingQuery, &bound);
    glBindTexture(target, name);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glBindTexture(target, static_cast<GLuint>(bound));
}

// Binds the effect's framebuffer with `texture` (a 2D texture or a cube face, level 0) as its
// colour and a depth and stencil buffer of the same size, made or resized on demand. False, with
// the window's framebuffer bound again, when the driver has no framebuffer objects or cannot
// render into that texture (a one-channel image, say): the view then draws into the back
// buffer and copies.
bool BeginDirectTarget(TextureEffect& effect, GLenum target, GLuint texture, int width, int height) {
    if (!glExtensions.framebufferObjects || texture == 0) return false;
    const GlExtensions& gl = glExtensions;
    if (effect.framebuffer == 0) gl.glGenFramebuffers(1, &effect.framebuffer);
    if (effect.depthStencil == 0) gl.glGenRenderbuffers(1, &effect.depthStencil);
    if (effect.depthWidth != width || effect.depthHeight != height) {
        gl.glBindRenderbuffer(GL_RENDERBUFFER, effect.depthStencil);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
        effect.depthWidth = width;
        effect.depthHeight = height;
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, effect.framebuffer);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, effect.depthStencil);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, 0);
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, 0, 0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return false;
}

// The window's framebuffer again. The texture is let go so that the framebuffer never keeps
// alive a texture the table has since deleted.
void EndDirectTarget(GLenum target) {
    glExtensions.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, 0, 0);
    glExtensions.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The camera of one cube face: at the object, or the scene camera scaled component by
// component by `position` (-1 mirrors it along that axis).
void PlaceFaceCamera(Engine& engine, const TextureEffect& effect, const SceneObject& object,
                     const OffscreenView& saved, int face) {
    const float* p = effect.position;
    const bool atObject = p[0] == 0.0f && p[1] == 0.0f && p[2] == 0.0f;
    for (int k = 0; k < 3; ++k) {
        engine.cameraPosition[k] = atObject ? -object.position[k] : p[k] * saved.position[k];
        engine.cameraRotation[k] = kFaceRotations[face][k];
    }
}

// One cube face: clear, the face's view and frustum, the scene without the object itself,
// drawn into face `face` of the cube map, or into the back buffer and copied. The object is
// kept out by its own flag as well as by `visible`: the view change reruns the frustum test,
// which would show it again.
void RenderCubeFace(Engine& engine, const TextureEffect& effect, SceneObject& object,
                    const OffscreenView& saved, const TextureEntry& cube, int face, bool direct) {
    const GLenum faceTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + GLenum(face);
    if (direct)
        glExtensions.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, faceTarget, cube.glName, 0);
    engine.InvalidateView();
    PlaceFaceCamera(engine, effect, object, saved, face);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    ApplyView(engine);
    UpdateFrustum(engine);
    const std::int16_t visible = object.visible;
    object.visible = 0;
    object.hiddenFromView = true;
    DrawScenePasses(engine);
    object.hiddenFromView = false;
    object.visible = visible;
    if (direct) return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, cube.glName);
    glCopyTexSubImage2D(faceTarget, 0, 0, 0, 0, 0, cube.width, cube.height);
}

// Environment view: the scene around the object into the six faces of its cube map (or the
// scene's), at 90 degrees, without mipmaps. Expects the frame not yet cleared; leaves the
// window's size, viewport and projection, the camera, the filter mode and every attribute as
// it found them, and the view marked changed.
void RenderEnvironmentView(Engine& engine, TextureEffect& effect, SceneObject& object) {
    if (!engine.envMaps) return;
    int cube = object.cubeMap != 0 ? object.cubeMap : engine.sceneCubeMap;
    const TextureEntry* entry = engine.textures.At(cube);
    if (cube == 0 || !entry || !entry->inUse) return;
    const int savedFilter = engine.textureFilter;
    SetFilterMode(engine, 1);
    // A target larger than the window could not be filled from it: rebuilt at the largest
    // power of two the window holds.
    if ((entry->width > engine.width || entry->height > engine.height) &&
        !RecreateSquareTarget(engine, cube, true)) {
        SetFilterMode(engine, savedFilter);
        return;
    }
    PrepareDestination(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_BINDING_CUBE_MAP_ARB, entry->glName);
    MultisampleOff(engine);
    {
        // The flares leave their lens elements off the faces.
        const OffscreenView saved(engine);
        engine.width = entry->width;
        engine.height = entry->height;
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        effect.nextRenderTick = engine.frameTick + static_cast<std::uint32_t>(effect.renderInterval);
        SetViewportSize(engine, 0.0f, entry->width, entry->height);
        SetProjection(engine, engine.nearClip, engine.farClip, 90.0f);
        const GLenum firstFace = GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB;
        const bool direct = BeginDirectTarget(effect, firstFace, entry->glName, entry->width, entry->height);
        for (int face = 0; face < 6; ++face) RenderCubeFace(engine, effect, object, saved, *entry, face, direct);
        if (direct) EndDirectTarget(firstFace);
        glPopAttrib();
    }
    SetFilterMode(engine, savedFilter);
    MultisampleOn(engine);
}

// The texture a single view renders into: a slot of the material, or a table entry for target
// 1001 and above. -1 for an entry past the table.
int SingleViewDestination(const TextureEffect& effect, const FaceGroup& material) {
    if (effect.target > kTableTargetBase) {
        const long long entry = static_cast<long long>(effect.target) - kTableTargetBase;
        return entry < kTextureSlots ? static_cast<int>(entry) : -1;
    }
    switch (effect.target) {
    case 1: return material.envTexture;
    case 2: return material.lightmapTexture;
    case 3: return material.bumpTexture;
    case 4: return material.normalTexture;
    default: return material.baseTexture;
    }
}

// Single view: the scene from `position`/`angle` (stored camera form) into one 2D texture.
// Entry 0 (the font) and entries not in use are rendered (into the back buffer) but neither
// rebuilt nor written. Expects the frame not yet cleared; leaves the window's size and
// viewport, the camera and every attribute as it found them, and the view marked changed.
void RenderSingleView(Engine& engine, TextureEffect& effect, const FaceGroup& material) {
    int destination = SingleViewDestination(effect, material);
    if (!IsTextureIndex(destination)) return;
    TextureEntry& entry = engine.textures.entries[static_cast<std::size_t>(destination)];
    bool copies = destination != 0 && entry.inUse && entry.glName != 0;
    // The destination is settled before the attributes are saved: restoring them puts back the
    // parameters of whatever texture was bound, which may be this one.
    if (copies && (entry.width > engine.width || entry.height > engine.height))
        copies = RecreateSquareTarget(engine, destination, false);
    if (copies) PrepareDestination(GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, entry.glName);
    MultisampleOff(engine);
    {
        // The flares leave their lens elements off the texture.
        const OffscreenView saved(engine);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        effect.nextRenderTick = engine.frameTick + static_cast<std::uint32_t>(effect.renderInterval);
        for (int k = 0; k < 3; ++k) {
            engine.cameraPosition[k] = effect.position[k];
            engine.cameraRotation[k] = effect.angle[k];
        }
        const int width = entry.width, height = entry.height;
        engine.width = static_cast<std::int16_t>(width);
        engine.height = static_cast<std::int16_t>(height);
        SetViewportSize(engine, 0.0f, width, height);
        if (effect.viewFov != -1) SetProjection(engine, engine.nearClip, engine.farClip, float(effect.viewFov));
        engine.InvalidateView();
        const bool direct = copies && BeginDirectTarget(effect, GL_TEXTURE_2D, entry.glName, width, height);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        ApplyView(engine);
        glViewport(0, 0, width, height);
        // The frustum of this view, not the scene camera's: objects outside the main view may
        // well be in this one.
        UpdateFrustum(engine);
        DrawScenePasses(engine);
        if (direct) {
            EndDirectTarget(GL_TEXTURE_2D);
        } else if (copies) {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, entry.glName);
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
        }
        glPopAttrib();
    }
    MultisampleOn(engine);
}
}

void RenderTextureEffects(Engine& engine) {
    if (!engine.HasContext()) return;
    for (int slot = 0; slot < engine.texgfx.count; ++slot) {
        TextureEffect* effect = engine.texgfx.At(slot);
        if (!effect || !effect->renderEnabled || !effect->active) continue;
        EffectBinding binding;
        if (!ResolveEffect(engine, *effect, binding) || !TickReached(engine.frameTick, effect->nextRenderTick)) continue;
        if (effect->target == kEnvironmentTarget)
            RenderEnvironmentView(engine, *effect, *binding.object);
        else
            RenderSingleView(engine, *effect, *binding.material);
    }
}

void TextureEffect::Release(Engine& owner) {
    if (!owner.HasContext() || !glExtensions.framebufferObjects) return;
    if (framebuffer != 0) glExtensions.glDeleteFramebuffers(1, &framebuffer);
    if (depthStencil != 0) glExtensions.glDeleteRenderbuffers(1, &depthStencil);
    framebuffer = depthStencil = 0;
    depthWidth = depthHeight = 0;
}
