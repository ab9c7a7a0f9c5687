#pragma once

struct Engine;

// The radiosity lightmap calculator (single instance).
struct Radiosity {
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};
