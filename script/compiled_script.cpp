#include "script/compiled_script.h"

#include <cmath>

#include "script/interpreter.h"
#include "script/script_math.h"
#include "script/syntax_tree.h"

namespace {
bool IsPlainVariable(const SyntaxNode* node) {
    return (node->kind == kVarRead || node->kind == kLValue) && !node->symbol->hasStorage;
}

// Where an operand comes from: another operation, a plain variable, a constant, or the
// remainder of a plain variable by a constant ("i % 7 == 0" is the common test in loops),
// worked out in place.
enum OperandForm { kFromOp = 0, kFromVar = 1, kFromConst = 2, kFromRemainder = 3 };

struct OpA { static float Get(const Op& op, Interpreter& in) { return op.a->run(*op.a, in); } };
struct VarA { static float Get(const Op& op, Interpreter&) { return *op.varA; } };
struct ConstA { static float Get(const Op& op, Interpreter&) { return op.constA; } };
struct OpB { static float Get(const Op& op, Interpreter& in) { return op.b->run(*op.b, in); } };
struct VarB { static float Get(const Op& op, Interpreter&) { return *op.varB; } };
struct ConstB { static float Get(const Op& op, Interpreter&) { return op.constB; } };
struct RemA { static float Get(const Op& op, Interpreter&) { return ScriptRemainderBy(*op.a->varA, op.a->divisor); } };
struct RemB { static float Get(const Op& op, Interpreter&) { return ScriptRemainderBy(*op.b->varA, op.b->divisor); } };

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
// The same when both sides are comparisons or logic results (exactly 0 or 1): no truncation.
struct AndBoolF { static float Apply(float a, float b) { return a != 0.0f && b != 0.0f ? 1.0f : 0.0f; } };
struct OrBoolF { static float Apply(float a, float b) { return a != 0.0f || b != 0.0f ? 1.0f : 0.0f; } };

struct NegF { static float Apply(float a) { return -a; } };
struct NotF { static float Apply(float a) { return ScriptTruth(a) ? 0.0f : 1.0f; } };
struct NotBoolF { static float Apply(float a) { return a != 0.0f ? 0.0f : 1.0f; } };
struct IntF { static float Apply(float a) { return static_cast<float>(TruncToInt(a)); } };
// Trigonometry and roots in double precision, rounded to float.
struct SinF { static float Apply(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); } };
struct CosF { static float Apply(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); } };
struct TanF { static float Apply(float a) { return static_cast<float>(std::tan(static_cast<double>(a))); } };
struct AsinF { static float Apply(float a) { return static_cast<float>(std::asin(static_cast<double>(a))); } };
struct AcosF { static float Apply(float a) { return static_cast<float>(std::acos(static_cast<double>(a))); } };
struct AtanF { static float Apply(float a) { return static_cast<float>(std::atan(static_cast<double>(a))); } };
struct SqrtF { static float Apply(float a) { return static_cast<float>(std::sqrt(static_cast<double>(a))); } };

// "&&" and "||" evaluate both sides. When the right side has no effects (see IsPure), skipping
// it once the left side decides the result cannot be told apart, and saves the work.
struct TruncTruth { static bool Of(float v) { return ScriptTruth(v); } };
struct BoolTruth { static bool Of(float v) { return v != 0.0f; } };

template <class L, class R, class T>
struct AndLazy {
    static float Run(const Op& op, Interpreter& in) {
        if (!T::Of(L::Get(op, in))) return 0.0f;
        return T::Of(R::Get(op, in)) ? 1.0f : 0.0f;
    }
};

template <class L, class R, class T>
struct OrLazy {
    static float Run(const Op& op, Interpreter& in) {
        if (T::Of(L::Get(op, in))) return 1.0f;
        return T::Of(R::Get(op, in)) ? 1.0f : 0.0f;
    }
};

template <template <class, class, class> class G, class T>
OpFunction LazyFor(int left, int right) {
    static const OpFunction table[4][4] = {
        {G<OpA, OpB, T>::Run, G<OpA, VarB, T>::Run, G<OpA, ConstB, T>::Run, G<OpA, RemB, T>::Run},
        {G<VarA, OpB, T>::Run, G<VarA, VarB, T>::Run, G<VarA, ConstB, T>::Run, G<VarA, RemB, T>::Run},
        {G<ConstA, OpB, T>::Run, G<ConstA, VarB, T>::Run, G<ConstA, ConstB, T>::Run, G<ConstA, RemB, T>::Run},
        {G<RemA, OpB, T>::Run, G<RemA, VarB, T>::Run, G<RemA, ConstB, T>::Run, G<RemA, RemB, T>::Run}};
    return table[left][right];
}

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
    static const OpFunction table[4][4] = {
        {Binary<OpA, OpB, F>, Binary<OpA, VarB, F>, Binary<OpA, ConstB, F>, Binary<OpA, RemB, F>},
        {Binary<VarA, OpB, F>, Binary<VarA, VarB, F>, Binary<VarA, ConstB, F>, Binary<VarA, RemB, F>},
        {Binary<ConstA, OpB, F>, Binary<ConstA, VarB, F>, Binary<ConstA, ConstB, F>, Binary<ConstA, RemB, F>},
        {Binary<RemA, OpB, F>, Binary<RemA, VarB, F>, Binary<RemA, ConstB, F>, Binary<RemA, RemB, F>}};
    return table[left][right];
}

template <class F>
OpFunction UnaryFor(int operand) {
    static const OpFunction table[4] = {Unary<OpA, F>, Unary<VarA, F>, Unary<ConstA, F>, Unary<RemA, F>};
    return table[operand];
}

// Array elements: the index (none means element 0) is evaluated on every read and every
// write; outside the array reads give 0 and writes are dropped.
float ReadElement(const Op& element, Interpreter& in) {
    const Symbol* symbol = element.symbol;
    std::int32_t index = element.a ? TruncToInt(element.a->run(*element.a, in)) : 0;
    if (index < 0 || index >= symbol->elementCount) return 0.0f;
    return symbol->elements[static_cast<std::size_t>(index)];
}

void WriteElement(const Op& element, float value, Interpreter& in) {
    Symbol* symbol = element.symbol;
    std::int32_t index = element.a ? TruncToInt(element.a->run(*element.a, in)) : 0;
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
    static const OpFunction table[2][4] = {
        {UpdateVar<OpB, F>, UpdateVar<VarB, F>, UpdateVar<ConstB, F>, UpdateVar<RemB, F>},
        {UpdateElement<OpB, F>, UpdateElement<VarB, F>, UpdateElement<ConstB, F>, UpdateElement<RemB, F>}};
    return table[element ? 1 : 0][right];
}

float RunList(const Op& op, Interpreter& in) {
    for (int i = 0; i < op.count; ++i) op.list[i]->run(*op.list[i], in);
    return 0.0f;
}

// Loop and if tests compare the float with 0.0, so 0.5 and NaN are true.
float RunIf(const Op& op, Interpreter& in) {
    if (op.a->run(*op.a, in) != 0.0f) op.b->run(*op.b, in);
    else if (op.c) op.c->run(*op.c, in);
    return 0.0f;
}

// An if whose test is "x && y" or "x || y" of two comparisons or logic results, with an
// effect-free right side: the test runs in place, the right side only when it still matters.
float RunIfBoth(const Op& op, Interpreter& in) {
    if (op.a->run(*op.a, in) != 0.0f && op.d->run(*op.d, in) != 0.0f) op.b->run(*op.b, in);
    else if (op.c) op.c->run(*op.c, in);
    return 0.0f;
}

float RunIfEither(const Op& op, Interpreter& in) {
    if (op.a->run(*op.a, in) != 0.0f || op.d->run(*op.d, in) != 0.0f) op.b->run(*op.b, in);
    else if (op.c) op.c->run(*op.c, in);
    return 0.0f;
}

float RunWhile(const Op& op, Interpreter& in) {
    while (op.a->run(*op.a, in) != 0.0f) {
        op.b->run(*op.b, in);
        in.CountLoopPass();
    }
    return 0.0f;
}

// a init, b condition, c step, d body.
float RunFor(const Op& op, Interpreter& in) {
    op.a->run(*op.a, in);
    while (op.b->run(*op.b, in) != 0.0f) {
        op.d->run(*op.d, in);
        op.c->run(*op.c, in);
        in.CountLoopPass();
    }
    return 0.0f;
}

// Loops and ifs whose test compares a variable with a variable or a constant: the test runs
// in place (operands in varA, varB / constB), which is the usual shape of a loop.
template <class R, class F>
struct InPlaceTest {
    static bool Holds(const Op& op, Interpreter& in) { return F::Apply(*op.varA, R::Get(op, in)) != 0.0f; }
};

template <class T>
float RunIfTested(const Op& op, Interpreter& in) {
    if (T::Holds(op, in)) op.b->run(*op.b, in);
    else if (op.c) op.c->run(*op.c, in);
    return 0.0f;
}

template <class T>
float RunWhileTested(const Op& op, Interpreter& in) {
    while (T::Holds(op, in)) {
        op.b->run(*op.b, in);
        in.CountLoopPass();
    }
    return 0.0f;
}

template <class T>
float RunForTested(const Op& op, Interpreter& in) {
    op.a->run(*op.a, in);
    while (T::Holds(op, in)) {
        op.d->run(*op.d, in);
        op.c->run(*op.c, in);
        in.CountLoopPass();
    }
    return 0.0f;
}

// The same with the step "v++" on the tested variable done in place.
template <class T>
float RunForCounted(const Op& op, Interpreter& in) {
    op.a->run(*op.a, in);
    while (T::Holds(op, in)) {
        op.d->run(*op.d, in);
        *op.varA = *op.varA + 1.0f;
        in.CountLoopPass();
    }
    return 0.0f;
}

struct TestedRunners {
    OpFunction runIf;
    OpFunction runWhile;
    OpFunction runFor;
    OpFunction runCountedFor;
};

template <class R, class F>
constexpr TestedRunners RunnersFor() {
    using T = InPlaceTest<R, F>;
    return {RunIfTested<T>, RunWhileTested<T>, RunForTested<T>, RunForCounted<T>};
}

// Runners per comparison kind (kEq..kLe) and right operand (variable, constant).
const TestedRunners kTestedRunners[6][2] = {
    {RunnersFor<VarB, EqF>(), RunnersFor<ConstB, EqF>()}, {RunnersFor<VarB, NeF>(), RunnersFor<ConstB, NeF>()},
    {RunnersFor<VarB, GtF>(), RunnersFor<ConstB, GtF>()}, {RunnersFor<VarB, LtF>(), RunnersFor<ConstB, LtF>()},
    {RunnersFor<VarB, GeF>(), RunnersFor<ConstB, GeF>()}, {RunnersFor<VarB, LeF>(), RunnersFor<ConstB, LeF>()}};

// The runners for a test of the shape "variable compared with variable or constant", with
// the operands stored in `op`; null for any other test.
const TestedRunners* InPlaceTestFor(Op& op, const SyntaxNode* test) {
    if (test->kind < kEq || test->kind > kLe) return nullptr;
    if (!IsPlainVariable(test->c1)) return nullptr;
    const SyntaxNode* right = test->c2;
    int form = 0;
    if (IsPlainVariable(right)) op.varB = &right->symbol->value;
    else if (right->kind == kNumber) op.constB = right->value, form = 1;
    else return nullptr;
    op.varA = &test->c1->symbol->value;
    return &kTestedRunners[test->kind - kEq][form];
}

// True when evaluating `node` changes nothing: no stores, no posts, no generator, no clock.
// Recurses only into the right-hand sides of "&&" and "||", which the parse stack bounds.
bool IsPure(const SyntaxNode* node) {
    if (!node) return true;
    switch (node->kind) {
    case kNumber: case kVarRead:
    case kAdd: case kSub: case kMul: case kDiv: case kMod:
    case kEq: case kNe: case kGt: case kLt: case kGe: case kLe:
    case kAnd: case kOr: case kNot: case kNegate: case kInt:
    case kSin: case kCos: case kTan: case kAsin: case kAcos: case kAtan: case kSqrt:
        return IsPure(node->c1) && IsPure(node->c2);
    default:
        return false;
    }
}

// Kinds whose value is always exactly 0 or 1.
bool IsTruthValue(const SyntaxNode* node) {
    return (node->kind >= kEq && node->kind <= kLe) || node->kind == kAnd || node->kind == kOr || node->kind == kNot;
}

}

void CompiledScript::Compile(ScriptProgram& program) {
    ops.clear();
    lists.clear();
    root = CompileNode(program, program.root);
}

namespace {
// Builds the operation of one node: the helpers every kind shares, then one small builder per
// kind of node. Children compile through the script, so each nesting level recurses once.
struct OpBuilder {
    CompiledScript& script;
    ScriptProgram& program;
    SyntaxNode* node;
    Op& op;

    const Op* Child(SyntaxNode* child) { return script.CompileNode(program, child); }

    // Operand `slot` (0: a, 1: b) read in place when it is a constant or a plain variable.
    int Operand(int slot, SyntaxNode* child) {
        if (child->kind == kNumber) {
            (slot == 0 ? op.constA : op.constB) = child->value;
            return kFromConst;
        }
        if (IsPlainVariable(child)) {
            (slot == 0 ? op.varA : op.varB) = &child->symbol->value;
            return kFromVar;
        }
        (slot == 0 ? op.a : op.b) = Child(child);
        const bool remainder = child->kind == kMod && IsPlainVariable(child->c1) && child->c2->kind == kNumber;
        return remainder ? kFromRemainder : kFromOp;
    }
    void Binary(OpFunction (*select)(int, int), SyntaxNode* left, SyntaxNode* right) {
        const int leftForm = Operand(0, left);
        const int rightForm = Operand(1, right);
        op.divisor = TruncToInt(op.constB);
        op.run = select(leftForm, rightForm);
    }
    void Binary(OpFunction (*select)(int, int)) { Binary(select, node->c1, node->c2); }
    void Unary(OpFunction (*select)(int)) { op.run = select(Operand(0, node->c1)); }
    // Assignments and updates: the target in varA (plain) or a (element); true for an element.
    bool Target() {
        SyntaxNode* lvalue = node->c1;
        if (IsPlainVariable(lvalue)) {
            op.varA = &lvalue->symbol->value;
            return false;
        }
        op.a = Child(lvalue);
        return true;
    }
    void Update(OpFunction (*select)(bool, int)) {
        const bool element = Target();
        op.run = select(element, Operand(1, node->c2));
    }

    void Sequence() {
        script.lists.emplace_back();
        std::vector<const Op*>& statements = script.lists.back();
        const std::vector<SyntaxNode*>& run = program.runs[static_cast<std::size_t>(node->run)];
        statements.reserve(static_cast<std::size_t>(node->runLength));
        for (std::int32_t i = 0; i < node->runLength; ++i) statements.push_back(Child(run[static_cast<std::size_t>(i)]));
        op.list = statements.data();
        op.count = node->runLength;
        op.run = RunList;
    }

    void If() {
        SyntaxNode* test = node->c1;
        const TestedRunners* tested = InPlaceTestFor(op, test);
        const bool split = !tested && (test->kind == kAnd || test->kind == kOr) && IsTruthValue(test->c1) &&
                           IsTruthValue(test->c2) && IsPure(test->c2);
        if (split) {
            op.a = Child(test->c1);
            op.d = Child(test->c2);
        } else if (!tested) {
            op.a = Child(test);
        }
        op.b = Child(node->c2);
        if (node->c3) op.c = Child(node->c3);
        op.run = tested ? tested->runIf : RunIf;
        if (split) op.run = test->kind == kAnd ? RunIfBoth : RunIfEither;
    }

    void While() {
        const TestedRunners* tested = InPlaceTestFor(op, node->c1);
        if (!tested) op.a = Child(node->c1);
        op.b = Child(node->c2);
        op.run = tested ? tested->runWhile : RunWhile;
    }

    void For() {
        const TestedRunners* tested = InPlaceTestFor(op, node->c2);
        op.a = Child(node->c1);
        if (!tested) op.b = Child(node->c2);
        op.c = Child(node->c3);
        op.d = Child(node->c4);
        op.run = tested ? tested->runFor : RunFor;
        const SyntaxNode* step = node->c3;
        if (tested && step->kind == kIncrement && IsPlainVariable(step->c1) && &step->c1->symbol->value == op.varA)
            op.run = tested->runCountedFor;
    }

    void Variable() {
        if (IsPlainVariable(node)) {
            op.varA = &node->symbol->value;
            op.run = ReadVar;
            return;
        }
        op.symbol = node->symbol;
        if (node->c1) op.a = Child(node->c1);
        op.run = ReadElement;
    }

    void Assign() {
        const bool element = Target();
        const int right = Operand(1, node->c2);
        static const OpFunction assign[2][4] = {
            {AssignVar<OpB>, AssignVar<VarB>, AssignVar<ConstB>, AssignVar<RemB>},
            {AssignElement<OpB>, AssignElement<VarB>, AssignElement<ConstB>, AssignElement<RemB>}};
        op.run = assign[element ? 1 : 0][right];
    }

    void Step() {
        const bool element = Target();
        op.constB = 1.0f;
        op.run = node->kind == kIncrement ? UpdateFor<AddF>(element, kFromConst) : UpdateFor<SubF>(element, kFromConst);
    }

    // "&&" and "||" evaluate both sides, except where skipping the right one cannot be seen.
    void Logic() {
        const bool truthValues = IsTruthValue(node->c1) && IsTruthValue(node->c2);
        const bool lazy = IsPure(node->c2);
        using Select = OpFunction (*)(int, int);
        Select select = nullptr;
        if (node->kind == kAnd) {
            if (lazy) select = truthValues ? LazyFor<AndLazy, BoolTruth> : LazyFor<AndLazy, TruncTruth>;
            else select = truthValues ? BinaryFor<AndBoolF> : BinaryFor<AndF>;
        } else {
            if (lazy) select = truthValues ? LazyFor<OrLazy, BoolTruth> : LazyFor<OrLazy, TruncTruth>;
            else select = truthValues ? BinaryFor<OrBoolF> : BinaryFor<OrF>;
        }
        Binary(select);
    }

    // "!(a == b)" is "a != b" and the other way round, NaN included.
    void Not() {
        SyntaxNode* test = node->c1;
        if (test->kind == kEq || test->kind == kNe)
            Binary(test->kind == kEq ? BinaryFor<NeF> : BinaryFor<EqF>, test->c1, test->c2);
        else
            Unary(IsTruthValue(test) ? UnaryFor<NotBoolF> : UnaryFor<NotF>);
    }

    // Kinds that become one arithmetic, comparison or built-in operation; false for the others.
    bool Arithmetic() {
        switch (node->kind) {
        case kAddTo: Update(UpdateFor<AddF>); return true;
        case kSubFrom: Update(UpdateFor<SubF>); return true;
        case kMulBy: Update(UpdateFor<MulF>); return true;
        case kDivBy: Update(UpdateFor<DivF>); return true;
        case kModBy: Update(UpdateFor<ModF>); return true;
        case kAdd: Binary(BinaryFor<AddF>); return true;
        case kSub: Binary(BinaryFor<SubF>); return true;
        case kMul: Binary(BinaryFor<MulF>); return true;
        case kDiv: Binary(BinaryFor<DivF>); return true;
        case kMod: Binary(BinaryFor<ModF>); return true;
        case kEq: Binary(BinaryFor<EqF>); return true;
        case kNe: Binary(BinaryFor<NeF>); return true;
        case kGt: Binary(BinaryFor<GtF>); return true;
        case kLt: Binary(BinaryFor<LtF>); return true;
        case kGe: Binary(BinaryFor<GeF>); return true;
        case kLe: Binary(BinaryFor<LeF>); return true;
        case kNegate: Unary(UnaryFor<NegF>); return true;
        case kInt: Unary(UnaryFor<IntF>); return true;
        case kSin: Unary(UnaryFor<SinF>); return true;
        case kCos: Unary(UnaryFor<CosF>); return true;
        case kTan: Unary(UnaryFor<TanF>); return true;
        case kAsin: Unary(UnaryFor<AsinF>); return true;
        case kAcos: Unary(UnaryFor<AcosF>); return true;
        case kAtan: Unary(UnaryFor<AtanF>); return true;
        case kSqrt: Unary(UnaryFor<SqrtF>); return true;
        default: return false;
        }
    }
};
}

const Op* CompiledScript::CompileNode(ScriptProgram& program, SyntaxNode* node) {
    // A one-statement list is that statement, and a statement's value is never used: both
    // compile to their only child.
    if (node->kind == kSequence && node->runLength == 1)
        return CompileNode(program, program.runs[static_cast<std::size_t>(node->run)][0]);
    if (node->kind == kExprStmt) return CompileNode(program, node->c1);

    ops.emplace_back();
    Op& op = ops.back();
    op.node = node;
    OpBuilder build{*this, program, node, op};
    switch (node->kind) {
    case kSequence: build.Sequence(); break;
    case kEmpty: case kErrorStmt: case kPrint: op.run = Nothing; break;
    case kIf: build.If(); break;
    case kWhile: build.While(); break;
    case kFor: build.For(); break;
    case kNumber:
        op.constA = node->value;
        op.run = Constant;
        break;
    case kVarRead: case kLValue: build.Variable(); break;
    case kAssign: build.Assign(); break;
    case kIncrement: case kDecrement: build.Step(); break;
    case kAnd: case kOr: build.Logic(); break;
    case kNot: build.Not(); break;
    default:
        // Scene and lifecycle statements, sleep, random, time, calls, exit stay with the walker.
        if (!build.Arithmetic()) op.run = Walk;
        break;
    }
    return &op;
}
