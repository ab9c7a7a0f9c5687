#pragma once

struct Engine;

constexpr int kLightSlots = 8;

// A fixed-function light driving GL_LIGHT0 + its slot.
struct Light {
    int slot = 0;
    // Switches its GL light off; the record is freed by the caller.
    void Release(Engine& engine);
};
