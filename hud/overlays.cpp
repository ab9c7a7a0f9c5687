#include "hud/overlays.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "animation/keyframes.h"
#include "core/engine.h"
#include "hud/font.h"
#include "platform/gl_scopes.h"
#include "scene/object_render.h"
#include "scene/scene_object.h"

namespace {
// Text sets an additive blend function. The next frame's sky and objects blend with whatever
// function was left, so the overlays put back the one they found.
struct BlendFunctionScope {
    GLint source = GL_SRC_ALPHA, destination = GL_ONE_MINUS_SRC_ALPHA;
    BlendFunctionScope() {
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
    }
    ~BlendFunctionScope() { glBlendFunc(GLenum(source), GLenum(destination)); }
    BlendFunctionScope(const BlendFunctionScope&) = delete;
    BlendFunctionScope& operator=(const BlendFunctionScope&) = delete;
};

constexpr float kLabelScale = 0.01f;
constexpr float kKeyLabelScale = 0.2f;

// Wire box: the eight corners as stored, in the current colour, as lines without texturing,
// depth test or culling; turns all three back on.
void DrawWireBox(const float corners[8][3]) {
    static const int kStrips[5][5] = {{0, 1, 2, 3, 0}, {4, 5, 1, 0, 4}, {1, 5, 6, 2, 1}, {4, 0, 3, 7, 4}, {5, 4, 7, 6, 5}};
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    for (const auto& strip : kStrips) {
        glBegin(GL_LINE_STRIP);
        for (int corner : strip) glVertex3fv(corners[corner]);
        glEnd();
    }
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

// Mode 1: per mesh its box in dark green with its number at corner 0, then the object's box in
// yellow. Boxes are in world space.
void DrawBoxes(Engine& engine, const SceneObject& object) {
    char label[16];
    for (std::size_t mesh = 0; mesh < object.meshGroups.size(); ++mesh) {
        const MeshGroup& group = object.meshGroups[mesh];
        glColor3f(0.0f, 0.5f, 0.0f);
        DrawWireBox(group.worldBox);
        std::snprintf(label, sizeof label, "%d", int(mesh));
        const float* corner = group.worldBox[0];
        DrawText(engine, corner[0], corner[1], corner[2], kLabelScale, kLabelScale, label, 0.5f, 0.5f, 0.5f, 1.0f);
    }
    glColor3f(1.0f, 1.0f, 0.0f);
    DrawWireBox(object.worldBox);
}

std::size_t VertexCount(const MeshGroup& group) {
    const std::size_t stored = group.vertices.size() / 3;
    return group.vertexCount > 0 && std::size_t(group.vertexCount) < stored ? std::size_t(group.vertexCount) : stored;
}

// Mode 2: every vertex of the visible meshes numbered "mesh-vertex", in the object's transform.
void DrawVertexNumbers(Engine& engine, const SceneObject& object) {
    char label[32];
    const ObjectTransform placed(engine, object);
    for (std::size_t mesh = 0; mesh < object.meshGroups.size(); ++mesh) {
        const MeshGroup& group = object.meshGroups[mesh];
        if (!group.visible) continue;
        const std::size_t vertices = VertexCount(group);
        for (std::size_t v = 0; v < vertices; ++v) {
            const float* at = &group.vertices[3 * v];
            std::snprintf(label, sizeof label, "%d-%d", int(mesh), int(v));
            DrawText(engine, at[0], at[1], at[2], kLabelScale, kLabelScale, label, 0.0f, 0.5f, 0.0f, 1.0f);
        }
    }
}

// Mode 3: every triangle of the visible meshes numbered "mesh,material,triangle" at its first
// corner, in the object's transform.
void DrawTriangleNumbers(Engine& engine, const SceneObject& object) {
    char label[48];
    const ObjectTransform placed(engine, object);
    for (std::size_t mesh = 0; mesh < object.meshGroups.size(); ++mesh) {
        const MeshGroup& group = object.meshGroups[mesh];
        if (!group.visible) continue;
        const std::size_t vertices = VertexCount(group);
        for (std::size_t material = 0; material < group.faceGroups.size(); ++material) {
            const FaceGroup& faces = group.faceGroups[material];
            std::size_t triangles = faces.indices.size() / 3;
            if (faces.faceCount >= 0 && std::size_t(faces.faceCount) < triangles) triangles = std::size_t(faces.faceCount);
            for (std::size_t t = 0; t < triangles; ++t) {
                const std::size_t first = faces.indices[3 * t];
                if (first >= vertices) continue;
                const float* at = &group.vertices[3 * first];
                std::snprintf(label, sizeof label, "%d,%d,%d", int(mesh), int(material), int(t));
                DrawText(engine, at[0], at[1], at[2], kLabelScale, kLabelScale, label, 0.5f, 0.5f, 0.0f, 1.0f);
            }
        }
    }
}

// Mode 4: a framer's keys joined by a line (yellow when it drives the camera, green when it
// drives an object), each key numbered. Keys are in script coordinates: z is negated.
void DrawFramerPath(Engine& engine, const Framer& framer) {
    const bool camera = framer.target < 0;
    glDisable(GL_TEXTURE_2D);
    if (camera)
        glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
    else
        glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    glBegin(GL_LINE_STRIP);
    for (const Keyframe& key : framer.keys) glVertex3f(key.position[0], key.position[1], -key.position[2]);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    char label[48];
    for (std::size_t k = 0; k < framer.keys.size(); ++k) {
        const float* at = framer.keys[k].position;
        if (camera)
            std::snprintf(label, sizeof label, "cam pos %d", int(k));
        else
            std::snprintf(label, sizeof label, "obj %d pos %d", framer.target, int(k));
        DrawText(engine, at[0], at[1], -at[2], kKeyLabelScale, kKeyLabelScale, label, 1.0f, 1.0f, 1.0f, 1.0f);
    }
}

void DrawOverlayMode(Engine& engine, int mode) {
    if (mode >= 1 && mode <= 3) {
        for (int slot = 0; slot < engine.objects.count; ++slot) {
            const SceneObject* object = engine.ObjectAt(slot);
            if (!object) continue;
            if (mode == 1) DrawBoxes(engine, *object);
            if (mode == 2) DrawVertexNumbers(engine, *object);
            if (mode == 3) DrawTriangleNumbers(engine, *object);
        }
    } else if (mode == 4) {
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        for (int slot = 0; slot < engine.framers.count; ++slot)
            if (const Framer* framer = engine.framers.At(slot)) DrawFramerPath(engine, *framer);
    }
}
}

// Debug overlay, in the scene's view after the post passes: no depth test, culling or depth
// writes, blending on, lighting off. Each wire box turns the depth test and culling back on for
// what follows it, and the key paths draw with the depth test. Leaves the depth test, culling
// and depth writes on, blending off, lighting off, and the blend function as it found it.
void DrawDebugOverlay(Engine& engine) {
    if (engine.geometry == 0 || !engine.HasContext()) return;
    BlendFunctionScope blendFunction;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    // The post passes may have drawn in a view of their own: start from the scene's.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(engine.modelview);
    DrawOverlayMode(engine, engine.geometry);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Both matrices set to the window in pixels, y pointing down, for text drawn over the frame;
// the caller's matrices come back when the scope ends (modelview current).
struct WindowPixelMatrices {
    IdentityMatrices identity;

    explicit WindowPixelMatrices(const Engine& engine) {
        glMatrixMode(GL_PROJECTION);
        glOrtho(0.0, engine.width, engine.height, 0.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
    }
    WindowPixelMatrices(const WindowPixelMatrices&) = delete;
    WindowPixelMatrices& operator=(const WindowPixelMatrices&) = delete;
};

// Statistics HUD: an orthographic view of the window with y pointing down, texturing and
// blending on, no depth test, culling or depth writes. Puts back both matrices, the depth test,
// culling, depth writes and the blend function; leaves blending and texturing on.
void DrawStatisticsHud(Engine& engine) {
    if (!engine.HasContext()) return;
    BlendFunctionScope blendFunction;
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    WindowPixelMatrices pixels(engine);

    char line[128];
    std::snprintf(line, sizeof line, "%d @%d", engine.triangleCount, engine.fps);
    DrawText(engine, 10.0f, 10.0f, 0.0f, 0.6f, 0.6f, line, 1.0f, 1.0f, 1.0f, 1.0f);
    if (engine.stereo) {
        std::snprintf(line, sizeof line, "Eye %.2f Len %.2f", double(engine.eyeAngle), double(engine.eyeOffset));
        DrawText(engine, 10.0f, 45.0f, 0.0f, 0.6f, 0.6f, line, 1.0f, 1.0f, 1.0f, 1.0f);
    }

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

void DrawErrorText(Engine& engine, const std::vector<std::string>& errors) {
    if (errors.empty() || !engine.HasContext()) return;
    BlendFunctionScope blendFunction;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDepthMask(GL_FALSE);
    WindowPixelMatrices pixels(engine);

    // A dark band behind the lines keeps red text readable over any scene.
    constexpr float kLineHeight = 24.0f, kScale = 0.6f;
    const float bottom = 10.0f + kLineHeight * float(errors.size()) + 6.0f;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, 0.85f);
    glBegin(GL_QUADS);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(float(engine.width), 0.0f);
    glVertex2f(float(engine.width), bottom);
    glVertex2f(0.0f, bottom);
    glEnd();
    glEnable(GL_TEXTURE_2D);
    for (std::size_t i = 0; i < errors.size(); ++i)
        DrawText(engine, 10.0f, 10.0f + kLineHeight * float(i), 0.0f, kScale, kScale, errors[i].c_str(), 1.0f, 0.0f,
                 0.0f, 1.0f);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}
