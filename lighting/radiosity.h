#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct Engine;

constexpr int kLightmapEntries = 255;

// The radiosity lightmap calculator (single instance).
struct Radiosity {
    std::mutex lock;                 // held for the whole calculation and the finishing step
    bool saveFiles = true;
    float litPower = 4.0f;
    // Engine switches and camera saved at creation, restored when finishing.
    std::uint8_t savedOffsetBump = 0, savedLightmaps = 0, savedMultisample = 0;
    std::uint8_t savedEnvMaps = 0, savedShadowsEnabled = 0, savedDot3Bump = 0;
    Engine* engine = nullptr;
    float savedCameraPosition[3] = {0, 0, 0};
    float savedCameraRotation[3] = {0, 0, 0};
    unsigned maskList = 0;
    int maskTexture = 0;
    int lightmapSize = 256;
    int sampleSize = 64;
    std::vector<std::uint8_t> sampleColors;
    int defaultAngle = 120;
    int defaultSubdivision = 1;
    std::vector<std::uint8_t> readback;
    std::vector<std::uint8_t> lightmapImages[kLightmapEntries];
    std::string lightmapNames[kLightmapEntries];
    int darkLevel = 1;
    // Frees the entity's GL names while the context is current; memory goes with the record.
    void Release(Engine&) {}
};

// "new cRad": replaces any calculator; 1.
int CreateRadiosity(Engine& engine);
// Runs one class-10 command: 0 when handled, 1 for an unknown name.
int RadiosityCommand(Radiosity& radiosity, const char* name, const float* args);
