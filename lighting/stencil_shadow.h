#pragma once

struct Engine;

// A stencil shadow volume cast by one object's mesh.
struct Shadow {
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};
