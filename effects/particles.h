#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "effects/emit_points.h"

struct Engine;

// One camera-facing quad of a particle system. `lifeLeft` counts update steps; 0 is dead, and a
// dead particle is born again at the next simulation call.
struct Particle {
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float accelVelocity[3] = {0, 0, 0};
    float color[4] = {0, 0, 0, 0};
    float colorStep[4] = {0, 0, 0, 0};
    int lifeLeft = 0;
};

// A particle system: a fixed pool of particles born in a box around its centre (free-standing)
// or at vertices of an object's mesh (attached), drifting, fading from `rgb1` to `rgb2`, dying
// and being born again. Simulated and drawn in one go, once a frame, in the additive pass.
struct ParticleSystem {
    float position[3] = {0, 0, 0};
    float size = 10.0f;
    std::int16_t life = 20;
    float radius = 0.0f;
    float direct[3] = {0, 0, 0};
    float accel[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};
    float volume[3] = {0, 0, 0};
    std::vector<Particle> pool;      // `total` particles, sized by Reallocate only
    std::vector<float> vertices;     // 4 x 3 per particle, rewritten at every draw
    std::vector<float> texCoords;    // 4 x 2 per particle, written once per Reallocate
    std::vector<float> colors;       // 4 x 4 per particle, rewritten at every draw
    int liveCount = 0;               // the first liveCount particles are in play
    int growth = 1;
    bool worldSpace = false;
    bool casual = false;
    bool single = false;
    int test = 1;
    int blend = 1;
    int dead = 1;
    std::int16_t texture = 0;
    bool active = false;
    float rgb1[4] = {1, 1, 1, 1};
    float rgb2[4] = {0, 0, 0, 1};
    int object = -1;
    std::array<EmitPoint, kEmitPoints> emitPoints{};
    std::array<std::array<float, 3>, kEmitPoints> emitOffsets{};
    std::int16_t emitCount = 0;
    int nextUpdateTick = 0;
    std::int16_t speed = 10;
    std::int16_t total = 50;         // a negative value (from "total" above 32767) means no pool
    Engine* engine = nullptr;
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}

    // A new pool of `count` dead particles with its vertex, colour and texture-coordinate arrays.
    // `liveCount` stays; the next simulation call brings it within the new pool.
    void Reallocate(std::int16_t count);
    // Births, the update step when `due`, and the quads of the first `liveCount` particles, facing
    // the camera along `right` and `up`. Admits two more particles per call while the pool fills.
    void Simulate(bool due, const float right[3], const float up[3]);
    // Only the quads of the particles in play, as they stand: nothing is admitted, born or moved.
    void WriteQuads(const float right[3], const float up[3]);
    // "single": places particle `index` at the centre plus `offset` with a fresh life.
    void PlaceSingle(int index, const float offset[3]);
    // The particles the pool really holds: `total`, or 0 when it is negative.
    int PoolSize() const { return total > 0 ? int(total) : 0; }
};

// Creation: the system's pool and the object it is attached to (`args[0]`, -1 free).
void InitParticleSystem(Engine& engine, ParticleSystem& system, const float* args);
// Runs one class-4 command: 0 when handled, 1 for an unknown name.
int ParticleCommand(ParticleSystem& system, const char* name, const float* args);
// Simulates and draws one system; returns its `total`, or 0 when it was inactive or culled. In a
// pass other than the frame's own (`offscreenPass` or `particlesHeld` set) it only draws.
int DrawParticleSystem(Engine& engine, ParticleSystem& system);
// Every system in slot order, inside the additive pass, after the flares.
void DrawParticleSystems(Engine& engine);

