#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/texture_entries.h"
#include "core/entity_table.h"
#include "hud/text_layout.h"
#include "platform/window.h"
#include "script/entity_class.h"

struct GLFWwindow;
struct SceneObject;
struct Shadow;
struct LensFlare;
struct Csg;
struct Light;
struct Water;
struct Fluid;
struct TextureEffect;
struct ParticleSystem;
struct Skybox;
struct Blur;
struct Glow;
struct Bloom;
struct ScriptRunner;
struct Radiosity;
struct Deformer;
struct Framer;
struct LiveReload;
struct ParsedModels;

constexpr int kEntitySlots = 999;

// The one record that owns the running scene: settings, camera, timing, paths, window
// handles, the texture table and every entity. Only the main thread touches it; the script
// thread reaches it through the command ring alone. Each group of fields names who writes it;
// everyone else only reads it. The constructor, the destructor and Cleanup live in
// core/startup.cpp, the one file that needs every entity's full type.
struct Engine {
    // Input state. Written by core/input (window events).
    std::int32_t inputState = 0;
    std::int32_t pressPosition = 0;
    std::int16_t mouseY = 0, mouseX = 0;
    // Client size used for viewport and aspect ratio; window placement. Written by the window's
    // start-up (core/gl_startup) and core/camera (SetViewportSize).
    std::int16_t height = 800, width = 1200;
    std::int16_t windowY = 140, windowX = 360;
    // Pacing and settings. wantFps and the settings: the scene commands; fps, frameCount and
    // extraDelay: core/frame; the capability switches (gpuPrograms, multisample, anisotropic,
    // dot3Bump, textureSizeLimit): the GL start-up's probe; offscreenPass, and the switches an
    // off-screen view turns off while it draws: that view; stereo, geometry, showInfo, focus and
    // the eye settings also core/input (keys).
    std::int32_t wantFps = 1000;
    std::int32_t extraDelay = 0;
    std::int32_t fps = 0;
    std::int32_t frameCount = 0;
    std::int16_t textureSizeLimit = 0;
    float moveSpeed = 10.0f, turnSpeed = 1.0f;
    float eyeAngle = 0.3f, eyeOffset = 0.4f;
    std::int32_t textureFilter = 6;
    std::uint8_t stereo = 0;
    std::uint8_t anisotropic = 1;
    std::int32_t anisotropyLevel = 2;
    std::uint8_t trilinear = 1;
    std::uint8_t vsync = 1;
    std::uint8_t multisample = 1;
    std::int32_t samples = 2;
    std::uint8_t envMaps = 1;
    std::uint8_t shadowsEnabled = 1;
    std::uint8_t fogOn = 0;
    std::uint8_t gpuPrograms = 1;
    std::uint8_t offsetBump = 1;
    std::uint8_t dot3Bump = 1;
    std::uint8_t offscreenPass = 0;
    // Set while a pass other than the frame's own draws the scene (the bloom pre-pass, the right
    // eye); like `offscreenPass` it makes particle systems draw as they stand, so they are
    // admitted, born and stepped once a frame.
    bool particlesHeld = false;
    float transp = 0.0f;
    std::uint8_t showInfo = 0;
    std::int32_t geometry = 0;
    std::uint8_t lightmaps = 1;
    std::int32_t collide = 0;
    std::int32_t keybd = 1;
    std::int32_t focus = -1;
    // Key bindings as virtual-key codes. Fixed at start-up.
    std::int32_t keyDown = 40, keyUp = 38, keyLeft = 37, keyRight = 39, keyG = 71, keyEscape = 27,
                 keyS = 83, key1 = 49, key2 = 50, key3 = 51, key4 = 52, keyC = 67, keyD = 68,
                 keyI = 73, keyF = 70;

    // Entity tables, in the order cleanup walks them. Filled and emptied by the lifecycle
    // commands (commands/lifecycle_commands) and Cleanup; entries are changed by their class's
    // commands and per-frame updates.
    EntityTable<SceneObject, kEntitySlots> objects;
    EntityTable<Shadow, kEntitySlots> shadows;
    EntityTable<LensFlare, kEntitySlots> flares;
    EntityTable<Csg, kEntitySlots> csgs;
    EntityTable<Light, 8> lights;
    EntityTable<Water, kEntitySlots> waters;
    EntityTable<Fluid, kEntitySlots> fluids;
    EntityTable<TextureEffect, kEntitySlots> texgfx;
    EntityTable<ParticleSystem, kEntitySlots> particles;
    std::unique_ptr<Skybox> skybox;
    std::unique_ptr<Blur> blur;
    std::unique_ptr<Glow> glow;
    std::unique_ptr<Bloom> bloom;
    std::unique_ptr<ScriptRunner> scriptRunner;
    std::unique_ptr<Radiosity> radiosity;
    EntityTable<Deformer, kEntitySlots> deforms;
    EntityTable<Framer, kEntitySlots> framers;
    // Model files parsed so far, copied by later loads of the same unchanged file (assets/parsed_models).
    std::unique_ptr<ParsedModels> parsedModels;

    // Camera (position stored negated in x and y). Written by core/camera and core/input;
    // keyframe tracks bound to the camera, and off-screen views, which restore it.
    float fov = 60.0f;
    float cameraPosition[3] = {0, 0, 0};
    float cameraRotation[3] = {0, 0, 0};
    float spinElevation = 0.0f, spinAzimuth = 90.0f, spinDistance = 0.0f;
    // Paths: every file the script names is looked up under dataPath. Written by start-up.
    std::string dataPath = "/";
    std::string exePath = "/";
    std::int32_t builtinPrograms[3] = {-1, -1, -1};
    // Built-in vertex programs: lighting/gpu_programs. Timing: core/frame.
    std::uint32_t frameTick = 0;
    std::uint32_t lastFpsTick = 0;
    std::uint32_t lastFrameTick = 0;
    std::int32_t drawPrimitive = 4;
    // Fog, projection, viewport and the view matrices: core/camera (and the scene commands
    // that call it); drawPrimitive, fog range: the scene commands; running: start-up, the
    // "stop" command and core/input (close); textures: assets/texture_table; triangleCount:
    // reset by core/frame, counted up by every pass that draws.
    float fogStart = 1.0f, fogEnd = 1.0f;
    float clearColor[4] = {0, 0, 0, 1};
    float farClip = 80000.0f, nearClip = 1.0f;
    std::int32_t viewport[4] = {0, 0, 1200, 800};
    std::uint8_t running = 0;
    TextureTable textures;
    std::uint8_t matricesDirty = 1;
    float modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float frustum[24] = {};
    std::int32_t triangleCount = 0;
    // Platform handles, owned by the engine. Written by the window's start-up and shutdown.
    GLFWwindow* window = nullptr;
    WindowHandlers windowHandlers;   // what the window's events call; the window keeps its address
    // Font: the texture index of its image (the font itself normally takes entry 0, so whether
    // the image loaded is a flag of its own), the glyph and kerning tables of its descriptor
    // (no glyphs: no text) and the lookups text drawing uses, built from them at load. Written
    // by hud/font.
    std::int32_t fontTexture = 0;
    bool fontImageLoaded = false;
    std::vector<Glyph> fontGlyphs;
    std::vector<KerningPair> fontKerning;
    FontLayout fontLayout;
    // Scene cube map (texture index, 0 none). Written by assets/cube_map.
    std::int32_t sceneCubeMap = 0;
    // Fade. Written by the "fade" command and effects/fade.
    float fadeColor[4] = {1, 1, 1, 1};
    std::uint32_t fadeNextTick = 0;
    float fadeStep = 0.0f;
    std::uint8_t fadeActive = 0;
    // A screenshot was asked for; taken from the back buffer just before the next swap. Set by
    // "save" and the screenshot key, cleared by core/frame.
    bool screenshotPending = false;
    // The command just run ends this frame's drain ("save"): the commands after it wait for the
    // next drain, so the frame shows the scene exactly as it was at that command. Set by the
    // scene commands, cleared by commands/drain.
    bool endDrain = false;
    // Live editing (core/live_reload.h), owned by whoever started it; null without. F5 or
    // Ctrl+R asks for a reload before the next frame.
    LiveReload* liveReload = nullptr;
    bool reloadRequested = false;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Releases every entity, the script runner, the font and the scene cube map
    // (core/startup.cpp).
    void Cleanup();
    // The view changed: matrices must be re-read and every object's transform is stale
    // (core/camera.cpp).
    void InvalidateView();
    // True while a GL context is current for this engine: no GL call runs without it.
    bool HasContext() const { return window != nullptr; }
    // The object in `slot`, null for an empty slot or any index outside 0..998.
    SceneObject* ObjectAt(int slot) const { return objects.At(slot); }

    // Number of engines alive: start-up refuses a second one.
    static int liveCount;

    // Where the last screenshot went (empty before the first). Written by core/screenshot.
    std::string lastScreenshotPath;
};
