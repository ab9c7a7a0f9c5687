#include "lighting/stencil_shadow.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>

#include "commands/command_names.h"
#include "commands/command_table.h"
#include "core/engine.h"
#include "lighting/lights.h"
#include "lighting/shadow_neighbours.h"
#include "platform/gl_scopes.h"
#include "platform/numeric.h"
#include "scene/object_render.h"
#include "scene/scene_object.h"

namespace {
// What the volume and darkening passes change; each restores it when it ends.
constexpr GLbitfield kShadowPassAttribs = GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT |
                                          GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT;

// Neighbour tables of the mesh object, when it exists. Rebuilt from scratch, so vertices moved
// since the last build leave no stale neighbour behind.
void BuildMeshTables(Engine& engine, const Shadow& shadow) {
    if (SceneObject* mesh = engine.ObjectAt(shadow.meshObject)) BuildNeighbourTables(*mesh);
}

// The light's position in the frame of the transform object's model matrix m: the inverse
// rotation (the transpose of the upper 3 x 3) applied to the offset from m's translation.
void LightInObjectFrame(const Light& light, const float m[16], float l[3]) {
    const float d[3] = {light.position[0] - m[12], light.position[1] - m[13], light.position[2] - m[14]};
    for (int c = 0; c < 3; ++c) l[c] = m[4 * c] * d[0] + m[4 * c + 1] * d[1] + m[4 * c + 2] * d[2];
}

// Facing is the face normal against the light vector alone, not against the direction from the
// face to the light. A triangle without its normal faces nothing.
void MarkFacing(FaceGroup& face, const float l[3]) {
    auto& table = face.neighbours;
    for (std::size_t t = 0; t < table.size(); ++t) {
        const std::size_t at = 3 * t;
        table[t].facing = at + 2 < face.faceNormals.size() &&
                          face.faceNormals[at] * l[0] + face.faceNormals[at + 1] * l[1] +
                                  face.faceNormals[at + 2] * l[2] > 0.0f;
    }
}

// One quad per silhouette edge of the facing triangles: an edge is on the silhouette when it
// has no neighbour or its neighbour faces away. The quad runs V1, V1', V2', V2 with each far
// corner pushed away from the light by `length` times its distance, so the quads of a closed
// mesh face outward. Inside the open begin/end of the volume list.
void EmitSilhouette(Engine& engine, const MeshGroup& group, const FaceGroup& face, const float l[3],
                    float length) {
    const std::size_t vertices = std::min(std::size_t(std::max(0, group.vertexCount)), group.vertices.size() / 3);
    const auto& table = face.neighbours;
    for (std::size_t t = 0; t < table.size(); ++t) {
        if (!table[t].facing) continue;
        for (int e = 0; e < 3; ++e) {
            const std::int32_t other = table[t].neighbours[e];
            if (other >= 0 && std::size_t(other) < table.size() && table[std::size_t(other)].facing) continue;
            const std::size_t a = face.indices[3 * t + std::size_t(e)];
            const std::size_t b = face.indices[3 * t + std::size_t((e + 1) % 3)];
            if (a >= vertices || b >= vertices) continue;
            const float* v1 = &group.vertices[3 * a];
            const float* v2 = &group.vertices[3 * b];
            glVertex3fv(v1);
            glVertex3f(v1[0] + (v1[0] - l[0]) * length, v1[1] + (v1[1] - l[1]) * length,
                       v1[2] + (v1[2] - l[2]) * length);
            glVertex3f(v2[0] + (v2[0] - l[0]) * length, v2[1] + (v2[1] - l[1]) * length,
                       v2[2] + (v2[2] - l[2]) * length);
            glVertex3fv(v2);
            engine.triangleCount += 2;
        }
    }
}

bool CastsFrom(const Shadow& shadow, const Light* light) { return light && (light->active || shadow.allLights); }
}

void Shadow::Release(Engine& owner) {
    if (volumeList != 0 && owner.HasContext()) glDeleteLists(volumeList, 1);
    volumeList = 0;
}

void InitShadow(Engine& engine, Shadow& shadow, const float* args) {
    shadow.transformObject = TruncToInt(args[0]);
    const int mesh = std::int16_t(TruncToInt(args[1]));
    shadow.meshObject = mesh < 0 ? shadow.transformObject : mesh;
    BuildMeshTables(engine, shadow);
}

void BuildShadowVolume(Engine& engine, Shadow& shadow) {
    if (!shadow.active || !engine.HasContext()) return;
    SceneObject* mesh = engine.ObjectAt(shadow.meshObject);
    const SceneObject* place = engine.ObjectAt(shadow.transformObject);
    if (!mesh || !place) return;
    if (shadow.volumeList == 0) shadow.volumeList = glGenLists(1);
    if (shadow.volumeList == 0) return;
    const float length = float(shadow.extrudeLength);
    glNewList(shadow.volumeList, GL_COMPILE);
    glBegin(GL_QUADS);
    for (int slot = 0; slot < engine.lights.count; ++slot) {
        const Light* light = engine.lights.At(slot);
        if (!CastsFrom(shadow, light)) continue;
        float l[3];
        LightInObjectFrame(*light, place->modelMatrix, l);
        for (MeshGroup& group : mesh->meshGroups)
            for (FaceGroup& face : group.faceGroups) {
                // A mesh loaded into the slot after the shadow was made has no table yet.
                if (!NeighbourTableFits(face)) BuildNeighbourTable(group, face);
                MarkFacing(face, l);
                EmitSilhouette(engine, group, face, l, length);
            }
    }
    glEnd();
    glEndList();
}

namespace {
// Volume pass of one shadow: stencil writes only, under the transform object's placement.
// Expects the opaque objects drawn, depth writes off; restores every state it changes.
void DrawVolume(Engine& engine, Shadow& shadow) {
    if (!shadow.active || !engine.shadowsEnabled) return;
    SceneObject* place = engine.ObjectAt(shadow.transformObject);
    if (!place || !engine.ObjectAt(shadow.meshObject)) return;
    if (place->changed) BuildShadowVolume(engine, shadow);
    if (shadow.volumeList == 0) return;   // active, but nothing has moved since
    AttribScope saved(kShadowPassAttribs);
    const ObjectTransform placed(engine, *place);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);   // front faces in front of the scene add one
    glCallList(shadow.volumeList);
    if (!shadow.showVolume) {
        glFrontFace(GL_CW);
        glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);   // back faces in front of the scene take one away
        glCallList(shadow.volumeList);
    }
    glDisable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_STENCIL_TEST);
}
}

void DrawShadowVolumes(Engine& engine) {
    for (int slot = 0; slot < engine.shadows.count; ++slot)
        if (Shadow* shadow = engine.shadows.At(slot)) DrawVolume(engine, *shadow);
}

// Darkening pass: one quad over the whole view, blended in the colour of the highest occupied
// shadow slot (active or not) wherever the stencil count is not 0, so overlapping shadows are
// darkened once. The quad lies at z = 0 with the scene's depth test left as it is: surfaces in
// front of the middle of the depth range are not darkened. Restores every state it changes.
void DarkenShadowedArea(Engine& engine) {
    const Shadow* last = engine.shadows.At(engine.shadows.count - 1);
    if (!last) return;
    AttribScope saved(kShadowPassAttribs);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDepthFunc(GL_LEQUAL);
    glPolygonMode(GL_FRONT, GL_FILL);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NOTEQUAL, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColor4fv(last->color);
    glFrontFace(GL_CW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    {
        IdentityMatrices identity;
        glBegin(GL_QUADS);
        glVertex3f(-1, 1, 0);
        glVertex3f(1, 1, 0);
        glVertex3f(1, -1, 0);
        glVertex3f(-1, -1, 0);
        glEnd();
    }
    glDisable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_STENCIL_TEST);
}

namespace {
using ShadowRun = void (*)(Shadow& shadow, const float* args);

// "defobj": new objects, then tables and (when active) the volume built again.
void DefineObjects(Shadow& shadow, const float* args) {
    shadow.transformObject = TruncToInt(args[1]);
    const int mesh = TruncToInt(args[2]);
    shadow.meshObject = mesh < 0 ? shadow.transformObject : mesh;
    if (!shadow.engine) return;
    BuildMeshTables(*shadow.engine, shadow);
    BuildShadowVolume(*shadow.engine, shadow);
}

// Refused without stencil shadows, without any light, or while the mesh object is missing; a
// refusal changes nothing. There is no command that switches a shadow off: delete it.
void Activate(Shadow& shadow, const float*) {
    const Engine* engine = shadow.engine;
    if (!engine || !engine->shadowsEnabled || engine->lights.count == 0) return;
    if (shadow.meshObject < 0 || shadow.meshObject >= engine->objects.count) return;
    if (!engine->ObjectAt(shadow.meshObject)) return;
    shadow.active = true;
}

// Matched in this order, the first keyword found in the name wins. args[0] is the slot.
const CommandRow<ShadowRun> kShadowRows[] = {
    {"defobj", DefineObjects},
    {"active", Activate},
    {"color", [](Shadow& s, const float* a) {
         for (int c = 0; c < 4; ++c) s.color[c] = a[1 + c];
     }},
    {"nolight", [](Shadow& s, const float* a) { s.allLights = a[1] != 0.0f; }},
    {"volume", [](Shadow& s, const float* a) { s.showVolume = a[1] != 0.0f; }},
    // Any value is kept: 0 flattens the volume, a negative one turns it toward the light.
    {"setlen", [](Shadow& s, const float* a) { s.extrudeLength = TruncToInt(a[1]); }},
};
}

int ShadowCommand(Shadow& shadow, const char* name, const float* args) {
    const auto* row = FirstKeyword(kShadowRows, name);
    if (!row) return 1;
    row->run(shadow, args);
    return 0;
}

KeywordList ShadowKeywords() { return KeywordsOf(kShadowRows); }
