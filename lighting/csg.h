#pragma once

struct Engine;

// A CSG pair: object B cut out of object A by the stencil pass.
struct Csg {
    int objectA = 0;                 // the object that is cut or intersected
    int objectB = 0;                 // the cutter
    bool intersect = true;           // true A and B, false A minus B
    bool active = false;
    Engine* engine = nullptr;
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};

// Creation: object `args[0]` is cut or intersected by object `args[1]`.
void InitCsg(Engine& engine, Csg& csg, const float* args);
// Runs one class-14 command: 0 when handled, 1 for an unknown name.
int CsgCommand(Csg& csg, const char* name, const float* args);
// The CSG pass, after the shadow pass.
void DrawCsgPairs(Engine& engine);
