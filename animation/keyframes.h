#pragma once
#include <cstdint>
#include <vector>

struct Engine;

// One key of a framer, in script coordinates.
struct Keyframe {
    std::int16_t frame = 0;
    float position[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};
    float positionTangent[3] = {0, 0, 0};
    float rotationTangent[3] = {0, 0, 0};
};

// A keyframe animator driving one object or the camera.
struct Framer {
    bool active = false;
    bool loop = false;
    int interval = 10;               // ms between animation frames
    int target = -1;                 // driven object; negative: the camera
    Engine* engine = nullptr;
    std::uint32_t nextTick = 0;
    std::vector<Keyframe> keys;
    bool freeAngle = false;
    float positionTension = 0.7f;
    float rotationTension = 0.7f;
    std::int16_t keyCount = 0;
    std::int16_t lastFrame = 0;
    bool prepared = false;
    int currentFrame = 0;
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};

// Creation: the framer drives `target` (an object slot; negative: the camera).
void InitFramer(Engine& engine, Framer& framer, const float* args);
// Runs one class-8 command: 0 when handled, 1 for an unknown name.
int FramerCommand(Framer& framer, const char* name, const float* args);
// Per-frame step of every active framer, in slot order, first among the updates.
void UpdateFramers(Engine& engine);
