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

    // Places the light at (x, y, z): script coordinates for a free-standing light (z is
    // negated), engine coordinates for an attached one. Only a real move invalidates the view,
    // so re-sending an unchanged position every frame costs the shadows nothing.
    void SetPosition(float x, float y, float z);
    // Enables or disables the GL light; always invalidates the view.
    void SetActive(bool on);
    // Switches its GL light off; the record is freed by the caller.
    void Release(Engine& engine);
};

// Creates a light in the lowest free of the 8 slots, attached to `object` (-1 none), and sends
// its colours and position to GL without enabling it. Returns the slot, -1 when all are taken.
int CreateLight(Engine& engine, int object);

// Scene pass, before the skybox: sends every active light's position under the current view.
void PlaceLights(Engine& engine);

// Runs one class-6 command on `light`: 0 when handled, 1 for an unknown name.
int LightCommand(Light& light, const char* name, const float* args);
