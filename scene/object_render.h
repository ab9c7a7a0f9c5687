#pragma once

struct Engine;
struct SceneObject;
struct MeshGroup;
struct FaceGroup;

// Draws scene objects with the fixed-function pipeline, multitexture combiners and the
// built-in vertex programs. The frame loop enables the vertex, normal and texture-coordinate
// arrays and 2D texturing and disables blending before the object passes; Draw and DrawLayer
// leave the modelview as they found it, unit 0 active in modulate mode, depth writes on and
// the alpha test off.

// The object's placement for the life of the scope: pushes the modelview and applies the
// placement (the camera's view for `fixed` 0, the view's rotation only for `fixed` 1 or below 0,
// eye space for 2 and above); the modelview is popped when the scope ends.
struct ObjectTransform {
    ObjectTransform(const Engine& engine, const SceneObject& object);
    ~ObjectTransform();
    ObjectTransform(const ObjectTransform&) = delete;
    ObjectTransform& operator=(const ObjectTransform&) = delete;
};
// 1 when the eight corners are not all behind any one of the six frustum planes.
int BoxInFrustum(const float frustum[24], const float box[8][3]);
// Refreshes `visible` of the object and, when it is visible, of each mesh group. Boxes of
// objects fixed to the camera are tested where the camera puts them.
void FrustumTest(const Engine& engine, SceneObject& object);

// Pass 0 draws the opaque face groups, pass 1 the transparent ones; false when the object
// drew nothing (inactive, hidden from the view or outside it).
bool Draw(Engine& engine, SceneObject& object, int pass);
// The opaque face groups of the object as bare geometry, with the placement, view test, draw
// scale, culling and depth writes of the first object pass but no material, texture, lighting or
// program: for passes that need only the pixels a surface covers and its depth (CSG counting).
// Leaves depth writes on.
void DrawBareGeometry(Engine& engine, SceneObject& object);
// All texture layers of one face group, in their fixed order; expects the group's arrays set,
// its material and colour current and the object's transform applied.
void DrawFaceGroup(Engine& engine, const SceneObject& object, const MeshGroup& group, const FaceGroup& face);
// Unlit drawing of one texture layer (0 base .. 4 normal map) or, for layer -1, a silhouette
// in the diffuse colour (black when `flat` is 1). Leaves blending and colour material on.
bool DrawLayer(Engine& engine, SceneObject& object, int layer, int flat);
