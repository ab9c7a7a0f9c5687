#pragma once

struct Engine;

// A CSG pair: shows A intersected with B, or A with B cut out of it, by counting faces in the
// stencil buffer at draw time; the meshes are not changed. While active, both objects are
// drawn by the CSG pass only (`csgOwned`).
struct Csg {
    int objectA = 0;                 // the object that is cut or intersected
    int objectB = 0;                 // the cutter
    bool intersect = true;           // true A and B, false A minus B
    bool active = false;
    Engine* engine = nullptr;
    // Nothing to free: the pair owns no GL names.
    void Release(Engine&) {}
};

// Creation: object `args[0]` (taken in 16 bits) is cut or intersected by object `args[1]`.
void InitCsg(Engine& engine, Csg& csg, const float* args);
// Runs one class-14 command: 0 when handled, 1 for an unknown name.
int CsgCommand(Csg& csg, const char* name, const float* args);
// The CSG pass, after the shadow pass: every active pair in slot order.
void DrawCsgPairs(Engine& engine);
