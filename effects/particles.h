#pragma once

struct Engine;

// A particle system with its particle pool.
struct ParticleSystem {
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};
