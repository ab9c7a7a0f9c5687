#pragma once

struct Engine;
struct SceneObject;

// Colour component a face-colour command changes.
enum FaceColour : int { kFaceRed = 0, kFaceGreen = 1, kFaceBlue = 2, kFaceAlpha = 3 };

// Runs one class-1 command on `object`: 0 when handled, 1 for an unknown name. args[0] is
// the slot, args[1..4] the command's own arguments.
int ObjectCommand(SceneObject& object, const char* name, const float* args);

// Puts texture `index` into `layer` (0 base, 1 environment, 2 lightmap, 3 bump, 4 normal map,
// any other value base) of every face group of the mesh groups that have texture coordinates.
// An index outside the table or naming an empty entry changes nothing.
void SetLayer(SceneObject& object, int index, int layer);
// One diffuse component of one face group; -1 leaves it as it is, an alpha below 1 moves the
// face group (and the object) into the blended pass. Out-of-range groups are ignored.
void SetFaceColour(SceneObject& object, int meshGroup, int faceGroup, FaceColour component, float value);
// 0 counter-clockwise, 1 clockwise front faces; asking again for the current winding, or any
// other mode, turns culling and the frustum test off.
void SetCulling(SceneObject& object, int mode);
// Scales the mesh itself (it accumulates), then rebuilds bounds, matrix and normals.
void Scale(SceneObject& object, float sx, float sy, float sz);
