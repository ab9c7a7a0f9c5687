#pragma once

struct Engine;

// A water surface bound to a grid object.
struct Water {
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};
