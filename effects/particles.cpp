#include "effects/particles.h"

#include <GL/gl.h>

#include <algorithm>
#include <optional>

#include "commands/command_names.h"
#include "commands/command_table.h"
#include "core/camera.h"
#include "core/engine.h"
#include "platform/numeric.h"
#include "platform/random.h"
#include "platform/ticks.h"
#include "scene/object_render.h"
#include "scene/scene_object.h"

void ParticleSystem::Reallocate(std::int16_t count) {
    total = count;
    const std::size_t n = std::size_t(PoolSize());
    std::vector<Particle>(n).swap(pool);
    std::vector<float>(12 * n).swap(vertices);
    std::vector<float>(16 * n).swap(colors);
    std::vector<float> corners(8 * n);
    // The same corner order as the quads Simulate writes: top left, top right, bottom right,
    // bottom left, with the image upright.
    static const float kCorner[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    for (std::size_t i = 0; i < n; ++i) std::copy(kCorner, kCorner + 8, corners.begin() + std::ptrdiff_t(8 * i));
    texCoords.swap(corners);
}

namespace {
// A new birth colour when `casual` is set: red, green and blue drawn in that order, each a
// whole hundredth from 0 to 1. The system's own `rgb1` changes, so later births share it.
void DrawCasualColour(ParticleSystem& system) {
    for (int c = 0; c < 3; ++c) system.rgb1[c] = float(RandomBelow(101)) / 100.0f;
    system.rgb1[3] = 1.0f;
}

void StartColour(const ParticleSystem& system, Particle& p) {
    for (int c = 0; c < 4; ++c) {
        p.color[c] = system.rgb1[c];
        p.colorStep[c] = (system.rgb2[c] - system.rgb1[c]) / float(p.lifeLeft);
    }
}

// Every random number of a birth is drawn here, in a fixed order that seeded runs reproduce:
// life, the casual colour, then the offset x, y, z and the velocity x, y, z.
void Birth(ParticleSystem& system, Particle& p) {
    p.lifeLeft = RandomBelow(system.life) + 1;
    if (system.casual) DrawCasualColour(system);
    // Placed particles keep their place, velocity and colour; only their life is renewed.
    if (system.single) return;
    StartColour(system, p);
    for (float& a : p.accelVelocity) a = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const int span = TruncToInt(system.volume[k] + 1.0f);
        p.position[k] = float(RandomBelow(span)) + system.position[k] - system.volume[k] * 0.5f;
    }
    for (int k = 0; k < 3; ++k)
        p.velocity[k] = (float(RandomBelow(100)) / 50.0f - 1.0f) * system.radius;
}

void Step(const ParticleSystem& system, Particle& p) {
    p.lifeLeft -= system.dead;
    for (int k = 0; k < 3; ++k) {
        p.position[k] = p.velocity[k] + system.direct[k] + p.accelVelocity[k] + p.position[k];
        p.accelVelocity[k] += system.accel[k];
    }
    for (int c = 0; c < 4; ++c) p.color[c] += p.colorStep[c];
}

// Corners clockwise on screen (top left, top right, bottom right, bottom left), so the quads
// face the camera under the pass's clockwise front faces.
void WriteQuad(const Particle& p, const float right[3], const float up[3], float* vertex, float* colour) {
    for (int k = 0; k < 3; ++k) {
        vertex[k] = p.position[k] - right[k] + up[k];
        vertex[3 + k] = p.position[k] + right[k] + up[k];
        vertex[6 + k] = p.position[k] + right[k] - up[k];
        vertex[9 + k] = p.position[k] - right[k] - up[k];
    }
    for (int corner = 0; corner < 4; ++corner) std::copy(p.color, p.color + 4, colour + 4 * corner);
}
}

void ParticleSystem::Simulate(bool due, const float right[3], const float up[3]) {
    const int n = std::min(PoolSize(), int(pool.size()));
    liveCount = std::min(liveCount, n);
    const int admitted = liveCount;
    for (int i = 0; i < n; ++i) {
        // While the pool fills, each call lets growth + 1 more particles into play.
        if (liveCount < n && i > admitted + growth) break;
        liveCount = i + 1;
        Particle& p = pool[std::size_t(i)];
        if (p.lifeLeft == 0)
            Birth(*this, p);
        else if (due)
            Step(*this, p);
        // A particle that just died is drawn once more where it died.
        WriteQuad(p, right, up, &vertices[12 * std::size_t(i)], &colors[16 * std::size_t(i)]);
    }
}

void ParticleSystem::WriteQuads(const float right[3], const float up[3]) {
    const int n = std::min({liveCount, PoolSize(), int(pool.size())});
    for (int i = 0; i < n; ++i)
        WriteQuad(pool[std::size_t(i)], right, up, &vertices[12 * std::size_t(i)], &colors[16 * std::size_t(i)]);
}

void ParticleSystem::PlaceSingle(int index, const float offset[3]) {
    if (index < 0 || index >= std::min(PoolSize(), int(pool.size()))) return;
    single = true;
    Particle& p = pool[std::size_t(index)];
    for (int k = 0; k < 3; ++k) p.position[k] = position[k] + offset[k];
    p.lifeLeft = RandomBelow(life) + 1;
    if (casual) DrawCasualColour(*this);
    for (float& a : p.accelVelocity) a = 0.0f;
    StartColour(*this, p);
}

void InitParticleSystem(Engine& engine, ParticleSystem& system, const float* args) {
    system.object = TruncToInt(args[0]);
    system.nextUpdateTick = int(engine.frameTick + 10);
    system.Reallocate(50);
}

namespace {
void SetVector(float field[3], const float* args, float scale = 1.0f) {
    for (int k = 0; k < 3; ++k) field[k] = args[1 + k] * scale;
}

void SetBirthColour(ParticleSystem& s, const float* args) {
    SetVector(s.rgb1, args);
    s.rgb1[3] = 1.0f;
    // Immortal particles would otherwise keep their old colour for good.
    if (s.dead == 0)
        for (Particle& p : s.pool) std::copy(s.rgb1, s.rgb1 + 4, p.color);
}

using ParticleRun = void (*)(ParticleSystem& system, const float* args);

// Matched in this order, the first keyword found in the name wins. args[0] is the slot.
const CommandRow<ParticleRun> kParticleRows[] = {
    {"active", [](ParticleSystem& s, const float* a) { s.active = Int(a, 1) != 0; }},
    {"total", [](ParticleSystem& s, const float* a) { s.Reallocate(Int16(a, 1)); }},
    {"rgb1", SetBirthColour},
    {"rgb2", [](ParticleSystem& s, const float* a) {
         SetVector(s.rgb2, a);
         s.rgb2[3] = 1.0f;
     }},
    {"size", [](ParticleSystem& s, const float* a) { s.size = a[1]; }},
    {"test", [](ParticleSystem& s, const float* a) {
         if (Int(a, 1) == 0 || Int(a, 1) == 1) s.test = Int(a, 1);
     }},
    // Truncated before the test, so 0.5 selects alpha blending (unlike "dead" and "casual").
    {"blend", [](ParticleSystem& s, const float* a) { s.blend = Int(a, 1) != 0 ? 1 : 0; }},
    {"texture", [](ParticleSystem& s, const float* a) { s.texture = std::int16_t(Int(a, 1)); }},
    {"life", [](ParticleSystem& s, const float* a) { s.life = Int16(a, 1); }},
    {"dead", [](ParticleSystem& s, const float* a) { s.dead = a[1] != 0.0f ? 1 : 0; }},
    {"direct", [](ParticleSystem& s, const float* a) { SetVector(s.direct, a); }},
    {"accel", [](ParticleSystem& s, const float* a) { SetVector(s.accel, a); }},
    {"radius", [](ParticleSystem& s, const float* a) { s.radius = a[1]; }},
    {"speed", [](ParticleSystem& s, const float* a) { s.speed = Int16(a, 1); }},
    // Scripts give half extents; the box keeps full ones.
    {"volume", [](ParticleSystem& s, const float* a) { SetVector(s.volume, a, 2.0f); }},
    {"casual", [](ParticleSystem& s, const float* a) { s.casual = a[1] != 0.0f; }},
    {"single", [](ParticleSystem& s, const float* a) { s.PlaceSingle(Int(a, 1), a + 2); }},
    // 0 selects world space: scripts written for this engine rely on the inverted sense.
    {"space", [](ParticleSystem& s, const float* a) { s.worldSpace = a[1] == 0.0f; }},
    {"add", AddEmitPoint<ParticleSystem, kEmitPoints - 1>},   // one point fewer than a flare keeps
    {"offset", SetEmitOffset<ParticleSystem>},
    {"position", [](ParticleSystem& s, const float* a) {
         s.position[0] = a[1];
         s.position[1] = a[2];
         s.position[2] = -a[3];
     }},
    {"rotation", [](ParticleSystem& s, const float* a) { SetVector(s.rotation, a); }},
};
}

int ParticleCommand(ParticleSystem& system, const char* name, const float* args) {
    const auto* row = FirstKeyword(kParticleRows, name);
    if (!row) return 1;
    row->run(system, args);
    return 0;
}

namespace {
void DrawLive(Engine& engine, const ParticleSystem& system) {
    if (system.liveCount <= 0) return;
    glDrawArrays(GL_QUADS, 0, 4 * system.liveCount);
    engine.triangleCount += 2 * system.liveCount;
}

// Rotated about the world origin, not about the centre; the cull before it tests the unrotated
// centre. Scenes written for this engine place their systems with that in mind.
void DrawFree(Engine& engine, ParticleSystem& system, bool advance, bool due) {
    glPushMatrix();
    glRotatef(system.rotation[0], 1, 0, 0);
    glRotatef(system.rotation[1], 0, 1, 0);
    glRotatef(system.rotation[2], 0, 0, 1);
    float right[3], up[3];
    BillboardAxes(system.size, right, up);
    if (advance)
        system.Simulate(due, right, up);
    else
        system.WriteQuads(right, up);
    DrawLive(engine, system);
    glPopMatrix();
}

// Once per usable emission point: the whole pool is simulated and drawn at each, so k points
// make k update steps and k draws a frame.
void DrawAttached(Engine& engine, ParticleSystem& system, bool advance, bool due) {
    const SceneObject* object = EmittingObject(engine, system.object);
    if (!object) return;
    std::optional<ObjectTransform> placed;
    if (!system.worldSpace) placed.emplace(engine, *object);
    float right[3], up[3];
    BillboardAxes(system.size, right, up);
    for (int k = 0; k < system.emitCount; ++k) {
        float p[3];
        if (!EmitPointPosition(*object, system.emitPoints[std::size_t(k)], system.emitOffsets[std::size_t(k)].data(), p))
            continue;
        if (system.worldSpace) {
            const float* m = object->modelMatrix;
            for (int r = 0; r < 3; ++r) system.position[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
        } else {
            std::copy(p, p + 3, system.position);
        }
        if (advance)
            system.Simulate(due, right, up);
        else
            system.WriteQuads(right, up);
        DrawLive(engine, system);
    }
}

void BindParticleTexture(const Engine& engine, int index) {
    // An index outside the table binds no texture at all.
    glBindTexture(GL_TEXTURE_2D, IsTextureIndex(index) ? engine.textures.entries[std::size_t(index)].glName : 0);
}
}

// Expects the additive pass state and the vertex and texture-coordinate arrays on; turns the
// colour array on for the draw. Leaves additive blending, depth writes off, depth testing on and
// the colour array off, whatever the system changed.
int DrawParticleSystem(Engine& engine, ParticleSystem& system) {
    if (!system.active) return 0;
    if (system.object == -1 && system.test != 1 &&
        !PointInFrustum(engine, system.position[0], system.position[1], system.position[2]))
        return 0;
    // Only the frame's own pass moves the particles; every other pass shows them as they stand.
    const bool advance = engine.offscreenPass == 0 && !engine.particlesHeld;
    const bool due = advance && TickReached(engine.frameTick, system.nextUpdateTick);
    if (system.test != 1) glDisable(GL_DEPTH_TEST);
    if (system.blend == 0) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPushMatrix();
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, system.vertices.data());
    glTexCoordPointer(2, GL_FLOAT, 0, system.texCoords.data());
    glColorPointer(4, GL_FLOAT, 0, system.colors.data());
    BindParticleTexture(engine, system.texture);
    if (system.object == -1)
        DrawFree(engine, system, advance, due);
    else
        DrawAttached(engine, system, advance, due);
    if (due) system.nextUpdateTick = int(engine.frameTick + std::uint32_t(system.speed));
    glPopMatrix();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDisableClientState(GL_COLOR_ARRAY);
    return system.total;
}

// Particle pass, inside the additive pass after the flares. The normal array is switched off
// while the pools are drawn: its pointer still belongs to the last object drawn, which may hold
// fewer vertices than a pool. Leaves it as it found it.
void DrawParticleSystems(Engine& engine) {
    if (!engine.HasContext() || engine.particles.count == 0) return;
    const bool normals = glIsEnabled(GL_NORMAL_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (int slot = 0; slot < engine.particles.count; ++slot)
        if (ParticleSystem* system = engine.particles.At(slot)) DrawParticleSystem(engine, *system);
    if (normals) glEnableClientState(GL_NORMAL_ARRAY);
}

KeywordList ParticleKeywords() { return KeywordsOf(kParticleRows); }
