#pragma once
#include <cstdint>
#include <vector>

struct Engine;

// One key of a framer, in script coordinates (z away from the viewer, rotations in degrees).
struct Keyframe {
    std::int16_t frame = 0;          // absolute animation frame
    float position[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0};
    float positionTangent[3] = {0, 0, 0};   // Hermite tangents, filled by "start"
    float rotationTangent[3] = {0, 0, 0};
};

// The most keys a framer holds: the count is a 16-bit field.
constexpr int kMaxKeys = 32767;

// A keyframe animator driving one object or the camera. Keys are appended and edited by
// commands; "start" appends the closing key and computes the tangents; each step then writes
// the pose of `currentFrame` into the target. `keys` always holds exactly `keyCount` keys (the
// debug overlay reads both).
struct Framer {
    bool active = false;
    bool loop = false;
    int interval = 10;               // ms between animation frames ("speed")
    int target = -1;                 // driven object; negative: the camera
    Engine* engine = nullptr;
    std::uint32_t nextTick = 0;      // the next animation frame is due at this tick
    std::vector<Keyframe> keys;
    bool freeAngle = false;          // drive the position only
    float positionTension = 0.7f;    // tangent scale of positions ("trimpos")
    float rotationTension = 0.7f;    // tangent scale of rotations ("trimangle")
    std::int16_t keyCount = 0;
    std::int16_t lastFrame = 0;      // frame of the most recently appended key
    bool prepared = false;           // the closing key has been appended
    int currentFrame = 0;            // the animation frame produced next

    // Appends a key `step` frames after the previous one (the first key is frame 0) with zero
    // tangents. False, and nothing appended, once the framer holds kMaxKeys keys.
    bool AppendKey(int step, const float position[3], const float rotation[3]);
    // The start operation: with two keys or more, appends the closing key (once per framer),
    // computes the tangents and plays from frame 0.
    void Start();
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};

// Creation: the framer drives `target` (an object slot; negative: the camera).
void InitFramer(Engine& engine, Framer& framer, const float* args);
// Runs one class-8 command: 0 when handled, 1 for an unknown name.
int FramerCommand(Framer& framer, const char* name, const float* args);
// Per-frame step of every active framer, in slot order, first among the updates.
void UpdateFramers(Engine& engine);
