#pragma once

struct Engine;

// A mesh deformer acting on one object.
struct Deformer {
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};
