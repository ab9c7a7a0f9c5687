/*
 * Turns a named command with float arguments into changes on one scene object. ObjectCommand looks
 * the name up in a keyword table and runs the handler of the matching row; names that match no row
 * are tried against the GPU program keywords. Handlers write to the object, its mesh groups or its
 * face groups, and quietly ignore textures and groups that do not exist. Commands that change the
 * winding or scale the mesh also recompute the data derived from it, while those that move the
 * object rebuild its matrix and mark it changed.
 */
#include "scene/object_commands.h"

#include <GL/gl.h>

#include "commands/command_names.h"
#include "commands/command_table.h"
#include "core/engine.h"
#include "platform/numeric.h"
#include "scene/mesh_preparation.h"
#include "scene/scene_object.h"

namespace {
// The index is checked before the table is asked for its entry. An object without an engine has no
// table to look in, so commands that assign a texture do nothing on it.
bool TextureInUse(const SceneObject& object, int index) {
    if (!object.engine || !IsTextureIndex(index)) return false;
    const TextureEntry* entry = object.engine->textures.At(index);
    return entry && entry->inUse;
}

// Passes each face group by reference, so `change` can edit it in place. Objects without groups
// are simply not visited.
template <class Change>
void EachFaceGroup(SceneObject& object, Change change) {
    for (MeshGroup& group : object.meshGroups)
        for (FaceGroup& faces : group.faceGroups) change(faces);
}

// `field` selects which of the face group's colours is written. args[1..3] go to components 0..2;
// the fourth is left alone, so setting the diffuse colour does not disturb the alpha stored by
// SetBlend.
void SetColour(SceneObject& object, float (FaceGroup::*field)[4], const float* args) {
    EachFaceGroup(object, [&](FaceGroup& faces) {
        for (int i = 0; i < 3; ++i) (faces.*field)[i] = args[1 + i];
    });
}

// The transparency flags are only raised here: alpha 0.5 followed by 1 puts diffuse[3] back to 1
// and leaves the flags set. The object's own flag can be written either way by the "alpha"
// command.
void SetBlend(SceneObject& object, float alpha) {
    EachFaceGroup(object, [&](FaceGroup& faces) {
        faces.diffuse[3] = alpha;
        if (alpha < 1.0f) faces.transparent = true;
    });
    if (alpha < 1.0f) object.hasTransparency = true;
}

// Negative numbers are rejected before the cast to std::size_t, which would turn them into huge
// values. The pointer refers into the object's vectors, so it must not be kept across a change to
// the group lists.
FaceGroup* FaceGroupAt(SceneObject& object, int meshGroup, int faceGroup) {
    if (meshGroup < 0 || std::size_t(meshGroup) >= object.meshGroups.size()) return nullptr;
    MeshGroup& group = object.meshGroups[std::size_t(meshGroup)];
    if (faceGroup < 0 || std::size_t(faceGroup) >= group.faceGroups.size()) return nullptr;
    return &group.faceGroups[std::size_t(faceGroup)];
}

// args[1] and args[2] choose the mesh group and face group, args[3] the texture. Either being
// invalid leaves the object as it was.
void SetFaceTexture(SceneObject& object, const float* args) {
    const int index = Int(args, 3);
    if (!TextureInUse(object, index)) return;
    if (FaceGroup* faces = FaceGroupAt(object, Int(args, 1), Int(args, 2))) faces->baseTexture = std::int16_t(index);
}

// Mesh group -1 addresses all groups, and other numbers outside the list are ignored. Mode 9
// leaves the current modes untouched.
void SetBlendMode(SceneObject& object, int meshGroup, int mode) {
    if (mode == 9) return;
    if (meshGroup == -1) {
        for (MeshGroup& group : object.meshGroups) group.blendMode = mode;
    } else if (meshGroup >= 0 && std::size_t(meshGroup) < object.meshGroups.size()) {
        object.meshGroups[std::size_t(meshGroup)].blendMode = mode;
    }
}

// Stores a position or rotation with its third component negated: arguments 1, 2, 3 become (1, 2,
// -3). The field is written before RebuildMatrix so that the matrix is built from the new values.
void Place(SceneObject& object, float (&field)[3], const float* args) {
    field[0] = args[1];
    field[1] = args[2];
    field[2] = -args[3];
    object.RebuildMatrix();
    object.changed = true;
}

void ReleaseLightmapCoords(SceneObject& object) {
    EachFaceGroup(object, [](FaceGroup& faces) {
        faces.lightmapCoords.clear();
        // clear alone keeps the vector's capacity; this asks for the memory to be given back as
        // well.
        faces.lightmapCoords.shrink_to_fit();
    });
}

// The vertex commands edit the first mesh group's positions in place and nothing else:
// normals, bounds and the matrix keep their values until something else rebuilds them.
float* FirstGroupVertices(SceneObject& object, int first, int end) {
    // The range is half open, so first == end is empty and yields null. The array's real size is
    // tested besides vertexCount: end = 4 needs at least 12 floats.
    if (object.meshGroups.empty() || first < 0 || first >= end) return nullptr;
    MeshGroup& group = object.meshGroups[0];
    if (end > group.vertexCount || 3 * std::size_t(end) > group.vertices.size()) return nullptr;
    return group.vertices.data();
}

void SetVertex(SceneObject& object, const float* args) {
    const int index = Int(args, 1);
    // index + 1 below would overflow a signed integer, which is undefined behaviour.
    if (index == INT32_MAX) return;
    if (float* vertices = FirstGroupVertices(object, index, index + 1)) {
        for (int axis = 0; axis < 3; ++axis) vertices[3 * std::size_t(index) + axis] = args[2 + axis];
    }
}

// The axis is a template parameter so that each instance has the plain ObjectRun signature and
// fits straight into the command table.
template <int Axis>
void SetVertexAxis(SceneObject& object, const float* args) {
    const int index = Int(args, 1);
    if (index == INT32_MAX) return;
    if (float* vertices = FirstGroupVertices(object, index, index + 1)) vertices[3 * std::size_t(index) + Axis] = args[2];
}

// Vertices first .. end - 1; nothing when the range is empty or leaves the group.
template <int Axis>
void SetVertexRange(SceneObject& object, const float* args) {
    const int first = Int(args, 1), end = Int(args, 2);
    if (float* vertices = FirstGroupVertices(object, first, end)) {
        // All vertices in the range receive the same value. With first = 2, end = 5 and Axis = 1,
        // floats 7, 10 and 13 are written.
        for (int i = first; i < end; ++i) vertices[3 * std::size_t(i) + Axis] = args[3];
    }
}

// A GLSL handle is stored without asking the engine, and anything below -1 becomes -1. The other
// kinds need the engine's GPU programs and a handle of 0 or more; both "shader" and "vprog" names
// end up in vertexProgram.
void SelectProgram(SceneObject& object, const char* name, int handle) {
    if (NameHas(name, "glsl")) {
        object.glslProgram = handle < -1 ? -1 : handle;
        return;
    }
    if (!object.engine || !object.engine->gpuPrograms || handle < 0) return;
    if (NameHas(name, "fprog")) object.fragmentProgram = handle;
    else object.vertexProgram = handle;
}

using ObjectRun = void (*)(SceneObject& object, const float* args);

// Matched in this order, the first keyword found anywhere in the name wins: "transp" must stay
// below "texture" .. "mask", and the vertex commands near the end. The program keywords are
// handled after the table.
const CommandRow<ObjectRun> kObjectRows[] = {
    // Switching on (and "test") marks the object changed, so the next frame refreshes its
    // visibility even when nothing else moved since it was last tested.
    {"active", [](SceneObject& o, const float* a) {
         const bool on = Flag(a, 1);
         if (on && !o.active) o.changed = true;
         o.active = on;
     }},
    {"update", [](SceneObject& o, const float*) { o.changed = true; }},
    {"diffuse", [](SceneObject& o, const float* a) { SetColour(o, &FaceGroup::diffuse, a); }},
    {"ambient", [](SceneObject& o, const float* a) { SetColour(o, &FaceGroup::ambient, a); }},
    {"specular", [](SceneObject& o, const float* a) { SetColour(o, &FaceGroup::specular, a); }},
    {"blend", [](SceneObject& o, const float* a) { SetBlend(o, a[1]); }},
    {"alpha", [](SceneObject& o, const float* a) { o.hasTransparency = On(a, 1); }},
    {"lighted", [](SceneObject& o, const float* a) { o.unlit = !On(a, 1); }},
    {"smooth", [](SceneObject& o, const float* a) { o.smooth = On(a, 1); }},
    {"fog", [](SceneObject& o, const float* a) { o.fog = On(a, 1); }},
    {"drawmode", [](SceneObject& o, const float* a) { o.primitive = On(a, 1) ? GL_TRIANGLES : GL_LINES; }},
    {"lmmode", [](SceneObject& o, const float* a) { o.lightmapModulate = On(a, 1); }},
    {"envmode", [](SceneObject& o, const float* a) { o.envAdd = On(a, 1); }},
    {"bumplevel", [](SceneObject& o, const float* a) { o.bumpLevel = a[1]; }},
    {"texture", [](SceneObject& o, const float* a) { SetLayer(o, Int(a, 1), 0); }},
    {"deftex", [](SceneObject& o, const float* a) { SetLayer(o, Int(a, 1), Int(a, 2)); }},
    {"mattex", SetFaceTexture},
    {"matcolr", [](SceneObject& o, const float* a) { SetFaceColour(o, Int(a, 1), Int(a, 2), kFaceRed, a[3]); }},
    {"matcolg", [](SceneObject& o, const float* a) { SetFaceColour(o, Int(a, 1), Int(a, 2), kFaceGreen, a[3]); }},
    {"matcolb", [](SceneObject& o, const float* a) { SetFaceColour(o, Int(a, 1), Int(a, 2), kFaceBlue, a[3]); }},
    {"matcola", [](SceneObject& o, const float* a) { SetFaceColour(o, Int(a, 1), Int(a, 2), kFaceAlpha, a[3]); }},
    {"cull", [](SceneObject& o, const float* a) { SetCulling(o, Int(a, 1)); }},
    {"test", [](SceneObject& o, const float* a) {
         o.frustumTest = On(a, 1);
         o.changed = true;
     }},
    {"mask", [](SceneObject& o, const float* a) { o.depthWrite = On(a, 1); }},
    {"transp", [](SceneObject& o, const float* a) { o.alphaTest = On(a, 1); }},
    {"tmode", [](SceneObject& o, const float* a) { SetBlendMode(o, Int(a, 1), Int(a, 2)); }},
    {"range", [](SceneObject&, const float*) {}},
    {"position", [](SceneObject& o, const float* a) { Place(o, o.position, a); }},
    {"rotation", [](SceneObject& o, const float* a) { Place(o, o.rotation, a); }},
    {"scale", [](SceneObject& o, const float* a) { Scale(o, a[1], a[1], a[1]); }},
    {"matrix", [](SceneObject& o, const float* a) {
         // The three factors are stored even when the switch is off. Unlike "scale", this leaves
         // the vertices, bounds and normals alone.
         o.drawScaleOn = On(a, 1);
         for (int axis = 0; axis < 3; ++axis) o.drawScale[axis] = a[2 + axis];
     }},
    {"fixed", [](SceneObject& o, const float* a) { o.fixed = std::int16_t(Int(a, 1)); }},
    {"lmreset", [](SceneObject& o, const float*) { ReleaseLightmapCoords(o); }},
    {"vertex", SetVertex},
    {"x_value", SetVertexAxis<0>},
    {"y_value", SetVertexAxis<1>},
    {"z_value", SetVertexAxis<2>},
    {"x_array", SetVertexRange<0>},
    {"y_array", SetVertexRange<1>},
    {"z_array", SetVertexRange<2>},
};

// Kept out of the table because SelectProgram needs the command name, which ObjectRun does not
// pass on.
constexpr const char* kProgramKeywords[] = {"shader", "vprog", "fprog", "glsl"};
}

// A result of 0 means only that the name was recognised: a "texture" command with an unusable
// index also returns 0 although nothing changed.
int ObjectCommand(SceneObject& object, const char* name, const float* args) {
    if (const auto* row = FirstKeyword(kObjectRows, name)) {
        row->run(object, args);
        return 0;
    }
    for (const char* keyword : kProgramKeywords) {
        if (!NameHas(name, keyword)) continue;
        SelectProgram(object, name, Int(args, 1));
        return 0;
    }
    return 1;
}

void SetLayer(SceneObject& object, int index, int layer) {
    if (!TextureInUse(object, index)) return;
    const std::int16_t texture = std::int16_t(index);
    bool normalMap = false;
    for (MeshGroup& group : object.meshGroups) {
        // Such a group is skipped for every layer. If all groups are skipped, `normalMap` stays
        // false and no tangents are requested.
        if (group.texCoordCount == 0) continue;
        for (FaceGroup& faces : group.faceGroups) {
            switch (layer) {
            case 1: faces.envTexture = texture; break;
            case 2: faces.lightmapTexture = texture; break;
            case 3: faces.bumpTexture = texture; break;
            case 4: faces.normalTexture = texture; normalMap = true; break;
            default: faces.baseTexture = texture; break;
            }
        }
    }
    if (normalMap && object.engine && object.engine->dot3Bump) {
        // ComputeTangents returns at once unless this flag is set, so it has to be raised first.
        object.needsTangents = true;
        ComputeTangents(object);
    }
}

void SetFaceColour(SceneObject& object, int meshGroup, int faceGroup, FaceColour component, float value) {
    FaceGroup* faces = FaceGroupAt(object, meshGroup, faceGroup);
    // -1 must be caught before the alpha test below; being less than 1, it would otherwise mark
    // the face group transparent.
    if (!faces || value == -1.0f) return;
    if (component == kFaceAlpha && value < 1.0f) {
        faces->transparent = true;
        object.hasTransparency = true;
    }
    faces->diffuse[component] = value;
}

// The winding is stored before ComputeNormals because that reads it to choose the sign. Mode 1
// sent twice first selects clockwise faces, then falls through to the last branch and ends at
// kNoCulling. That branch keeps the existing normals, and choosing a winding again later does not
// switch the frustum test back on.
void SetCulling(SceneObject& object, int mode) {
    if (mode == 0 && object.frontFace != kFrontCcw) {
        object.frontFace = kFrontCcw;
        ComputeNormals(object);
    } else if (mode == 1 && object.frontFace != kFrontCw) {
        object.frontFace = kFrontCw;
        ComputeNormals(object);
    } else {
        object.frustumTest = false;
        object.frontFace = kNoCulling;
    }
}

// Positions are stored as x, y, z in turn, so i % 3 picks the factor: (2, 1, 1) turns vertex (1,
// 2, 3) into (2, 2, 3). Bounds and normals are derived from the positions and therefore follow the
// loop; ComputeNormals refreshes the tangents too where the object uses them.
void Scale(SceneObject& object, float sx, float sy, float sz) {
    const float factors[3] = {sx, sy, sz};
    for (MeshGroup& group : object.meshGroups)
        for (std::size_t i = 0; i < group.vertices.size(); ++i) group.vertices[i] *= factors[i % 3];
    ComputeBounds(object);
    object.RebuildMatrix();
    ComputeNormals(object);
    object.changed = true;
}

// Adds the program keywords after those of the table, as ObjectCommand tries them, so the list
// covers both sources.
KeywordList ObjectKeywords() {
    KeywordList keywords = KeywordsOf(kObjectRows);
    keywords.insert(keywords.end(), std::begin(kProgramKeywords), std::end(kProgramKeywords));
    return keywords;
}
