#pragma once

struct Engine;

// The blur screen effect (single instance).
struct Blur {
    bool active = false;
    int texture = 0;           // render-target texture index, 0 none
    void Release(Engine&) {}
};

// The glow screen effect (single instance).
struct Glow {
    bool active = false;
    int texture = 0;
    void Release(Engine&) {}
};

// The bloom screen effect (single instance).
struct Bloom {
    int textures[2] = {0, 0};
    void Release(Engine&) {}
};
