#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/offscreen_buffers.h"

struct Engine;
struct Radiosity;
struct SceneObject;

// The GL side of the radiosity calculator: where sample views and lightmaps are drawn, the
// sample view itself, reading a view back into one sample, and painting a lightmap from its
// samples.

// Sample views and painting draw into a framebuffer object of edge max(sample size, lightmap
// size) when the driver has them, so neither size depends on the window; without them they
// draw into the window's back buffer, which must then hold both sizes.
struct SampleTarget {
    OffscreenBuffers buffers;
    bool offscreen = false;

    // Binds the target for drawing and reading. False, with `why` set, when neither an
    // off-screen target nor the window can hold `edge` x `edge` pixels.
    bool Begin(Engine& engine, int edge, std::string& why);
    // Back to the window's back buffer; frees the off-screen target.
    void End();
    SampleTarget() = default;
    SampleTarget(const SampleTarget&) = delete;
    SampleTarget& operator=(const SampleTarget&) = delete;
    ~SampleTarget() { End(); }
};

// Reads the edge x edge square at the origin of the bound read buffer as tightly packed RGB rows
// (edge x edge x 3 bytes), whatever the row length; the pack alignment is left as it was.
void ReadSquare(int edge, std::uint8_t* pixels);

// Whether a calculation with these sizes can run at all: both at least 1, within GL's viewport
// limit, and the off-screen target within its memory limit. `why` names the problem.
bool SampleSizesUsable(int sampleSize, int lightmapSize, std::string& why);

// Progress of one calculation on standard error, about once a second.
struct CalcProgress {
    std::uint64_t total = 0, done = 0;
    std::uint32_t startTick = 0, lastReport = 0;
    std::string objectName;
    int group = 0, faceGroup = 0;

    void Start(std::uint64_t samples);
    void Count();
    void Finish() const;
};

// The sample view of one object: the render switches that would spoil a sample off, a square
// perspective of the object's lightmap angle and the engine's clip planes, the viewport of one
// sample.
void SetUpSampleView(Engine& engine, const SceneObject& object, int sampleSize);

// The samples of one material as they are taken, in the order painting reads them.
struct SampleRun {
    Engine& engine;
    Radiosity& radiosity;
    std::uint8_t* samples;           // 3 bytes per sample
    std::uint64_t capacity;          // samples the buffer holds
    std::uint64_t next = 0;
    CalcProgress& progress;
};

// Samples a triangle with world corners p0, p1, p2 looking at `target`: a view from each
// corner, then, while levels remain, its four halves at one level less.
void SampleTriangle(SampleRun& run, const float p0[3], const float p1[3], const float p2[3], const float target[3],
                    int level);

// Paints the lightmap of one material from its samples (the same recursion over the cell
// triangles) and reads it back into `image` (size x size RGB, rows bottom first).
void PaintLightmap(const std::vector<std::int32_t>& coords, int triangles, const std::uint8_t* samples,
                   std::uint64_t sampleCount, int level, int size, std::uint8_t* image);

// The mask's screen quad as a display list; 0 when no list can be made.
unsigned CompileMaskList();
