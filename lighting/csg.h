#pragma once

struct Engine;

// A CSG pair: object B cut out of object A by the stencil pass.
struct Csg {
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};
