/*
 * Finds the images that belong to one texture name and stores their table indexes in the layers of
 * a face group. The base image comes first and decides transparency; the other layers are looked
 * up by suffix as the engine's switches allow, and the search for a normal map decides whether a
 * bump pair is tried at all. A layer that cannot be loaded stays 0, and only a missing base image
 * is reported.
 */
#include "assets/texture_sets.h"

#include <GL/gl.h>

#include <cstring>
#include <string>

#include "assets/file_lookup.h"
#include "assets/texture_table.h"
#include "core/engine.h"
#include "platform/user_messages.h"
#include "scene/scene_object.h"

// The lengths are checked before anything is copied: a base of 250 characters takes "_ENV" (254 in
// all) but not "_LITE" (255).
bool ComposeTextureName(char (&out)[kTextureNameLimit + 1], const char* base, const char* suffix) {
    const std::size_t baseLength = std::strlen(base), suffixLength = std::strlen(suffix);
    out[0] = '\0';
    if (baseLength + suffixLength > kTextureNameLimit) return false;
    std::memcpy(out, base, baseLength);
    std::memcpy(out + baseLength, suffix, suffixLength + 1);
    return true;
}

void ReportMissingImage(const Engine& engine, const char* name, const char* what) {
    std::string found;
    const std::string path = engine.dataPath + name;
    if (FindDataFile(path, found) || FindDataFile(path + ".jpg", found) || FindDataFile(path + ".png", found)) return;
    TellUser("%s%s '%s', but there is no %s, %s.jpg or %s.png in %s", CommandPrefix().c_str(), what, name, name, name,
             name, engine.dataPath.c_str());
}

namespace {
// A name that does not fit the table cannot be loaded: such a layer stays 0.
int LoadSuffixed(Engine& engine, const char* base, const char* suffix) {
    char name[kTextureNameLimit + 1];
    if (!ComposeTextureName(name, base, suffix)) return 0;
    return LoadTexture(engine, name, GL_REPEAT);
}

// Turns an index outside the table, such as the -1 of a failed call, into 0, the value for no
// layer.
std::int16_t AsLayer(int index) { return IsTextureIndex(index) ? std::int16_t(index) : 0; }
}

void LoadFaceGroupTextures(SceneObject& object, FaceGroup& faces, const char* name) {
    // Cleared first, so that a face group given a new name, or none, keeps no layer of its old
    // set.
    faces.baseTexture = faces.bumpTexture = faces.bumpInvTexture = 0;
    faces.normalTexture = faces.specularTexture = faces.envTexture = faces.lightmapTexture = 0;
    faces.transparent = false;
    if (!object.engine || !name) return;
    Engine& engine = *object.engine;
    faces.baseTexture = AsLayer(LoadSuffixed(engine, name, ""));
    if (faces.baseTexture == 0) ReportMissingImage(engine, name, ("model '" + object.name + "' names the texture").c_str());
    // The test against 0 is needed because entry 0 exists and At would return it. The object's
    // flag is only ever set here, since another of its face groups may have needed it.
    if (const TextureEntry* base = engine.textures.At(faces.baseTexture); faces.baseTexture != 0 && base &&
                                                                         base->components == 4) {
        faces.transparent = true;
        object.hasTransparency = true;
    }
    if (engine.lightmaps) faces.lightmapTexture = AsLayer(LoadSuffixed(engine, name, "_LITE"));
    if (engine.envMaps) faces.envTexture = AsLayer(LoadSuffixed(engine, name, "_ENV"));
    if (engine.dot3Bump) {
        faces.normalTexture = AsLayer(LoadSuffixed(engine, name, "_NORMAL"));
        // Without a normal map the "_SPECULAR" image fills both layers, so it also counts as a
        // normal map below.
        if (faces.normalTexture == 0) {
            faces.normalTexture = AsLayer(LoadSuffixed(engine, name, "_SPECULAR"));
            faces.specularTexture = faces.normalTexture;
        }
        if (faces.normalTexture != 0) object.needsTangents = true;
    }
    if (engine.offsetBump && faces.normalTexture == 0) {
        char bumpName[kTextureNameLimit + 1];
        if (ComposeTextureName(bumpName, name, "_BUMP")) {
            faces.bumpTexture = AsLayer(LoadBumpPair(engine, bumpName));
            // The inverted map sits in the entry right after the bump map.
            if (faces.bumpTexture != 0) faces.bumpInvTexture = AsLayer(faces.bumpTexture + 1);
        }
    }
}

void LoadFaceGroupTextures(SceneObject& object, int group, int faceGroup, const char* name) {
    if (group < 0 || std::size_t(group) >= object.meshGroups.size()) return;
    MeshGroup& mesh = object.meshGroups[std::size_t(group)];
    if (faceGroup < 0 || std::size_t(faceGroup) >= mesh.faceGroups.size()) return;
    LoadFaceGroupTextures(object, mesh.faceGroups[std::size_t(faceGroup)], name);
}
