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
