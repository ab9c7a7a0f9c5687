#include "lighting/csg.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>

#include "commands/command_names.h"
#include "commands/command_table.h"
#include "core/engine.h"
#include "platform/numeric.h"
#include "scene/object_render.h"
#include "scene/scene_object.h"

void InitCsg(Engine&, Csg& csg, const float* args) {
    csg.objectA = std::int16_t(TruncToInt(args[0]));
    csg.objectB = TruncToInt(args[1]);
}

namespace {
using CsgRun = void (*)(Csg& csg, const float* args);

bool OperandExists(const Engine& engine, int slot) {
    return slot >= 0 && slot < engine.objects.count && engine.ObjectAt(slot) != nullptr;
}

// Refused without stencil (shadows switched off) or while either object is missing; a refusal
// changes nothing. On success both objects leave the normal passes.
void Activate(Csg& csg, const float*) {
    Engine* engine = csg.engine;
    if (!engine || !engine->shadowsEnabled) return;
    if (!OperandExists(*engine, csg.objectA) || !OperandExists(*engine, csg.objectB)) return;
    engine->ObjectAt(csg.objectA)->csgOwned = true;
    engine->ObjectAt(csg.objectB)->csgOwned = true;
    csg.active = true;
}

// Switches the pair off: "active" must follow. The objects keep `csgOwned` as they had it.
void Settings(Csg& csg, const float* args) {
    csg.active = false;
    csg.objectA = std::int16_t(TruncToInt(args[1]));
    csg.objectB = TruncToInt(args[2]);
    csg.intersect = args[3] != 0.0f;
}

// Matched in this order, the first keyword found in the name wins. args[0] is the slot.
const CommandRow<CsgRun> kCsgRows[] = {
    {"active", Activate},
    {"settings", Settings},
    {"opmode", [](Csg& c, const float* a) { c.intersect = a[1] != 0.0f; }},
    {"object1", [](Csg& c, const float* a) { c.objectA = TruncToInt(a[1]); }},
    {"object2", [](Csg& c, const float* a) { c.objectB = TruncToInt(a[1]); }},
};
}

int CsgCommand(Csg& csg, const char* name, const float* args) {
    const auto* row = FirstKeyword(kCsgRows, name);
    if (!row) return 1;
    row->run(csg, args);
    return 0;
}

namespace {
// The object fields a pair borrows while it draws, given back afterwards.
struct OperandFields {
    std::int32_t frontFace;
    bool depthWrite;
    bool frustumTest;
};

OperandFields Borrow(const SceneObject& object) { return {object.frontFace, object.depthWrite, object.frustumTest}; }

void GiveBack(SceneObject& object, const OperandFields& fields) {
    object.frontFace = fields.frontFace;
    object.depthWrite = fields.depthWrite;
    object.frustumTest = fields.frustumTest;
}

// Operands are drawn with DrawBareGeometry, a colour-less draw: only which pixels the surface
// covers and its depth count,
// so each face group that the first object pass would draw goes down once, untextured,
// whatever layers it carries. Drawn with its texture layers, a lightmapped or bumped face group
// would count twice and the parity would never be odd. The same visibility, culling and depth
// writes as the first object pass; leaves depth writes on.

// The part of S's surface chosen by `winding` that lies inside O (`test` not-equal: the count
// of O's faces between it and the eye is odd) or outside O (`test` equal).
// Two things make the count sound where counting O's faces in front of S, on a stencil that
// keeps whatever was there, is not:
// - Each pass starts from its own even count (the lowest stencil bit cleared): the faces of O
//   counted against the rest of the scene, where S's surface is not, no longer carry over into
//   the next pass. A block standing on a floor, for instance, has its bottom face in the floor's
//   plane; in the first pass that face loses the depth test against the floor in stripes, and
//   the odd counts it left made the second pass drop the block's lower front.
// - O's faces behind S's surface are counted instead of those in front of it (for a closed O the
//   parity is the same): the faces of O that the near plane cuts away lie in front, so the eye
//   close to the cutter, or inside it, still cuts.
// Only the lowest stencil bit is written; the rest of the stencil is kept.
void CountingPass(Engine& engine, SceneObject& s, SceneObject& o, std::int32_t winding, GLenum test) {
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    s.depthWrite = true;
    s.frontFace = winding;
    DrawBareGeometry(engine, s);   // S's chosen surface fills the depth buffer

    GLint clearValue = 0;
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &clearValue);
    glStencilMask(1);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(clearValue);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0);
    glStencilOp(GL_KEEP, GL_INVERT, GL_KEEP);
    o.frontFace = kNoCulling;
    o.depthWrite = false;
    DrawBareGeometry(engine, o);   // every face of O behind S's surface turns the parity over
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(~0u);

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(test, 0, 1);   // the lowest bit of the count: odd is inside
    glDisable(GL_DEPTH_TEST);
    s.depthWrite = o.depthWrite = true;
    Draw(engine, s, 0);
    glDisable(GL_STENCIL_TEST);
}

// One pair: B's surface inside A (its outer side for an intersection, its inner side for a
// cut), then A's outer surface inside B (intersection) or outside it (cut). Leaves clockwise
// front faces culled, depth test less-or-equal and the stencil test off.
void DrawPair(Engine& engine, const Csg& csg) {
    SceneObject* a = engine.ObjectAt(csg.objectA);
    SceneObject* b = engine.ObjectAt(csg.objectB);
    if (!a || !b) return;
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glCullFace(GL_BACK);
    const OperandFields keptA = Borrow(*a), keptB = Borrow(*b);
    a->frustumTest = b->frustumTest = false;
    b->active = true;
    // Without the frustum test both always count as visible, also when nothing changed this
    // frame: a cutter that was never drawn before would otherwise keep its first "invisible".
    FrustumTest(engine, *a);
    FrustumTest(engine, *b);

    CountingPass(engine, *b, *a, csg.intersect ? kFrontCcw : kFrontCw, GL_NOTEQUAL);
    // A's back surface overwrites the depth buffer; A's front faces then win against it.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    DrawBareGeometry(engine, *a);
    glDepthFunc(GL_LESS);
    CountingPass(engine, *a, *b, kFrontCcw, csg.intersect ? GL_NOTEQUAL : GL_EQUAL);

    GiveBack(*a, keptA);
    GiveBack(*b, keptB);
    b->active = false;   // B stays hidden from every other pass and from picking, for good
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glPolygonMode(GL_FRONT, GL_FILL);
    glCullFace(GL_BACK);
}
}

// CSG pass, after the shadow volumes: expects the opaque objects drawn, the client arrays on
// and the stencil holding what the shadow pass left (it is not cleared here).
void DrawCsgPairs(Engine& engine) {
    if (!engine.shadowsEnabled || !engine.HasContext()) return;
    for (int slot = 0; slot < engine.csgs.count; ++slot) {
        const Csg* csg = engine.csgs.At(slot);
        if (csg && csg->active) DrawPair(engine, *csg);
    }
}

KeywordList CsgKeywords() { return KeywordsOf(kCsgRows); }
