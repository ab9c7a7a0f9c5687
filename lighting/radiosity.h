#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct Engine;
struct SceneObject;

// A zero-filled byte buffer whose allocation reports failure instead of throwing: lightmap
// images and sample colours are sized by script values, and a size that cannot be had must
// only switch that material off.
struct ByteBuffer {
    struct Free {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<std::uint8_t[], Free> data;
    std::size_t size = 0;

    bool Allocate(std::uint64_t bytes);
    void Reset() {
        data.reset();
        size = 0;
    }
    bool Empty() const { return !data; }
};

// One material a calculation prepared. Finishing works through exactly these records, so
// objects the script activates, hides, lights, deletes or loads in between change nothing about
// what is restored and saved. An object is known by its serial: a new object in the same slot is
// another object.
struct PreparedLightmap {
    std::uint64_t objectSerial = 0;
    int objectSlot = -1;             // where the object was; checked against the serial
    int group = 0, faceGroup = 0;    // mesh group and material
    int number = 0;                  // lightmap number in the latest calculation, 1..254
    std::string name;                // "<object>_<group><faceGroup>_lite"
    int size = 0;                    // lightmap edge the coordinates were laid out for
    ByteBuffer image;                // RGB, rows bottom first; empty once saved
    int surfaceTexture = 0;          // entry this calculator made and shows on the surface, 0 none
    bool inRun = false;              // sampled by the calculation under way
};

// The radiosity lightmap calculator (single instance).
struct Radiosity {
    std::mutex lock;                 // held for the whole calculation and the finishing step
    bool saveFiles = true;
    float litPower = 4.0f;
    // Engine switches and camera saved at creation, restored when finishing.
    bool switchesSaved = false;
    std::uint8_t savedOffsetBump = 0, savedLightmaps = 0, savedMultisample = 0;
    std::uint8_t savedEnvMaps = 0, savedShadowsEnabled = 0, savedDot3Bump = 0;
    Engine* engine = nullptr;
    float savedCameraPosition[3] = {0, 0, 0};
    float savedCameraRotation[3] = {0, 0, 0};
    unsigned maskList = 0;
    int maskTexture = 0;
    bool maskAvailable = false;      // entry 0 is a usable mask too (no font took it)
    bool maskLoadedHere = false;     // another user of "lambert" keeps its entry
    bool holdsEntryZero = false;     // a placeholder in entry 0, which no layer can show
    int lightmapSize = 256;
    int sampleSize = 64;
    ByteBuffer sampleColors;
    int defaultAngle = 120;
    int defaultSubdivision = 1;
    ByteBuffer readback;
    std::vector<PreparedLightmap> lightmaps;
    int darkLevel = 1;
    // Each warning is given once per calculator.
    bool warnedNumbers = false, warnedTable = false, warnedMemory = false;

    // The finishing step: the own textures come back, the lightmaps become the lightmap layer,
    // files are written when `saveFiles` is set, and the engine's switches, camera, projection
    // and viewport are restored. Run at delete, replacement and cleanup.
    void Release(Engine& engine);
};

// "new cRad": replaces any calculator; 1.
int CreateRadiosity(Engine& engine);
// Runs one class-10 command: 0 when handled, 1 for an unknown name.
int RadiosityCommand(Radiosity& radiosity, const char* name, const float* args);

// "calc": lightmaps for every lit, active object with a mesh, left on the surfaces until the
// calculator is finished.
void CalculateLightmaps(Radiosity& radiosity);
// "texreset": every lightmap comes off every object.
void ResetLightmaps(Radiosity& radiosity);
// Whether `object` takes part in a calculation: it exists, is lit, is active and has a mesh.
bool TakesPart(const SceneObject* object);

// Bytes all lightmap images of one calculator may hold together; materials beyond it get none.
constexpr std::uint64_t kLightmapImageBudget = 512ull << 20;
// Bytes one material's sample colours may take.
constexpr std::uint64_t kSampleColourLimit = 256ull << 20;
// Bytes of the off-screen target (colour and depth-stencil) a calculation may ask GL for.
constexpr std::uint64_t kSampleTargetLimit = 512ull << 20;
