#pragma once

struct Engine;

constexpr int kLightSlots = 8;

// A fixed-function light driving GL_LIGHT0 + its slot.
struct Light {
    float position[3] = {0, 0, 0};          // engine coordinates
    bool active = false;                    // the GL light is enabled
    int object = -1;                        // attached object, -1 free-standing
    float diffuse[4] = {1, 1, 1, 1};
    Engine* engine = nullptr;
    float ambient[4] = {1, 1, 1, 1};
    float specular[4] = {1, 1, 1, 1};
    int glLight = 0x4000;                   // GL_LIGHT0 + slot
    float glPosition[4] = {1, 1, 1, 1};     // last GL_POSITION sent
    int slot = 0;
    // Switches its GL light off; the record is freed by the caller.
    void Release(Engine& engine);
};
