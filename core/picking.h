#pragma once

struct Engine;

// Input that needs drawn objects.
// Index of the first object whose box holds the scene point at the centre of the view, -1 none.
int Pick(Engine& engine);
// After a camera step with `collide` on: undoes the components of the move from `previous`
// (stored camera position) that would enter an object's box.
void CollisionStep(Engine& engine, const float previous[3]);
// Mouse drag with an object in focus: adds to its rotation about x and y (degrees), rebuilds
// its model matrix and marks it changed.
void TurnObject(Engine& engine, int slot, float degreesX, float degreesY);
