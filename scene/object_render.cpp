#include "scene/object_render.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/engine.h"
#include "lighting/gpu_programs.h"
#include "lighting/lights.h"
#include "platform/gl_scopes.h"
#include "platform/gl_extensions.h"
#include "scene/scene_object.h"

namespace {
// Every attribute group but multisampling: what the bump passes save and restore.
constexpr GLbitfield kBumpPassAttribs = 0xFFFFF;

struct BlendFactors {
    GLenum source;
    GLenum destination;
};

// The blend table of a mesh group's `blendMode`; the layer pass knows only modes 2 to 6.
BlendFactors BlendFactorsFor(int mode, bool layerTable) {
    switch (mode) {
    case 2: return {GL_DST_COLOR, GL_SRC_COLOR};
    case 3: return {GL_DST_COLOR, GL_ONE};
    case 4: return {GL_SRC_ALPHA, GL_DST_COLOR};
    case 5: return {GL_SRC_ALPHA, GL_ONE};
    case 6: return {GL_ONE, GL_ONE};
    case 7: if (!layerTable) return {GL_SRC_COLOR, GL_DST_COLOR}; break;
    case 8: if (!layerTable) return {GL_DST_COLOR, GL_SRC_ALPHA}; break;
    case 10: if (!layerTable) return {GL_SRC_COLOR, GL_ZERO}; break;
    default: break;
    }
    return {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void BlendFor(int mode, bool layerTable) {
    const BlendFactors factors = BlendFactorsFor(mode, layerTable);
    glEnable(GL_BLEND);
    glBlendFunc(factors.source, factors.destination);
}

// The GL name of texture-table entry `index`, 0 for an empty entry or a bad index.
GLuint TextureName(const Engine& engine, int index) {
    return IsTextureIndex(index) ? engine.textures.entries[index].glName : 0;
}

bool TextureInUse(const Engine& engine, int index) {
    return IsTextureIndex(index) && engine.textures.entries[index].inUse;
}

void BindTexture2D(const Engine& engine, int index) { glBindTexture(GL_TEXTURE_2D, TextureName(engine, index)); }

bool LightZeroUsable(const Engine& engine) {
    const Light* light = engine.lights.At(0);
    return engine.lights.count != 0 && light && light->active;
}

// Unit switches go through the multitexture entry points; without them only unit 0 exists
// and every layer that needs another unit is off.
void ActiveUnit(int unit) {
    if (glExtensions.multitexture) glExtensions.glActiveTextureARB(GL_TEXTURE0_ARB + unit);
}

void SelectUnit(int unit) {
    if (!glExtensions.multitexture) return;
    glExtensions.glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    glExtensions.glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
}

void EnvMode(GLint mode) { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode); }

void CombineRgb(GLint function, GLint source0, GLint source1) {
    EnvMode(GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, function);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, source0);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, source1);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
}

// Triangles whose three indices are actually there; the counts come from files and commands.
int DrawableFaces(const FaceGroup& face) {
    return std::max(0, std::min<int>(face.faceCount, static_cast<int>(face.indices.size() / 3)));
}

// The per-vertex arrays hold every vertex the indices may name.
bool ArraysComplete(const MeshGroup& group) {
    const std::size_t count = static_cast<std::size_t>(std::max(0, group.vertexCount));
    return group.vertices.size() >= 3 * count && group.normals.size() >= 3 * count &&
           group.texCoords.size() >= 2 * count;
}

// Culling is switched off only for an object that draws both sides: turning it off and on again
// for every other object would make the driver revalidate its rasteriser state at every draw.
void ApplyCulling(const SceneObject& object) {
    if (object.frontFace == kNoCulling) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glFrontFace(static_cast<GLenum>(object.frontFace));
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT, GL_FILL);
    glCullFace(GL_BACK);
}

void DrawIndexed(Engine& engine, const SceneObject& object, const FaceGroup& face) {
    const int faces = DrawableFaces(face);
    glDrawElements(static_cast<GLenum>(object.primitive), 3 * faces, GL_UNSIGNED_SHORT, face.indices.data());
    engine.triangleCount += faces;
}

// The dot3 passes carry a tangent frame per corner; a group without one has nothing to show.
bool TangentsCover(const FaceGroup& face) {
    const std::size_t floats = 9 * static_cast<std::size_t>(DrawableFaces(face));
    return face.tangents.size() >= floats && face.binormals.size() >= floats;
}

// Base coordinates on unit 0, the tangent on unit 1, the binormal as the secondary colour.
void EmitTangentCorners(const MeshGroup& group, const FaceGroup& face) {
    const int corners = 3 * DrawableFaces(face);
    glBegin(GL_TRIANGLES);
    for (int corner = 0; corner < corners; ++corner) {
        const std::size_t v = face.indices[corner];
        glExtensions.glMultiTexCoord2fvARB(GL_TEXTURE0_ARB, &group.texCoords[2 * v]);
        glExtensions.glMultiTexCoord3fvARB(GL_TEXTURE1_ARB, &face.tangents[3 * corner]);
        glExtensions.glSecondaryColor3fv(&face.binormals[3 * corner]);
        glNormal3fv(&group.normals[3 * v]);
        glVertex3fv(&group.vertices[3 * v]);
    }
    glEnd();
}

// Unit 0 of both dot3 passes: the light or half vector in the primary colour dotted with the
// normal map.
void Dot3NormalUnit(const Engine& engine, const FaceGroup& face) {
    ActiveUnit(0);
    glEnable(GL_TEXTURE_2D);
    BindTexture2D(engine, face.normalTexture);
    CombineRgb(GL_DOT3_RGB_ARB, GL_PRIMARY_COLOR_ARB, GL_TEXTURE);
}

// The face group's base texture on `unit`, or texturing off there when it has none.
void BaseOnUnit(const Engine& engine, const FaceGroup& face, int unit) {
    ActiveUnit(unit);
    if (face.baseTexture != 0) {
        glEnable(GL_TEXTURE_2D);
        BindTexture2D(engine, face.baseTexture);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

// Dot3 diffuse: N.L from the normal map, times the base texture on unit 1. Leaves unit 0
// active in modulate mode.
void DrawDot3Diffuse(Engine& engine, const MeshGroup& group, const FaceGroup& face) {
    if (!LightZeroUsable(engine) || engine.builtinPrograms[kDiffuseProgram] == -1 || !TangentsCover(face)) return;
    Dot3NormalUnit(engine, face);
    BaseOnUnit(engine, face, 1);
    CombineRgb(GL_MODULATE, GL_PREVIOUS_ARB, GL_TEXTURE);
    BindBuiltinProgram(engine, kDiffuseProgram, 0, 0, 0, 0);
    glColor4fv(face.diffuse);
    EmitTangentCorners(group, face);
    engine.triangleCount += DrawableFaces(face);
    UnbindBuiltinProgram(engine);
    ActiveUnit(1);
    EnvMode(GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    ActiveUnit(0);
    EnvMode(GL_MODULATE);
}

// Dot3 specular, added on top of the diffuse pass: (N.H - threshold) x 4 on unit 1. Saves and
// restores every attribute group it touches.
void DrawDot3Specular(Engine& engine, const SceneObject& object, const MeshGroup& group, const FaceGroup& face) {
    if (!LightZeroUsable(engine) || engine.builtinPrograms[kSpecularProgram] == -1 || !TangentsCover(face)) return;
    {
        AttribScope saved(kBumpPassAttribs);
        Dot3NormalUnit(engine, face);
        BaseOnUnit(engine, face, 1);
        CombineRgb(GL_SUBTRACT_ARB, GL_PREVIOUS_ARB, GL_CONSTANT_ARB);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, object.specularThreshold);
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 4.0f);
        BindBuiltinProgram(engine, kSpecularProgram, 0, 0, 0, 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glColor4fv(face.diffuse);
        EmitTangentCorners(group, face);
        UnbindBuiltinProgram(engine);
        engine.triangleCount += DrawableFaces(face);
        const GLfloat none[4] = {0, 0, 0, 0};
        glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 1.0f);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, none);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_BLEND);
        EnvMode(GL_MODULATE);
        glDisable(GL_TEXTURE_2D);
    }
    ActiveUnit(0);
    EnvMode(GL_MODULATE);
}

// Emboss: half the height map plus half its inverse shifted toward light 0, unlit. Both images
// are stored at half intensity. Saves and restores every attribute group it touches.
void DrawEmboss(Engine& engine, const SceneObject& object, const MeshGroup& group, const FaceGroup& face) {
    if (!LightZeroUsable(engine)) return;
    AttribScope saved(kBumpPassAttribs);
    glColor4fv(face.diffuse);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDepthFunc(GL_LEQUAL);
    EnvMode(GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
    BindTexture2D(engine, face.bumpTexture);
    ActiveUnit(1);
    glEnable(GL_TEXTURE_2D);
    EnvMode(GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_ADD);
    BindTexture2D(engine, face.bumpInvTexture);
    float light[3];
    LightVector(engine, object, light);
    if (engine.builtinPrograms[kOffsetProgram] == -1) {
        const int faces = DrawableFaces(face);
        glBegin(GL_TRIANGLES);
        for (int k = 0; k < faces; ++k) {
            const float* first = &group.vertices[3 * std::size_t(face.indices[3 * k])];
            float d[3] = {light[0] - first[0], light[1] - first[1], light[2] - first[2]};
            const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (length != 0.0f) {
                d[0] /= length;
                d[1] /= length;
            }
            const float shift[2] = {d[0] * object.bumpLevel, d[1] * object.bumpLevel};
            for (int c = 0; c < 3; ++c) {
                const std::size_t v = face.indices[3 * k + c];
                const float* uv = &group.texCoords[2 * v];
                glExtensions.glMultiTexCoord2fvARB(GL_TEXTURE0_ARB, uv);
                glExtensions.glMultiTexCoord2fARB(GL_TEXTURE1_ARB, uv[0] + shift[0], uv[1] + shift[1]);
                glVertex3fv(&group.vertices[3 * v]);
            }
        }
        glEnd();
    } else {
        // The program shifts the second coordinates itself.
        BindBuiltinProgram(engine, kOffsetProgram, light[0], light[1], light[2], object.bumpLevel);
        glDrawElements(static_cast<GLenum>(object.primitive), 3 * DrawableFaces(face), GL_UNSIGNED_SHORT,
                       face.indices.data());
        UnbindBuiltinProgram(engine);
    }
    engine.triangleCount += DrawableFaces(face);
    ActiveUnit(1);
    EnvMode(GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    ActiveUnit(0);
    glEnable(GL_LIGHTING);
    glDepthFunc(GL_LEQUAL);
    EnvMode(GL_MODULATE);
}

// The lightmap under its own per-corner coordinates (u, v, 0, size): the homogeneous
// division gives u / size, v / size.
void DrawLightmapPass(const Engine& engine, const MeshGroup& group, const FaceGroup& face) {
    const int faces = DrawableFaces(face);
    if (face.lightmapCoords.size() < 12 * static_cast<std::size_t>(faces)) return;
    glEnable(GL_TEXTURE_2D);
    glColor4fv(face.diffuse);
    BindTexture2D(engine, face.lightmapTexture);
    glBegin(GL_TRIANGLES);
    for (int corner = 0; corner < 3 * faces; ++corner) {
        glTexCoord4iv(&face.lightmapCoords[4 * std::size_t(corner)]);
        glVertex3fv(&group.vertices[3 * std::size_t(face.indices[corner])]);
    }
    glEnd();
}

// Environment layer on unit 2: a cube map reflected through the inverse camera rotation, or a
// sphere map. Pushes the modelview and texture matrices for the cube map; EndEnvironment pops.
void BeginEnvironment(const Engine& engine, const SceneObject& object, const FaceGroup& face, int cubeMap) {
    ActiveUnit(2);
    EnvMode(face.baseTexture != 0 && object.envAdd ? GL_ADD : GL_MODULATE);
    if (cubeMap != 0) {
        glPushMatrix();
        glMatrixMode(GL_TEXTURE);
        glPushMatrix();
        glLoadIdentity();
        glRotatef(-engine.cameraRotation[2], 0, 0, 1);
        glRotatef(-engine.cameraRotation[1], 0, 1, 0);
        glRotatef(-engine.cameraRotation[0], 1, 0, 0);
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_TEXTURE_CUBE_MAP_ARB);
        for (GLenum coord : {GL_S, GL_T, GL_R}) glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_REFLECTION_MAP_ARB);
        for (GLenum gen : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R}) glEnable(gen);
        glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, TextureName(engine, cubeMap));
    } else {
        glEnable(GL_TEXTURE_2D);
        for (GLenum coord : {GL_S, GL_T}) glTexGeni(coord, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        BindTexture2D(engine, face.envTexture);
    }
}

void EndEnvironment(int cubeMap) {
    ActiveUnit(2);
    glDisable(GL_TEXTURE_2D);
    EnvMode(GL_MODULATE);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    if (cubeMap != 0) {
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_CUBE_MAP_ARB);
        glMatrixMode(GL_TEXTURE);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
}

// Lightmap layer on unit 1 with the base coordinates: added to a base texture unless the
// object modulates its lightmaps.
void BeginLightmapLayer(const Engine& engine, const SceneObject& object, const MeshGroup& group,
                        const FaceGroup& face) {
    SelectUnit(1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, group.texCoords.data());
    BindTexture2D(engine, face.lightmapTexture);
    glEnable(GL_TEXTURE_2D);
    EnvMode(face.baseTexture != 0 && !object.lightmapModulate ? GL_ADD : GL_MODULATE);
}

void EndLightmapLayer() {
    SelectUnit(1);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    EnvMode(GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
}
}

ObjectTransform::ObjectTransform(const Engine& engine, const SceneObject& object) {
    glPushMatrix();
    if (object.fixed >= 2) {
        glLoadIdentity();
    } else if (object.fixed != 0) {
        // Cancels the camera's translation; its rotation still acts.
        glTranslatef(-engine.cameraPosition[0], -engine.cameraPosition[1], -engine.cameraPosition[2]);
    }
    glTranslatef(object.position[0], object.position[1], object.position[2]);
    glRotatef(object.rotation[0], 1, 0, 0);
    glRotatef(object.rotation[1], 0, 1, 0);
    glRotatef(object.rotation[2], 0, 0, 1);
}

ObjectTransform::~ObjectTransform() { glPopMatrix(); }

int BoxInFrustum(const float frustum[24], const float box[8][3]) {
    for (int plane = 0; plane < 6; ++plane) {
        const float* p = &frustum[4 * plane];
        bool inside = false;
        for (int corner = 0; corner < 8 && !inside; ++corner)
            inside = p[0] * box[corner][0] + p[1] * box[corner][1] + p[2] * box[corner][2] + p[3] > 0.0f;
        if (!inside) return 0;
    }
    return 1;
}

namespace {
// The frustum planes are in world space. A world object's box is tested as it is; an object
// fixed to the camera is drawn relative to it, so its box is first taken to where it appears
// in the world, else it would vanish as soon as the camera moved away from the origin.
int BoxVisible(const Engine& engine, const SceneObject& object, const float box[8][3]) {
    if (object.fixed == 0) return BoxInFrustum(engine.frustum, box);
    float seen[8][3];
    const float* cp = engine.cameraPosition;
    const float* m = engine.modelview;   // the view: rotation and translation only
    for (int corner = 0; corner < 8; ++corner) {
        const float* p = box[corner];
        if (object.fixed >= 2) {
            // Eye space back to world: R^T (p - t).
            const float d[3] = {p[0] - m[12], p[1] - m[13], p[2] - m[14]};
            for (int c = 0; c < 3; ++c) seen[corner][c] = m[4 * c] * d[0] + m[4 * c + 1] * d[1] + m[4 * c + 2] * d[2];
        } else {
            // The camera's translation was cancelled: the box moves with the camera.
            for (int c = 0; c < 3; ++c) seen[corner][c] = p[c] - cp[c];
        }
    }
    return BoxInFrustum(engine.frustum, seen);
}
}

void FrustumTest(const Engine& engine, SceneObject& object) {
    if (!object.frustumTest) {
        object.visible = 1;
        for (MeshGroup& group : object.meshGroups) group.visible = 1;
        return;
    }
    object.visible = static_cast<std::int16_t>(BoxVisible(engine, object, object.worldBox));
    // An object outside the view keeps its groups' last results.
    if (object.visible)
        for (MeshGroup& group : object.meshGroups)
            group.visible = static_cast<std::int16_t>(BoxVisible(engine, object, group.worldBox));
}

// Layer order: dot3 (alone), emboss, the lightmap pass, then one indexed draw of the base on
// unit 0 with the lightmap layer on unit 1 and the environment on unit 2. Leaves unit 0 active
// and client-active in modulate mode with 2D texturing on and the source-alpha blend function.
void DrawFaceGroup(Engine& engine, const SceneObject& object, const MeshGroup& group, const FaceGroup& face) {
    const bool units = glExtensions.multitexture;
    const bool lightmapsOn = face.lightmapTexture != 0 && engine.lightmaps;
    const bool dot3 = units && face.normalTexture != 0 && engine.dot3Bump;
    const bool emboss = units && LightZeroUsable(engine) && face.bumpTexture != 0 && engine.offsetBump;
    const bool lightmapPass = lightmapsOn && !face.lightmapCoords.empty();
    const bool lightmapLayer = units && lightmapsOn && face.lightmapCoords.empty();
    const bool environment = units && face.envTexture != 0 && engine.envMaps;

    EnvMode(GL_MODULATE);
    if (dot3) {
        // A normal-mapped group gets no other layer.
        DrawDot3Diffuse(engine, group, face);
        if (face.specularTexture != 0) DrawDot3Specular(engine, object, group, face);
        return;
    }
    // The bump image and the lightmap go down first; the base pass then multiplies the
    // framebuffer by twice its own colour.
    if (emboss) {
        DrawEmboss(engine, object, group, face);
        ActiveUnit(0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
    }
    if (lightmapPass) {
        const bool coordArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
        if (coordArray) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        DrawLightmapPass(engine, group, face);
        if (coordArray) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        ActiveUnit(0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
    }

    BaseOnUnit(engine, face, 0);
    if (lightmapLayer) BeginLightmapLayer(engine, object, group, face);
    const int cubeMap = object.cubeMap != 0 ? object.cubeMap : engine.sceneCubeMap;
    if (environment) BeginEnvironment(engine, object, face, cubeMap);

    DrawIndexed(engine, object, face);

    if (environment) EndEnvironment(cubeMap);
    if (lightmapLayer) EndLightmapLayer();
    SelectUnit(0);
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EnvMode(GL_MODULATE);
}

// Opaque (pass 0) or blended (pass 1) drawing of one object. Leaves lighting, fog, culling and
// shade model as the object set them (the next object sets its own), blending off, depth writes
// on and the alpha test off.
bool Draw(Engine& engine, SceneObject& object, int pass) {
    if (!object.active || object.hiddenFromView) return false;
    const ObjectTransform placed(engine, object);
    if (pass == 0 && object.changed) FrustumTest(engine, object);
    if (object.drawScaleOn) glScalef(object.drawScale[0], object.drawScale[1], object.drawScale[2]);
    if (object.visible == 0) return false;
    // Without lights, lighting stays as the previous object left it.
    if (object.unlit)
        glDisable(GL_LIGHTING);
    else if (engine.lights.count != 0)
        glEnable(GL_LIGHTING);
    ApplyCulling(object);
    if (object.fog && engine.fogOn)
        glEnable(GL_FOG);
    else
        glDisable(GL_FOG);
    glShadeModel(object.smooth ? GL_SMOOTH : GL_FLAT);
    glDepthMask(object.depthWrite ? GL_TRUE : GL_FALSE);
    if (object.alphaTest) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GEQUAL, engine.transp);
    }
    BindObjectPrograms(engine, object);
    for (const MeshGroup& group : object.meshGroups) {
        if (!group.visible || !ArraysComplete(group)) continue;
        glTexCoordPointer(2, GL_FLOAT, 0, group.texCoords.data());
        glNormalPointer(GL_FLOAT, 0, group.normals.data());
        glVertexPointer(3, GL_FLOAT, 0, group.vertices.data());
        for (const FaceGroup& face : group.faceGroups) {
            if (static_cast<int>(face.transparent) != pass || face.diffuse[3] == 0.0f) continue;
            if (face.transparent || group.blendMode != 0) BlendFor(group.blendMode, false);
            glEnable(GL_COLOR_MATERIAL);
            glMaterialfv(GL_FRONT, GL_AMBIENT, face.ambient);
            glMaterialfv(GL_FRONT, GL_DIFFUSE, face.diffuse);
            glMaterialfv(GL_FRONT, GL_SPECULAR, face.specular);
            // GL takes 0..128 only; a file's value outside would leave the last object's.
            glMaterialf(GL_FRONT, GL_SHININESS, std::clamp(face.shininess, 0.0f, 128.0f));
            glColor4fv(face.diffuse);
            DrawFaceGroup(engine, object, group, face);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDisable(GL_BLEND);
        }
    }
    UnbindObjectPrograms(engine, object);
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_TRUE);
    return true;
}

// One texture layer, unlit and flat, for the glow pre-pass: face groups without that layer
// (or with lightmap coordinates) draw black, cut by the base texture's alpha when transparent.
// Once a face group turned blending on it stays on for the groups after it.
bool DrawLayer(Engine& engine, SceneObject& object, int layer, int flat) {
    if (!object.active) return false;
    const ObjectTransform placed(engine, object);
    FrustumTest(engine, object);
    if (object.visible == 0) return false;
    if (layer > -1) ApplyCulling(object);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_FOG);
    glShadeModel(GL_FLAT);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDepthMask(object.depthWrite ? GL_TRUE : GL_FALSE);
    if (layer > -1 && object.alphaTest) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GEQUAL, engine.transp);
    }
    for (const MeshGroup& group : object.meshGroups) {
        if (!group.visible || !ArraysComplete(group)) continue;
        glTexCoordPointer(2, GL_FLOAT, 0, group.texCoords.data());
        glNormalPointer(GL_FLOAT, 0, group.normals.data());
        glVertexPointer(3, GL_FLOAT, 0, group.vertices.data());
        for (const FaceGroup& face : group.faceGroups) {
            int texture = 0;
            if (layer > -1) {
                if (face.transparent || group.blendMode != 0) BlendFor(group.blendMode, true);
                switch (layer) {
                case 1: texture = face.envTexture; break;
                case 2: texture = face.lightmapTexture; break;
                case 3: texture = face.bumpTexture; break;
                case 4: texture = face.normalTexture; break;
                default: texture = face.baseTexture; break;
                }
            }
            if (layer == -1) {
                if (flat == 1)
                    glColor4f(0, 0, 0, 1);
                else
                    glColor4fv(face.diffuse);
                glDisable(GL_TEXTURE_2D);
            } else if (texture != 0 && TextureInUse(engine, texture) && face.lightmapCoords.empty()) {
                glColor4fv(face.diffuse);
                glEnable(GL_TEXTURE_2D);
                BindTexture2D(engine, texture);
            } else {
                glDisable(GL_TEXTURE_2D);
                glColor4f(0, 0, 0, face.diffuse[3]);
                if (face.transparent) {
                    glEnable(GL_TEXTURE_2D);
                    BindTexture2D(engine, face.baseTexture);
                }
            }
            DrawIndexed(engine, object, face);
        }
    }
    glDisable(GL_ALPHA_TEST);
    glDepthMask(GL_TRUE);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_MATERIAL);
    return true;
}

void DrawBareGeometry(Engine& engine, SceneObject& object) {
    if (!object.active) return;
    const ObjectTransform placed(engine, object);
    if (object.changed) FrustumTest(engine, object);
    if (object.drawScaleOn) glScalef(object.drawScale[0], object.drawScale[1], object.drawScale[2]);
    if (object.visible == 0) return;
    ApplyCulling(object);
    glDepthMask(object.depthWrite ? GL_TRUE : GL_FALSE);
    for (const MeshGroup& group : object.meshGroups) {
        if (!group.visible || !ArraysComplete(group)) continue;
        glTexCoordPointer(2, GL_FLOAT, 0, group.texCoords.data());
        glNormalPointer(GL_FLOAT, 0, group.normals.data());
        glVertexPointer(3, GL_FLOAT, 0, group.vertices.data());
        for (const FaceGroup& face : group.faceGroups)
            if (!face.transparent && face.diffuse[3] != 0.0f) DrawIndexed(engine, object, face);
    }
    glDepthMask(GL_TRUE);
}
