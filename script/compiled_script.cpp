#include "script/compiled_script.h"

#include <cmath>

#include "script/interpreter.h"
#include "script/script_math.h"
#include "script/syntax_tree.h"

namespace {
// Where an operand comes from: another operation, a plain variable, or a constant.
enum OperandForm { kFromOp = 0, kFromVar = 1, kFromConst = 2 };

struct OpA { static float Get(const Op& op, Interpreter& in) { return op.a->run(*op.a, in); } };
struct VarA { static float Get(const Op& op, Interpreter&) { return *op.varA; } };
struct ConstA { static float Get(const Op& op, Interpreter&) { return op.constA; } };
struct OpB { static float Get(const Op& op, Interpreter& in) { return op.b->run(*op.b, in); } };
struct VarB { static float Get(const Op& op, Interpreter&) { return *op.varB; } };
struct ConstB { static float Get(const Op& op, Interpreter&) { return op.constB; } };

struct AddF { static float Apply(float a, float b) { return a + b; } };
struct SubF { static float Apply(float a, float b) { return a - b; } };
struct MulF { static float Apply(float a, float b) { return a * b; } };
struct DivF { static float Apply(float a, float b) { return a / b; } };
struct ModF { static float Apply(float a, float b) { return ScriptRemainder(a, b); } };
struct EqF { static float Apply(float a, float b) { return a == b ? 1.0f : 0.0f; } };
struct NeF { static float Apply(float a, float b) { return a != b ? 1.0f : 0.0f; } };
struct GtF { static float Apply(float a, float b) { return a > b ? 1.0f : 0.0f; } };
struct LtF { static float Apply(float a, float b) { return a < b ? 1.0f : 0.0f; } };
struct GeF { static float Apply(float a, float b) { return a >= b ? 1.0f : 0.0f; } };
struct LeF { static float Apply(float a, float b) { return a <= b ? 1.0f : 0.0f; } };
struct AndF { static float Apply(float a, float b) { return ScriptTruth(a) && ScriptTruth(b) ? 1.0f : 0.0f; } };
struct OrF { static float Apply(float a, float b) { return ScriptTruth(a) || ScriptTruth(b) ? 1.0f : 0.0f; } };

struct NegF { static float Apply(float a) { return -a; } };
struct NotF { static float Apply(float a) { return ScriptTruth(a) ? 0.0f : 1.0f; } };
struct IntF { static float Apply(float a) { return static_cast<float>(ScriptTrunc(a)); } };
// Trigonometry and roots in double precision, rounded to float.
struct SinF { static float Apply(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); } };
struct CosF { static float Apply(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); } };
struct TanF { static float Apply(float a) { return static_cast<float>(std::tan(static_cast<double>(a))); } };
struct AsinF { static float Apply(float a) { return static_cast<float>(std::asin(static_cast<double>(a))); } };
struct AcosF { static float Apply(float a) { return static_cast<float>(std::acos(static_cast<double>(a))); } };
struct AtanF { static float Apply(float a) { return static_cast<float>(std::atan(static_cast<double>(a))); } };
struct SqrtF { static float Apply(float a) { return static_cast<float>(std::sqrt(static_cast<double>(a))); } };

// Left operand first, then the right one, as the walker does.
template <class L, class R, class F>
float Binary(const Op& op, Interpreter& in) {
    float left = L::Get(op, in);
    float right = R::Get(op, in);
    return F::Apply(left, right);
}

template <class L, class F>
float Unary(const Op& op, Interpreter& in) {
    return F::Apply(L::Get(op, in));
}

template <class F>
OpFunction BinaryFor(int left, int right) {
    static const OpFunction table[3][3] = {
        {Binary<OpA, OpB, F>, Binary<OpA, VarB, F>, Binary<OpA, ConstB, F>},
        {Binary<VarA, OpB, F>, Binary<VarA, VarB, F>, Binary<VarA, ConstB, F>},
        {Binary<ConstA, OpB, F>, Binary<ConstA, VarB, F>, Binary<ConstA, ConstB, F>}};
    return table[left][right];
}

template <class F>
OpFunction UnaryFor(int operand) {
    static const OpFunction table[3] = {Unary<OpA, F>, Unary<VarA, F>, Unary<ConstA, F>};
    return table[operand];
}

// Array elements: the index (none means element 0) is evaluated on every read and every
// write; outside the array reads give 0 and writes are dropped.
float ReadElement(const Op& element, Interpreter& in) {
    const Symbol* symbol = element.symbol;
    std::int32_t index = element.a ? ScriptTrunc(element.a->run(*element.a, in)) : 0;
    if (index < 0 || index >= symbol->elementCount) return 0.0f;
    return symbol->elements[static_cast<std::size_t>(index)];
}

void WriteElement(const Op& element, float value, Interpreter& in) {
    Symbol* symbol = element.symbol;
    std::int32_t index = element.a ? ScriptTrunc(element.a->run(*element.a, in)) : 0;
    if (index < 0 || index >= symbol->elementCount) return;
    symbol->elements[static_cast<std::size_t>(index)] = value;
}

float ReadVar(const Op& op, Interpreter&) { return *op.varA; }
float Constant(const Op& op, Interpreter&) { return op.constA; }
float Nothing(const Op&, Interpreter&) { return 0.0f; }
float Walk(const Op& op, Interpreter& in) { return in.Evaluate(op.node); }

template <class R>
float AssignVar(const Op& op, Interpreter& in) {
    float value = R::Get(op, in);
    *op.varA = value;
    return value;
}

template <class R>
float AssignElement(const Op& op, Interpreter& in) {
    float value = R::Get(op, in);
    WriteElement(*op.a, value, in);
    return value;
}

// "x op= y" and "++": the target is read before the right side runs.
template <class R, class F>
float UpdateVar(const Op& op, Interpreter& in) {
    float left = *op.varA;
    float value = F::Apply(left, R::Get(op, in));
    *op.varA = value;
    return value;
}

template <class R, class F>
float UpdateElement(const Op& op, Interpreter& in) {
    float left = ReadElement(*op.a, in);
    float value = F::Apply(left, R::Get(op, in));
    WriteElement(*op.a, value, in);
    return value;
}

template <class F>
OpFunction UpdateFor(bool element, int right) {
    static const OpFunction table[2][3] = {
        {UpdateVar<OpB, F>, UpdateVar<VarB, F>, UpdateVar<ConstB, F>},
        {UpdateElement<OpB, F>, UpdateElement<VarB, F>, UpdateElement<ConstB, F>}};
    return table[element ? 1 : 0][right];
}

float RunList(const Op& op, Interpreter& in) {
    for (int i = 0; i < op.count; ++i) op.list[i]->run(*op.list[i], in);
    return 0.0f;
}

float RunStatement(const Op& op, Interpreter& in) {
    op.a->run(*op.a, in);
    return 0.0f;
}

// Loop and if tests compare the float with 0.0, so 0.5 and NaN are true.
float RunIf(const Op& op, Interpreter& in) {
    if (op.a->run(*op.a, in) != 0.0f) op.b->run(*op.b, in);
    else if (op.c) op.c->run(*op.c, in);
    return 0.0f;
}

float RunWhile(const Op& op, Interpreter& in) {
    while (op.a->run(*op.a, in) != 0.0f) op.b->run(*op.b, in);
    return 0.0f;
}

// a init, b condition, c step, d body.
float RunFor(const Op& op, Interpreter& in) {
    op.a->run(*op.a, in);
    while (op.b->run(*op.b, in) != 0.0f) {
        op.d->run(*op.d, in);
        op.c->run(*op.c, in);
    }
    return 0.0f;
}

bool IsPlainVariable(const SyntaxNode* node) {
    return (node->kind == kVarRead || node->kind == kLValue) && !node->symbol->hasStorage;
}
}

void CompiledScript::Compile(ScriptProgram& program) {
    ops.clear();
    lists.clear();
    root = CompileNode(program, program.root);
}

const Op* CompiledScript::CompileNode(ScriptProgram& program, SyntaxNode* node) {
    ops.emplace_back();
    Op& op = ops.back();
    op.node = node;

    // Operand `slot` (0: a, 1: b) read in place when it is a constant or a plain variable.
    auto operand = [&](int slot, SyntaxNode* child) -> int {
        if (child->kind == kNumber) {
            (slot == 0 ? op.constA : op.constB) = child->value;
            return kFromConst;
        }
        if (IsPlainVariable(child)) {
            (slot == 0 ? op.varA : op.varB) = &child->symbol->value;
            return kFromVar;
        }
        (slot == 0 ? op.a : op.b) = CompileNode(program, child);
        return kFromOp;
    };
    auto binary = [&](OpFunction (*select)(int, int)) {
        int left = operand(0, node->c1);
        int right = operand(1, node->c2);
        op.run = select(left, right);
    };
    auto unary = [&](OpFunction (*select)(int)) { op.run = select(operand(0, node->c1)); };
    // Assignments and updates: target in varA (plain) or a (element), value in slot b.
    auto target = [&]() -> bool {
        SyntaxNode* lvalue = node->c1;
        if (IsPlainVariable(lvalue)) {
            op.varA = &lvalue->symbol->value;
            return false;
        }
        op.a = CompileNode(program, lvalue);
        return true;
    };
    auto update = [&](OpFunction (*select)(bool, int)) {
        bool element = target();
        op.run = select(element, operand(1, node->c2));
    };

    switch (node->kind) {
    case kSequence: {
        lists.emplace_back();
        std::vector<const Op*>& statements = lists.back();
        const std::vector<SyntaxNode*>& run = program.runs[static_cast<std::size_t>(node->run)];
        statements.reserve(static_cast<std::size_t>(node->runLength));
        for (std::int32_t i = 0; i < node->runLength; ++i)
            statements.push_back(CompileNode(program, run[static_cast<std::size_t>(i)]));
        op.list = statements.data();
        op.count = node->runLength;
        op.run = RunList;
        break;
    }
    case kEmpty: case kErrorStmt: case kPrint:
        op.run = Nothing;
        break;
    case kExprStmt:
        op.a = CompileNode(program, node->c1);
        op.run = RunStatement;
        break;
    case kIf:
        op.a = CompileNode(program, node->c1);
        op.b = CompileNode(program, node->c2);
        if (node->c3) op.c = CompileNode(program, node->c3);
        op.run = RunIf;
        break;
    case kWhile:
        op.a = CompileNode(program, node->c1);
        op.b = CompileNode(program, node->c2);
        op.run = RunWhile;
        break;
    case kFor:
        op.a = CompileNode(program, node->c1);
        op.b = CompileNode(program, node->c2);
        op.c = CompileNode(program, node->c3);
        op.d = CompileNode(program, node->c4);
        op.run = RunFor;
        break;
    case kNumber:
        op.constA = node->value;
        op.run = Constant;
        break;
    case kVarRead: case kLValue:
        if (IsPlainVariable(node)) {
            op.varA = &node->symbol->value;
            op.run = ReadVar;
        } else {
            op.symbol = node->symbol;
            if (node->c1) op.a = CompileNode(program, node->c1);
            op.run = ReadElement;
        }
        break;
    case kAssign: {
        bool element = target();
        int right = operand(1, node->c2);
        static const OpFunction assign[2][3] = {
            {AssignVar<OpB>, AssignVar<VarB>, AssignVar<ConstB>},
            {AssignElement<OpB>, AssignElement<VarB>, AssignElement<ConstB>}};
        op.run = assign[element ? 1 : 0][right];
        break;
    }
    case kIncrement: case kDecrement: {
        bool element = target();
        op.constB = 1.0f;
        op.run = node->kind == kIncrement ? UpdateFor<AddF>(element, kFromConst) : UpdateFor<SubF>(element, kFromConst);
        break;
    }
    case kAddTo: update(UpdateFor<AddF>); break;
    case kSubFrom: update(UpdateFor<SubF>); break;
    case kMulBy: update(UpdateFor<MulF>); break;
    case kDivBy: update(UpdateFor<DivF>); break;
    case kModBy: update(UpdateFor<ModF>); break;
    case kAdd: binary(BinaryFor<AddF>); break;
    case kSub: binary(BinaryFor<SubF>); break;
    case kMul: binary(BinaryFor<MulF>); break;
    case kDiv: binary(BinaryFor<DivF>); break;
    case kMod: binary(BinaryFor<ModF>); break;
    case kEq: binary(BinaryFor<EqF>); break;
    case kNe: binary(BinaryFor<NeF>); break;
    case kGt: binary(BinaryFor<GtF>); break;
    case kLt: binary(BinaryFor<LtF>); break;
    case kGe: binary(BinaryFor<GeF>); break;
    case kLe: binary(BinaryFor<LeF>); break;
    case kAnd: binary(BinaryFor<AndF>); break;
    case kOr: binary(BinaryFor<OrF>); break;
    case kNegate: unary(UnaryFor<NegF>); break;
    case kNot: unary(UnaryFor<NotF>); break;
    case kInt: unary(UnaryFor<IntF>); break;
    case kSin: unary(UnaryFor<SinF>); break;
    case kCos: unary(UnaryFor<CosF>); break;
    case kTan: unary(UnaryFor<TanF>); break;
    case kAsin: unary(UnaryFor<AsinF>); break;
    case kAcos: unary(UnaryFor<AcosF>); break;
    case kAtan: unary(UnaryFor<AtanF>); break;
    case kSqrt: unary(UnaryFor<SqrtF>); break;
    default:
        // Scene and lifecycle statements, sleep, random, time, calls, exit.
        op.run = Walk;
        break;
    }
    return &op;
}
