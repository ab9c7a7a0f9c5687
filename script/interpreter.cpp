#include "script/interpreter.h"

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/random.h"
#include "platform/ticks.h"
#include "script/compiled_script.h"
#include "script/entity_class.h"
#include "script/script_math.h"
#include "script/script_trace.h"
#include "script/syntax_tree.h"

namespace {
// Entity class per statement kind, for kinds kObjectCmd..kStatus; -1 elsewhere.
constexpr int kFirstCommandKind = kObjectCmd;
constexpr int kCommandClasses[] = {
    // in statement-kind order, kObjectCmd to kStatus
    kClassObject,   kClassDeform, kClassScene,  kClassSkybox, kClassFlare,  kClassLight,
    kClassWater,    kClassBloom,  kClassBlur,   kClassShadow, kClassCsg,    kClassGlow,
    kClassFluid,    kClassFramer, kClassLoad,   kClassDelete, kClassNew,    kClassTexgfx,
    kClassParticle, kClassRadiosity, kClassStatus,
};
static_assert(sizeof kCommandClasses / sizeof kCommandClasses[0] == kStatus - kObjectCmd + 1,
              "one class per statement kind");

// "random(lo, hi)" is lo + r % (hi - lo + 1) with the C remainder, so it includes hi, and with hi
// below lo the remainder by a negative modulus still lies in 0..|modulus|-1 (random(10, 3) gives
// 10..15). Computed in 64 bits; a modulus of 0 (hi = lo - 1) gives lo instead of a trap.
float RandomBetween(float low, float high) {
    const std::int64_t lo = TruncToInt(low), hi = TruncToInt(high);
    const std::int64_t r = NextRandom();
    const std::int64_t modulus = hi - lo + 1;
    if (modulus == 0) return static_cast<float>(lo);
    return static_cast<float>(lo + r % modulus);
}

// Negative and NaN durations do not sleep: a deadline already past must not hang the script.
// In a fixed-step run the sleep lasts until engine time has moved on as far.
void SleepScript(float milliseconds) {
    if (!(milliseconds >= 1.0f)) return;
    std::uint32_t left = milliseconds >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<std::uint32_t>(milliseconds);
    if (FixedStepSet()) {
        SleepOnEngineTime(left);
        return;
    }
    while (left > 0) {
        std::uint32_t step = left > static_cast<std::uint32_t>(INT_MAX) ? static_cast<std::uint32_t>(INT_MAX) : left;
        ScriptPause(static_cast<int>(step));
        left -= step;
    }
}

// Ends the process at once. Only our own buffers are flushed: exit handlers and library
// destructors would run under the main thread's feet.
// In a fixed-step run the frame the script is in is finished first, so the frames a run shows
// do not depend on how far the main thread got meanwhile.
[[noreturn]] void ExitScript() {
    if (FixedStepSet()) WaitForNextFrame();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
}

CommandSlot EmptyCommand(const SyntaxNode* node) {
    CommandSlot slot;
    std::memset(&slot, 0, sizeof slot);
    slot.classCode = static_cast<std::uint8_t>(ClassCodeOfKind(node->kind));
    if (node->symbol) std::strncpy(slot.name, node->symbol->name.c_str(), kCommandNameMax);
    return slot;
}
}

int ClassCodeOfKind(int kind) {
    if (kind < kFirstCommandKind || kind > kStatus) return -1;
    return kCommandClasses[kind - kFirstCommandKind];
}

void Interpreter::Run(ScriptProgram& script) {
    program = &script;
    CompiledScript compiled;
    compiled.Compile(script);
    compiled.Run(*this);
    program = nullptr;
}

void Interpreter::Walk(ScriptProgram& script) {
    program = &script;
    Evaluate(script.root);
    program = nullptr;
}

float Interpreter::Load(SyntaxNode* lvalue) {
    Symbol* symbol = lvalue->symbol;
    if (!symbol->hasStorage) return symbol->value;
    // An array name without an index stands for its first element.
    std::int32_t index = lvalue->c1 ? TruncToInt(Evaluate(lvalue->c1)) : 0;
    if (index < 0 || index >= symbol->elementCount) return 0.0f;
    return symbol->elements[static_cast<std::size_t>(index)];
}

void Interpreter::Store(SyntaxNode* lvalue, float value) {
    Symbol* symbol = lvalue->symbol;
    if (!symbol->hasStorage) {
        symbol->value = value;
        return;
    }
    std::int32_t index = lvalue->c1 ? TruncToInt(Evaluate(lvalue->c1)) : 0;
    if (index < 0 || index >= symbol->elementCount) return;
    symbol->elements[static_cast<std::size_t>(index)] = value;
}

// Scene statements go out without waiting: the script runs ahead of the renderer.
float Interpreter::PostSceneStatement(SyntaxNode* node) {
    CommandSlot slot = EmptyCommand(node);
    SyntaxNode* children[5] = {node->c1, node->c2, node->c3, node->c4, node->c5};
    for (int i = 0; i < 5; ++i)
        if (children[i]) slot.args[i] = Evaluate(children[i]);
    SetPostingLine(node->line);
    post(slot, false);
    if (TraceEnabled()) TracePost(node, slot, false, 0);
    return 0.0f;
}

// Lifecycle statements wait for the main thread's answer, which becomes their value.
float Interpreter::PostLifecycleStatement(SyntaxNode* node) {
    CommandSlot slot = EmptyCommand(node);
    slot.args[0] = node->c1 ? Evaluate(node->c1) : -1.0f;
    if (node->kind == kNew && node->c2) slot.args[1] = Evaluate(node->c2);
    loopPassesLeft = kLoopPassesPerFrame;
    SetPostingLine(node->line);
    const int result = post(slot, true);
    if (TraceEnabled()) TracePost(node, slot, true, result);
    return static_cast<float>(result);
}

float Interpreter::Evaluate(SyntaxNode* node) {
    float v = 0.0f;
    switch (node->kind) {
    case kSequence: {
        // Iterative, so a long statement list costs no stack.
        const std::vector<SyntaxNode*>& run = program->runs[static_cast<std::size_t>(node->run)];
        for (std::int32_t i = 0; i < node->runLength; ++i) Evaluate(run[static_cast<std::size_t>(i)]);
        return node->value;
    }
    case kEmpty:
    case kErrorStmt:
    case kPrint:        // prints nothing and evaluates nothing
    case kNumber:
        return node->value;
    case kExprStmt:
        Evaluate(node->c1);
        return node->value;
    case kWhile:
        // Loop tests are float tests: 0.5 and NaN are true.
        while (Evaluate(node->c1) != 0.0f) {
            Evaluate(node->c2);
            CountLoopPass();
        }
        return node->value;
    case kFor:
        Evaluate(node->c1);
        while (Evaluate(node->c2) != 0.0f) {
            Evaluate(node->c4);
            Evaluate(node->c3);
            CountLoopPass();
        }
        return node->value;
    case kIf:
        if (Evaluate(node->c1) != 0.0f) Evaluate(node->c2);
        else if (node->c3) Evaluate(node->c3);
        return node->value;
    case kSleep:
        SleepScript(Evaluate(node->c1));
        loopPassesLeft = kLoopPassesPerFrame;
        return node->value;
    case kObjectCmd: case kDeformCmd: case kSceneCmd: case kSkyboxCmd: case kFlareCmd:
    case kLightCmd: case kWaterCmd: case kBloomCmd: case kBlurCmd: case kShadowCmd:
    case kCsgCmd: case kGlowCmd: case kFluidCmd: case kFramerCmd:
    case kTexgfxCmd: case kParticleCmd: case kRadioCmd:
        v = PostSceneStatement(node);
        break;
    case kLoad: case kDelete: case kNew: case kStatus:
        v = PostLifecycleStatement(node);
        break;
    case kSin: v = static_cast<float>(std::sin(static_cast<double>(Evaluate(node->c1)))); break;
    case kCos: v = static_cast<float>(std::cos(static_cast<double>(Evaluate(node->c1)))); break;
    case kTan: v = static_cast<float>(std::tan(static_cast<double>(Evaluate(node->c1)))); break;
    case kAsin: v = static_cast<float>(std::asin(static_cast<double>(Evaluate(node->c1)))); break;
    case kAcos: v = static_cast<float>(std::acos(static_cast<double>(Evaluate(node->c1)))); break;
    case kAtan: v = static_cast<float>(std::atan(static_cast<double>(Evaluate(node->c1)))); break;
    case kSqrt: v = static_cast<float>(std::sqrt(static_cast<double>(Evaluate(node->c1)))); break;
    case kRandom:
        if (!node->c1) {
            v = static_cast<float>(NextRandom() / 32767.0);
        } else {
            float low = Evaluate(node->c1);
            v = RandomBetween(low, Evaluate(node->c2));
        }
        break;
    case kEq: { float a = Evaluate(node->c1); v = a == Evaluate(node->c2) ? 1.0f : 0.0f; break; }
    case kNe: { float a = Evaluate(node->c1); v = a != Evaluate(node->c2) ? 1.0f : 0.0f; break; }
    case kGt: { float a = Evaluate(node->c1); v = a > Evaluate(node->c2) ? 1.0f : 0.0f; break; }
    case kLt: { float a = Evaluate(node->c1); v = a < Evaluate(node->c2) ? 1.0f : 0.0f; break; }
    case kGe: { float a = Evaluate(node->c1); v = a >= Evaluate(node->c2) ? 1.0f : 0.0f; break; }
    case kLe: { float a = Evaluate(node->c1); v = a <= Evaluate(node->c2) ? 1.0f : 0.0f; break; }
    case kAssign:
        v = Evaluate(node->c2);
        Store(node->c1, v);
        break;
    case kAdd: { float a = Evaluate(node->c1); v = a + Evaluate(node->c2); break; }
    case kSub: { float a = Evaluate(node->c1); v = a - Evaluate(node->c2); break; }
    case kMul: { float a = Evaluate(node->c1); v = a * Evaluate(node->c2); break; }
    case kDiv: { float a = Evaluate(node->c1); v = a / Evaluate(node->c2); break; }
    case kMod: { float a = Evaluate(node->c1); v = ScriptRemainder(a, Evaluate(node->c2)); break; }
    case kVarRead:
    case kLValue:
        v = Load(node);
        break;
    case kNegate: v = -Evaluate(node->c1); break;
    case kTime: v = static_cast<float>(TickCount()); break;
    case kIncrement:
        // Prefix and postfix alike yield the new value.
        v = Evaluate(node->c1) + 1.0f;
        Store(node->c1, v);
        break;
    case kDecrement:
        v = Evaluate(node->c1) - 1.0f;
        Store(node->c1, v);
        break;
    case kAddTo: { float a = Evaluate(node->c1); v = a + Evaluate(node->c2); Store(node->c1, v); break; }
    case kSubFrom: { float a = Evaluate(node->c1); v = a - Evaluate(node->c2); Store(node->c1, v); break; }
    case kMulBy: { float a = Evaluate(node->c1); v = a * Evaluate(node->c2); Store(node->c1, v); break; }
    case kDivBy: { float a = Evaluate(node->c1); v = a / Evaluate(node->c2); Store(node->c1, v); break; }
    case kModBy: { float a = Evaluate(node->c1); v = ScriptRemainder(a, Evaluate(node->c2)); Store(node->c1, v); break; }
    case kInt: v = static_cast<float>(TruncToInt(Evaluate(node->c1))); break;
    // Both sides always run, for their side effects.
    case kAnd: { bool a = ScriptTruth(Evaluate(node->c1)); bool b = ScriptTruth(Evaluate(node->c2)); v = a && b ? 1.0f : 0.0f; break; }
    case kOr: { bool a = ScriptTruth(Evaluate(node->c1)); bool b = ScriptTruth(Evaluate(node->c2)); v = a || b ? 1.0f : 0.0f; break; }
    case kNot: v = ScriptTruth(Evaluate(node->c1)) ? 0.0f : 1.0f; break;
    case kArgList:
        Evaluate(node->c1);
        Evaluate(node->c2);
        return node->value;
    case kCall:
        // Definitions keep no body: a call only evaluates its arguments, and its value is 0.
        if (node->c1) Evaluate(node->c1);
        break;
    case kExit:
        ExitScript();
    default:
        return node->value;
    }
    node->value = v;
    return v;
}
