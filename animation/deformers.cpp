#include "animation/deformers.h"

#include <algorithm>

#include "commands/command_names.h"
#include "commands/command_table.h"
#include "core/engine.h"
#include "platform/numeric.h"
#include "platform/ticks.h"
#include "scene/object_commands.h"
#include "scene/scene_object.h"

void InitDeformer(Engine& engine, Deformer& deformer, const float* args) {
    deformer.object = WrapToInt16(TruncToInt(args[0]));
    deformer.nextTick = engine.frameTick + 10u;
}

namespace {
// Factors grow by the step before they are applied, so growth speeds up step after step; a
// factor of exactly 0 is never stepped and flattens the object along its axis for good.
void StepScale(Deformer& deformer, SceneObject& object) {
    for (float& factor : deformer.scale)
        if (factor != 0.0f) factor += deformer.scaleStep;
    Scale(object, deformer.scale[0], deformer.scale[1], deformer.scale[2]);
}

// The first material's colour moves by the rate and every material of the object takes it.
// Nothing is clamped. An object without a first mesh group or face group (a failed load) has
// no colour to ramp.
void StepColour(const Deformer& deformer, SceneObject& object) {
    if (object.meshGroups.empty() || object.meshGroups[0].faceGroups.empty()) return;
    float* first = object.meshGroups[0].faceGroups[0].diffuse;
    for (int i = 0; i < 4; ++i) first[i] += deformer.blendRate[i];
    const float colour[4] = {first[0], first[1], first[2], first[3]};
    const bool transparent = colour[3] < 1.0f;
    for (MeshGroup& group : object.meshGroups) {
        for (FaceGroup& faces : group.faceGroups) {
            std::copy(colour, colour + 4, faces.diffuse);
            if (transparent) faces.transparent = true;
        }
    }
    if (transparent) object.hasTransparency = true;
}

// z of the rates in the script's convention, as the object's "rotation" and "position" take it.
void StepSpin(const Deformer& deformer, SceneObject& object) {
    object.rotation[0] += deformer.spinRate[0];
    object.rotation[1] += deformer.spinRate[1];
    object.rotation[2] -= deformer.spinRate[2];
    object.RebuildMatrix();
    object.changed = true;
}

void StepDrift(const Deformer& deformer, SceneObject& object) {
    object.position[0] += deformer.moveRate[0];
    object.position[1] += deformer.moveRate[1];
    object.position[2] -= deformer.moveRate[2];
    object.RebuildMatrix();
    object.changed = true;
}

// At most one step per `interval` ms and per call, only while the object is there and active.
void StepDeformer(Engine& engine, Deformer& deformer) {
    if (!deformer.active) return;
    SceneObject* object = engine.ObjectAt(deformer.object);
    if (!object || !object->active || !TickReached(engine.frameTick, deformer.nextTick)) return;
    deformer.nextTick = engine.frameTick + static_cast<std::uint32_t>(deformer.interval);
    if (deformer.scaleOn) StepScale(deformer, *object);
    if (deformer.blendOn) StepColour(deformer, *object);
    if (deformer.spinOn) StepSpin(deformer, *object);
    if (deformer.moveOn) StepDrift(deformer, *object);
}
}

void UpdateDeformers(Engine& engine) {
    for (int slot = 0; slot < engine.deforms.count; ++slot)
        if (Deformer* deformer = engine.deforms.At(slot)) StepDeformer(engine, *deformer);
}

namespace {
void SetRates(float* rates, int count, bool& on, const float* args) {
    std::copy(args + 1, args + 1 + count, rates);
    on = true;
}

using DeformerRun = void (*)(Deformer& deformer, const float* args);

// Matched in this order, the first keyword found in the name wins. "object" is a keyword of
// the language, so scripts write "setobject" or "objects"; its interval is 0 (a step every
// frame) when the script gives none. args[0] is the slot.
const CommandRow<DeformerRun> kDeformerRows[] = {
    {"active", [](Deformer& d, const float* a) { d.active = TruncToInt(a[1]) != 0; }},
    {"object", [](Deformer& d, const float* a) {
         d.object = Int16(a, 1);
         d.interval = Int16(a, 2);
     }},
    {"speed", [](Deformer& d, const float* a) { d.interval = Int16(a, 1); }},
    {"spin", [](Deformer& d, const float* a) { SetRates(d.spinRate, 3, d.spinOn, a); }},
    {"position", [](Deformer& d, const float* a) { SetRates(d.moveRate, 3, d.moveOn, a); }},
    {"blend", [](Deformer& d, const float* a) { SetRates(d.blendRate, 4, d.blendOn, a); }},
    {"scale", [](Deformer& d, const float* a) {
         SetRates(d.scale, 3, d.scaleOn, a);
         d.scaleStep = a[4];
     }},
};
}

int DeformerCommand(Deformer& deformer, const char* name, const float* args) {
    const auto* row = FirstKeyword(kDeformerRows, name);
    if (!row) return 1;
    row->run(deformer, args);
    return 0;
}

KeywordList DeformerKeywords() { return KeywordsOf(kDeformerRows); }
