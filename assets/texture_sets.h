#pragma once
#include <cstddef>

#include "assets/texture_entries.h"

struct Engine;
struct SceneObject;
struct FaceGroup;


// Writes `base` followed by `suffix` into `out`; false, with `out` empty, when the result
// would not fit a texture name.
bool ComposeTextureName(char (&out)[kTextureNameLimit + 1], const char* base, const char* suffix);

// Attaches the texture set of `name` to face group `faceGroup` of mesh group `group`: the base
// image, then "_LITE", "_ENV", "_NORMAL" or "_SPECULAR", and "_BUMP", each as the engine's
// switches allow. Marks the object transparent for a four-component base image and as needing
// tangents when a normal map was found. Out-of-range groups are ignored.
void LoadFaceGroupTextures(SceneObject& object, int group, int faceGroup, const char* name);
void LoadFaceGroupTextures(SceneObject& object, FaceGroup& faces, const char* name);

// Tells the user that `what` names the image `name` (as "<what> 'name', but there is no ...")
// when no file of that name, nor with ".jpg" or ".png", is in the data directory. Silent when
// one exists: an image that exists but cannot be read is told by the image reader.
void ReportMissingImage(const Engine& engine, const char* name, const char* what);
