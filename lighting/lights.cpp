/*
 * Keeps the records of the fixed-function lights and passes their changes on to GL. Commands find
 * their row by keyword and change one light; colours and positions are stored as well as sent, so
 * they also hold without a context. PlaceLights sends the positions again in each scene pass, and
 * moves or switches invalidate the engine's view.
 */
#include "lighting/lights.h"

#include <GL/gl.h>

#include <memory>

#include "commands/command_names.h"
#include "commands/command_table.h"
#include "core/engine.h"
#include "platform/numeric.h"
#include "scene/scene_object.h"

namespace {
bool HasContext(const Light& light) { return light.engine && light.engine->HasContext(); }

// `field` is the light's own array for this colour. Three floats are read from `rgb`, and alpha is
// set to 1.
void SendColour(Light& light, float field[4], GLenum parameter, const float* rgb) {
    field[0] = rgb[0];
    field[1] = rgb[1];
    field[2] = rgb[2];
    field[3] = 1.0f;
    if (HasContext(light)) glLightfv(GLenum(light.glLight), parameter, field);
}

// The record has no field for these values: GL alone holds them, and without a context they are
// dropped.
void SendScalar(const Light& light, GLenum parameter, float value) {
    if (HasContext(light)) glLightf(GLenum(light.glLight), parameter, value);
}
}

int CreateLight(Engine& engine, int object) {
    const int slot = engine.lights.FreeSlot();
    if (slot < 0) return -1;
    auto light = std::make_unique<Light>();
    light->engine = &engine;
    light->slot = slot;
    light->glLight = GL_LIGHT0 + slot;
    light->object = object;
    if (engine.HasContext()) {
        const GLenum id = GLenum(light->glLight);
        glLightfv(id, GL_AMBIENT, light->ambient);
        glLightfv(id, GL_DIFFUSE, light->diffuse);
        glLightfv(id, GL_SPECULAR, light->specular);
        glLightfv(id, GL_POSITION, light->glPosition);
        // This belongs to the light model, not to one light: it makes GL work out highlights from
        // the real direction to the viewer for all lights.
        glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1.0f);
    }
    engine.lights.Put(slot, std::move(light));
    return slot;
}

void Light::SetPosition(float x, float y, float z) {
    // A free light given (1, 2, 3) is stored as (1, 2, -3). Passing a stored position back in
    // would flip z again.
    if (object == -1) z = -z;
    // Compared after the sign change and before the fields are overwritten; otherwise a free light
    // would seem to move on every call.
    const bool moved = x != position[0] || y != position[1] || z != position[2];
    position[0] = glPosition[0] = x;
    position[1] = glPosition[1] = y;
    position[2] = glPosition[2] = z;
    glPosition[3] = 1.0f;
    // Sent even when nothing moved, because GL transforms the position by the modelview current at
    // this moment.
    if (HasContext(*this)) glLightfv(GLenum(glLight), GL_POSITION, glPosition);
    if (moved && engine) engine->InvalidateView();
}

void Light::SetActive(bool on) {
    active = on;
    if (HasContext(*this)) {
        if (on) glEnable(GLenum(glLight));
        else glDisable(GLenum(glLight));
    }
    if (engine) engine->InvalidateView();
}

void Light::Release(Engine& owner) {
    if (owner.HasContext()) glDisable(GLenum(glLight));
}

// Runs at the start of each scene pass, under the camera's modelview, before any object is
// drawn: GL stores a light position in eye space, so a free light is re-sent every frame to
// stay put in the scene, and an attached light follows its object only while that object is
// drawn.
void PlaceLights(Engine& engine) {
    for (int slot = 0; slot < engine.lights.count; ++slot) {
        Light* light = engine.lights.At(slot);
        if (!light) continue;
        if (light->object == -1) {
            // Sends the stored position directly, since SetPosition would negate z every frame.
            if (engine.HasContext()) glLightfv(GLenum(light->glLight), GL_POSITION, light->glPosition);
            continue;
        }
        const SceneObject* object = engine.ObjectAt(light->object);
        // A skipped light keeps the eye-space position GL last received.
        if (!object || !object->active || !object->visible) continue;
        light->SetPosition(object->position[0], object->position[1], object->position[2]);
    }
}

namespace {
using LightRun = void (*)(Light& light, const float* args);

// Matched in this order, the first keyword found in the name wins. args[0] is the slot.
const CommandRow<LightRun> kLightRows[] = {
    {"active", [](Light& l, const float* a) { l.SetActive(a[1] != 0.0f); }},
    {"diffuse", [](Light& l, const float* a) { SendColour(l, l.diffuse, GL_DIFFUSE, a + 1); }},
    {"ambient", [](Light& l, const float* a) { SendColour(l, l.ambient, GL_AMBIENT, a + 1); }},
    {"specular", [](Light& l, const float* a) { SendColour(l, l.specular, GL_SPECULAR, a + 1); }},
    {"position", [](Light& l, const float* a) { l.SetPosition(a[1], a[2], a[3]); }},
    {"object", [](Light& l, const float* a) { l.object = TruncToInt(a[1]); }},
    {"exponent", [](Light& l, const float* a) { SendScalar(l, GL_SPOT_EXPONENT, a[1]); }},
    {"cutoff", [](Light& l, const float* a) { SendScalar(l, GL_SPOT_CUTOFF, a[1]); }},
    {"attenuation", [](Light& l, const float* a) { SendScalar(l, GL_CONSTANT_ATTENUATION, a[1]); }},
    // Taken as given, under whatever modelview is current when the command runs.
    {"direction", [](Light& l, const float* a) {
         if (HasContext(l)) glLightfv(GLenum(l.glLight), GL_SPOT_DIRECTION, a + 1);
     }},
};
}

int LightCommand(Light& light, const char* name, const float* args) {
    // An unknown name leaves the light untouched.
    const auto* row = FirstKeyword(kLightRows, name);
    if (!row) return 1;
    row->run(light, args);
    return 0;
}

KeywordList LightKeywords() { return KeywordsOf(kLightRows); }
