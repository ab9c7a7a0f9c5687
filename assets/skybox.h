#pragma once
#include <cstdint>

struct Engine;

// The skybox (single instance, class 7): six squares around the eye, drawn before the objects
// without depth so that they look infinitely far away.
struct Skybox {
    bool active = false;
    float rotation[3] = {0, 0, 0};           // degrees about x, y, z, after the camera's rotation
    Engine* engine = nullptr;
    std::int16_t faceTextures[6] = {};       // top, bottom, left, right, back, front; 0 none
    std::int32_t halfSize = 40000;           // half the box edge; CreateSkybox takes farClip / 2
    float color[4] = {1, 1, 1, 1};

    // The face textures stay in the texture table: they are shared by name.
    void Release(Engine&) {}
};

// "new cSkybox": creates the skybox when none exists (half its edge from the far plane).
// Returns true when one was created, false when one existed already.
bool CreateSkybox(Engine& engine);
// Loads the six faces "<name>_top", "_bottom", "_left", "_right", "_back", "_front" (clamped to
// the edge); true when the top face loaded. The other faces load even when it did not.
bool LoadSkyboxSet(Engine& engine, Skybox& skybox, const char* name);
// Class 7 commands. Any name that is not a command is the base name of a face set. Same contract
// as Dispatch: 0 handled, 1 not recognised (a set without its top image).
int SkyboxCommand(Engine& engine, Skybox& skybox, const char* name, const float* args, int& result);
// Whether the skybox pass would replace every pixel of the window whatever was there: the
// skybox is active and drawn unblended over the whole window through a plain perspective
// projection, the whole box lies between the near and far planes, and nothing (scissor,
// stencil or alpha test, clip planes, stipple, coverage masks, a logic operation, a colour
// mask, outlines) keeps any of its pixels out or mixes them with what was there.
// Reads the GL state, which must be the one the pass will see.
bool SkyboxCoversTheWindow(const Engine& engine);
// Opaque pass, before any object: draws the skybox if it exists and is active. Expects the
// camera's view loaded; see the definition for the state it leaves.
void DrawSkybox(Engine& engine);
