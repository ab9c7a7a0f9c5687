#include "animation/keyframes.h"

#include <algorithm>

#include "commands/command_names.h"
#include "commands/command_table.h"
#include "core/engine.h"
#include "platform/numeric.h"
#include "platform/ticks.h"
#include "scene/scene_object.h"

void InitFramer(Engine& engine, Framer& framer, const float* args) {
    framer.target = TruncToInt(args[0]);
    framer.nextTick = engine.frameTick;
}

bool Framer::AppendKey(int step, const float position[3], const float rotation[3]) {
    if (keyCount >= kMaxKeys) return false;
    // The running total wraps like the 16-bit field it is kept in.
    lastFrame = keyCount == 0 ? 0 : WrapToInt16(std::int64_t(lastFrame) + step);
    Keyframe key;
    key.frame = lastFrame;
    std::copy(position, position + 3, key.position);
    std::copy(rotation, rotation + 3, key.rotation);
    keys.push_back(key);
    ++keyCount;
    return true;
}

namespace {
using KeyVector = float (Keyframe::*)[3];

// The first key's tangent is its own value and so is the last key's; the keys between take the
// difference of their neighbours scaled by the tension, except the key before the last, which
// keeps the tangent it has (zero as appended). Existing paths were shaped against exactly
// this, odd ends included, so it stays.
void SetTangents(std::vector<Keyframe>& keys, KeyVector value, KeyVector tangent, float tension) {
    const std::size_t count = keys.size();
    std::copy(keys.front().*value, keys.front().*value + 3, keys.front().*tangent);
    std::copy(keys.back().*value, keys.back().*value + 3, keys.back().*tangent);
    for (std::size_t j = 1; j + 2 < count; ++j)
        for (int axis = 0; axis < 3; ++axis)
            (keys[j].*tangent)[axis] = ((keys[j + 1].*value)[axis] - (keys[j - 1].*value)[axis]) * tension;
}
}

void Framer::Start() {
    if (keyCount < 2) return;
    if (!prepared) {
        // The closing key repeats the last pose one frame later, so the last user key is reached
        // exactly. With the key list full there is no room for it and the path ends one frame early.
        const Keyframe last = keys.back();
        AppendKey(1, last.position, last.rotation);
    }
    SetTangents(keys, &Keyframe::position, &Keyframe::positionTangent, positionTension);
    SetTangents(keys, &Keyframe::rotation, &Keyframe::rotationTangent, rotationTension);
    prepared = true;
    active = true;
    currentFrame = 0;
}

namespace {
struct Pose {
    float position[3];
    float rotation[3];
};

// Cubic Hermite blend of one three-component value between keys a and b.
void Blend(const float h[4], const float a[3], const float b[3], const float ta[3], const float tb[3],
           float out[3]) {
    for (int axis = 0; axis < 3; ++axis) out[axis] = h[0] * a[axis] + h[1] * b[axis] + h[2] * ta[axis] + h[3] * tb[axis];
}

// The pose of `currentFrame` on the segment that ends at the first key (from key 1 on) whose
// frame is not before it, or on the last segment. Two keys on the same frame divide by zero;
// the infinite or undefined pose that gives is written as it is.
void Interpolate(const Framer& framer, Pose& pose) {
    std::size_t i = 1;
    while (i + 1 < framer.keys.size() && framer.keys[i].frame < framer.currentFrame) ++i;
    const Keyframe& a = framer.keys[i - 1];
    const Keyframe& b = framer.keys[i];
    const float s = float(framer.currentFrame - a.frame) / float(b.frame - a.frame);
    const float s2 = s * s, s3 = s2 * s;
    const float h[4] = {1.0f - 3.0f * s2 + 2.0f * s3, 3.0f * s2 - 2.0f * s3, s - 2.0f * s2 + s3, s3 - s2};
    Blend(h, a.position, b.position, a.positionTangent, b.positionTangent, pose.position);
    if (!framer.freeAngle) Blend(h, a.rotation, b.rotation, a.rotationTangent, b.rotationTangent, pose.rotation);
}

// The camera keeps x and y of its position negated and x of its rotation negated; objects keep
// z of both negated. The same conversions as the "position" and "rotation" commands.
void ApplyPose(Engine& engine, const Framer& framer, const Pose& pose) {
    if (framer.target < 0) {
        engine.cameraPosition[0] = -pose.position[0];
        engine.cameraPosition[1] = -pose.position[1];
        engine.cameraPosition[2] = pose.position[2];
        if (!framer.freeAngle) {
            engine.cameraRotation[0] = -pose.rotation[0];
            engine.cameraRotation[1] = pose.rotation[1];
            engine.cameraRotation[2] = pose.rotation[2];
        }
        engine.InvalidateView();
        return;
    }
    SceneObject* object = engine.ObjectAt(framer.target);
    if (!object) return;
    object->position[0] = pose.position[0];
    object->position[1] = pose.position[1];
    object->position[2] = -pose.position[2];
    if (!framer.freeAngle) {
        object->rotation[0] = pose.rotation[0];
        object->rotation[1] = pose.rotation[1];
        object->rotation[2] = -pose.rotation[2];
    }
    object->RebuildMatrix();
    object->changed = true;
}

// One animation frame per `interval` ms, never more than one per call.
void StepFramer(Engine& engine, Framer& framer) {
    if (!framer.active || !TickReached(engine.frameTick, framer.nextTick)) return;
    framer.nextTick = engine.frameTick + static_cast<std::uint32_t>(framer.interval);
    if (!framer.prepared) framer.Start();
    if (framer.currentFrame >= framer.lastFrame) {
        if (!framer.loop) {
            framer.active = false;   // the last pose stays where it was written
            return;
        }
        framer.Start();
    }
    if (framer.keyCount < 2) return;
    Pose pose{};
    Interpolate(framer, pose);
    ++framer.currentFrame;
    ApplyPose(engine, framer, pose);
}
}

void UpdateFramers(Engine& engine) {
    for (int slot = 0; slot < engine.framers.count; ++slot)
        if (Framer* framer = engine.framers.At(slot)) StepFramer(engine, *framer);
}

namespace {

constexpr float kZero[3] = {0, 0, 0};

// Room for `extra` more keys, within the key limit. The array grows at least twofold when it
// must grow, so keys appended one command at a time cost no more than keys appended at once.
void ReserveKeys(Framer& framer, int extra) {
    const std::size_t wanted = std::min<std::size_t>(framer.keys.size() + std::size_t(extra), kMaxKeys);
    if (wanted <= framer.keys.capacity()) return;
    framer.keys.reserve(std::min<std::size_t>(std::max(wanted, 2 * framer.keys.capacity()), kMaxKeys));
}

// `count` keys `step` frames apart, with zero position and rotation. Appending stops at the key
// limit however many were asked for.
void AppendKeys(Framer& framer, int count, int step) {
    if (count <= 0) return;
    ReserveKeys(framer, count);
    for (int i = 0; i < count; ++i)
        if (!framer.AppendKey(step, kZero, kZero)) break;
}

// The key an editing command names, or null outside 0..keyCount-1.
Keyframe* KeyAt(Framer& framer, const float* args) {
    const int index = Int(args, 1);
    if (index < 0 || index >= framer.keyCount) return nullptr;
    return &framer.keys[std::size_t(index)];
}

void SetKeyVector(Framer& framer, const float* args, float (Keyframe::*field)[3]) {
    if (Keyframe* key = KeyAt(framer, args)) std::copy(args + 2, args + 5, key->*field);
}

using FramerRun = void (*)(Framer& framer, const float* args);

// Matched in this order, the first keyword found in the name wins; "total" also catches
// "totalkeys". "object" is a keyword of the language, so scripts write "setobject" or
// "objects". args[0] is the slot.
const CommandRow<FramerRun> kFramerRows[] = {
    {"active", [](Framer& f, const float* a) { f.active = Flag(a, 1); }},
    {"object", [](Framer& f, const float* a) { f.target = Int(a, 1); }},
    {"speed", [](Framer& f, const float* a) { f.interval = Int(a, 1); }},
    // "loop" and "freeangle" test the value itself: 0.5 is on.
    {"loop", [](Framer& f, const float* a) { f.loop = On(a, 1); }},
    {"start", [](Framer& f, const float*) { f.Start(); }},
    {"total", [](Framer& f, const float* a) { AppendKeys(f, Int(a, 1), WrapToInt16(Int(a, 2))); }},
    {"addkey", [](Framer& f, const float* a) { AppendKeys(f, 1, Int(a, 1)); }},
    {"frames", [](Framer& f, const float* a) {
         if (Keyframe* key = KeyAt(f, a)) key->frame = WrapToInt16(Int(a, 2));
     }},
    {"position", [](Framer& f, const float* a) { SetKeyVector(f, a, &Keyframe::position); }},
    {"rotation", [](Framer& f, const float* a) { SetKeyVector(f, a, &Keyframe::rotation); }},
    {"trimangle", [](Framer& f, const float* a) { f.rotationTension = a[1]; }},
    {"trimpos", [](Framer& f, const float* a) { f.positionTension = a[1]; }},
    {"freeangle", [](Framer& f, const float* a) { f.freeAngle = On(a, 1); }},
};
}

int FramerCommand(Framer& framer, const char* name, const float* args) {
    const auto* row = FirstKeyword(kFramerRows, name);
    if (!row) return 1;
    row->run(framer, args);
    return 0;
}

KeywordList FramerKeywords() { return KeywordsOf(kFramerRows); }
