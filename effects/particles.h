#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct Engine;

constexpr int kEmitPoints = 999;

struct Particle {
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float accelVelocity[3] = {0, 0, 0};
    float color[4] = {0, 0, 0, 0};
    float colorStep[4] = {0, 0, 0, 0};
    int lifeLeft = 0;
};

// A point of an object's mesh: mesh group and vertex.
struct EmitPoint {
    std::int16_t group = 0;
    std::int16_t vertex = 0;
};

// A particle system with its particle pool.
struct ParticleSystem {
    float position[3] = {0, 0, 0};
    float size = 10.0f;
    std::int16_t life = 20;
    float radius = 0.0f;
    float direct[3] = {0, 0, 0};
    float accel[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};
    float volume[3] = {0, 0, 0};
    std::vector<Particle> pool;
    std::vector<float> vertices;     // 4 x 3 per particle
    std::vector<float> texCoords;    // 4 x 2 per particle
    std::vector<float> colors;       // 4 x 4 per particle
    int liveCount = 0;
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
    std::int16_t total = 50;
    Engine* engine = nullptr;
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};

// Creation: the system's pool and the object it is attached to (`args[0]`, -1 free).
void InitParticleSystem(Engine& engine, ParticleSystem& system, const float* args);
// Runs one class-4 command: 0 when handled, 1 for an unknown name.
int ParticleCommand(ParticleSystem& system, const char* name, const float* args);
// Inside the additive pass, after the flares.
void DrawParticleSystems(Engine& engine);
