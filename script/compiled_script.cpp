#include "script/compiled_script.h"

#include <cmath>
#include <utility>

#include "script/interpreter.h"
#include "script/script_math.h"
#include "script/syntax_tree.h"

namespace {
bool IsPlainVariable(const SyntaxNode* node) {
    return (node->kind == kVarRead || node->kind == kLValue) && !node->symbol->hasStorage;
}

// An array element whose index is a constant or a plain variable (or absent: element 0): the
// index is read in place, on every read and every write.
bool IsElementInPlace(const SyntaxNode* node) {
    if ((node->kind != kVarRead && node->kind != kLValue) || !node->symbol->hasStorage) return false;
    const SyntaxNode* index = node->c1;
    return !index || index->kind == kNumber || IsPlainVariable(index);
}

// Where an operand comes from: another operation, a plain variable, a constant, the remainder
// of a plain variable by a constant ("i % 7 == 0" is the common test in loops) or an array
// element indexed in place, worked out in place.
enum OperandForm { kFromOp = 0, kFromVar = 1, kFromConst = 2, kFromRemainder = 3, kFromElement = 4 };
constexpr int kOperandForms = 5;

// Outside the array reads give 0 and writes are dropped.
inline float ElementAt(const Op& element, std::int32_t index) {
    if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(element.elementCount)) return 0.0f;
    return element.elements[index];
}

inline void StoreElementAt(const Op& element, std::int32_t index, float value) {
    if (static_cast<std::uint32_t>(index) >= static_cast<std::uint32_t>(element.elementCount)) return;
    element.elements[index] = value;
}

inline float ElementInPlace(const Op& element) { return ElementAt(element, TruncToInt(*element.varA)); }
inline float RemainderInPlace(const Op& mod) { return mod.remainder.Of(*mod.varA); }

struct OpA { static float Get(const Op& op, Interpreter& in) { return op.a->run(*op.a, in); } };
struct VarA { static float Get(const Op& op, Interpreter&) { return *op.varA; } };
struct ConstA { static float Get(const Op& op, Interpreter&) { return op.constA; } };
struct RemA { static float Get(const Op& op, Interpreter&) { return RemainderInPlace(*op.a); } };
struct ElemA { static float Get(const Op& op, Interpreter&) { return ElementInPlace(*op.a); } };
struct OpB { static float Get(const Op& op, Interpreter& in) { return op.b->run(*op.b, in); } };
struct VarB { static float Get(const Op& op, Interpreter&) { return *op.varB; } };
struct ConstB { static float Get(const Op& op, Interpreter&) { return op.constB; } };
struct RemB { static float Get(const Op& op, Interpreter&) { return RemainderInPlace(*op.b); } };
struct ElemB { static float Get(const Op& op, Interpreter&) { return ElementInPlace(*op.b); } };

template <int Form> struct LeftOperand;
template <> struct LeftOperand<kFromOp> { using Get = OpA; };
template <> struct LeftOperand<kFromVar> { using Get = VarA; };
template <> struct LeftOperand<kFromConst> { using Get = ConstA; };
template <> struct LeftOperand<kFromRemainder> { using Get = RemA; };
template <> struct LeftOperand<kFromElement> { using Get = ElemA; };
template <int Form> struct RightOperand;
template <> struct RightOperand<kFromOp> { using Get = OpB; };
template <> struct RightOperand<kFromVar> { using Get = VarB; };
template <> struct RightOperand<kFromConst> { using Get = ConstB; };
template <> struct RightOperand<kFromRemainder> { using Get = RemB; };
template <> struct RightOperand<kFromElement> { using Get = ElemB; };

// The runner of `Maker` for every pair of operand forms (left, right), or every form of one.
template <class Maker, std::size_t... I>
const OpFunction* PairTable(std::index_sequence<I...>) {
    static const OpFunction table[] = {
        Maker::template Run<typename LeftOperand<static_cast<int>(I) / kOperandForms>::Get,
                            typename RightOperand<static_cast<int>(I) % kOperandForms>::Get>...};
    return table;
}

template <class Maker>
OpFunction ForPair(int left, int right) {
    return PairTable<Maker>(std::make_index_sequence<kOperandForms * kOperandForms>())[left * kOperandForms + right];
}

template <class Maker, std::size_t... I>
const OpFunction* LeftTable(std::index_sequence<I...>) {
    static const OpFunction table[] = {Maker::template Run<typename LeftOperand<static_cast<int>(I)>::Get>...};
    return table;
}

template <class Maker>
OpFunction ForLeft(int left) {
    return LeftTable<Maker>(std::make_index_sequence<kOperandForms>())[left];
}

template <class Maker, std::size_t... I>
const OpFunction* RightTable(std::index_sequence<I...>) {
    static const OpFunction table[] = {Maker::template Run<typename RightOperand<static_cast<int>(I)>::Get>...};
    return table;
}

template <class Maker>
OpFunction ForRight(int right) {
    return RightTable<Maker>(std::make_index_sequence<kOperandForms>())[right];
}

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

template <class T>
struct AndLazy {
    template <class L, class R>
    static float Run(const Op& op, Interpreter& in) {
        if (!T::Of(L::Get(op, in))) return 0.0f;
        return T::Of(R::Get(op, in)) ? 1.0f : 0.0f;
    }
};

template <class T>
struct OrLazy {
    template <class L, class R>
    static float Run(const Op& op, Interpreter& in) {
        if (T::Of(L::Get(op, in))) return 1.0f;
        return T::Of(R::Get(op, in)) ? 1.0f : 0.0f;
    }
};

// Left operand first, then the right one, as the walker does.
template <class F>
struct BinaryOp {
    template <class L, class R>
    static float Run(const Op& op, Interpreter& in) {
        float left = L::Get(op, in);
        float right = R::Get(op, in);
        return F::Apply(left, right);
    }
};

template <class F>
struct UnaryOp {
    template <class L>
    static float Run(const Op& op, Interpreter& in) { return F::Apply(L::Get(op, in)); }
};

// "x % constant": the divisor's multiplier is worked out once, before the script runs.
struct RemainderByConstantOf {
    template <class L>
    static float Run(const Op& op, Interpreter& in) { return op.remainder.Of(L::Get(op, in)); }
};

// Array elements: the index (none means element 0) is evaluated on every read and every write.
float ReadElement(const Op& element, Interpreter& in) {
    return ElementAt(element, TruncToInt(element.a->run(*element.a, in)));
}

float ReadElementInPlace(const Op& element, Interpreter&) { return ElementInPlace(element); }

// "v % d == c" and "v % d != c" with |d| at most 2^24, so every remainder is exact as a float:
// the remainder equals c as a float exactly when it equals c as an integer, and never when c
// has a fraction (target is then out of reach).
template <bool Equal>
float RemainderIs(const Op& op, Interpreter&) {
    return (op.remainder.Remainder(*op.varA) == op.target) == Equal ? 1.0f : 0.0f;
}

float ReadVar(const Op& op, Interpreter&) { return *op.varA; }
float Constant(const Op& op, Interpreter&) { return op.constA; }
float Nothing(const Op&, Interpreter&) { return 0.0f; }
float Walk(const Op& op, Interpreter& in) { return in.Evaluate(op.node); }

// What an assignment or an update stores into: a plain variable (varA), an array element with
// its index worked out by an operation, or one indexed in place (the element operation in a).
enum TargetForm { kToVar = 0, kToElement = 1, kToElementInPlace = 2 };

struct VarTarget {
    static float Read(const Op& op, Interpreter&) { return *op.varA; }
    static void Write(const Op& op, float value, Interpreter&) { *op.varA = value; }
};

struct ElementTarget {
    static float Read(const Op& op, Interpreter& in) { return ReadElement(*op.a, in); }
    static void Write(const Op& op, float value, Interpreter& in) {
        const Op& element = *op.a;
        StoreElementAt(element, TruncToInt(element.a->run(*element.a, in)), value);
    }
};

struct InPlaceTarget {
    static float Read(const Op& op, Interpreter&) { return ElementInPlace(*op.a); }
    static void Write(const Op& op, float value, Interpreter&) {
        StoreElementAt(*op.a, TruncToInt(*op.a->varA), value);
    }
};

// The value first, then the target (its index included).
template <class T>
struct AssignTo {
    template <class R>
    static float Run(const Op& op, Interpreter& in) {
        float value = R::Get(op, in);
        T::Write(op, value, in);
        return value;
    }
};

// "x op= y" and "++": the target is read before the right side runs.
template <class T, class F>
struct UpdateOf {
    template <class R>
    static float Run(const Op& op, Interpreter& in) {
        float left = T::Read(op, in);
        float value = F::Apply(left, R::Get(op, in));
        T::Write(op, value, in);
        return value;
    }
};

OpFunction AssignFor(int target, int right) {
    switch (target) {
    case kToVar: return ForRight<AssignTo<VarTarget>>(right);
    case kToElement: return ForRight<AssignTo<ElementTarget>>(right);
    default: return ForRight<AssignTo<InPlaceTarget>>(right);
    }
}

template <class F>
OpFunction UpdateFor(int target, int right) {
    switch (target) {
    case kToVar: return ForRight<UpdateOf<VarTarget, F>>(right);
    case kToElement: return ForRight<UpdateOf<ElementTarget, F>>(right);
    default: return ForRight<UpdateOf<InPlaceTarget, F>>(right);
    }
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

// The same when the body never stores into the counter: it stays in a register, and memory
// only receives it for the body to read.
template <class R, class F>
float RunForKept(const Op& op, Interpreter& in) {
    op.a->run(*op.a, in);
    float counter = *op.varA;
    while (F::Apply(counter, R::Get(op, in)) != 0.0f) {
        op.d->run(*op.d, in);
        counter = counter + 1.0f;
        *op.varA = counter;
        in.CountLoopPass();
    }
    return 0.0f;
}

struct TestedRunners {
    OpFunction runIf;
    OpFunction runWhile;
    OpFunction runFor;
    OpFunction runCountedFor;
    OpFunction runKeptFor;
};

template <class R, class F>
constexpr TestedRunners RunnersFor() {
    using T = InPlaceTest<R, F>;
    return {RunIfTested<T>, RunWhileTested<T>, RunForTested<T>, RunForCounted<T>, RunForKept<R, F>};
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

// True when nothing under `node` may store into `symbol`'s value: no assignment, update or step
// names it. Looks at most kStoreSearchBudget nodes (a longer body counts as storing), so nested
// loops compile in linear time.
constexpr int kStoreSearchBudget = 4096;

bool NeverStoresInto(const ScriptProgram& program, const SyntaxNode* node, const Symbol* symbol) {
    std::vector<const SyntaxNode*> pending{node};
    for (int budget = kStoreSearchBudget; !pending.empty(); --budget) {
        if (budget == 0) return false;
        const SyntaxNode* at = pending.back();
        pending.pop_back();
        switch (at->kind) {
        case kAssign: case kIncrement: case kDecrement: case kAddTo: case kSubFrom:
        case kDivBy: case kMulBy: case kModBy:
            if (at->c1->symbol == symbol) return false;
            break;
        default: break;
        }
        if (at->kind == kSequence) {
            const std::vector<SyntaxNode*>& run = program.runs[static_cast<std::size_t>(at->run)];
            for (std::int32_t i = 0; i < at->runLength; ++i) pending.push_back(run[static_cast<std::size_t>(i)]);
        }
        for (const SyntaxNode* child : {at->c1, at->c2, at->c3, at->c4, at->c5})
            if (child) pending.push_back(child);
    }
    return true;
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

    // Operand `slot` (0: a, 1: b) read in place when it is a constant, a plain variable, the
    // remainder of a plain variable by a constant or an array element indexed in place.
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
        if (child->kind == kMod && IsPlainVariable(child->c1) && child->c2->kind == kNumber) return kFromRemainder;
        return IsElementInPlace(child) ? kFromElement : kFromOp;
    }
    void Binary(OpFunction (*select)(int, int), SyntaxNode* left, SyntaxNode* right) {
        const int leftForm = Operand(0, left);
        const int rightForm = Operand(1, right);
        op.run = select(leftForm, rightForm);
    }
    void Binary(OpFunction (*select)(int, int)) { Binary(select, node->c1, node->c2); }
    void Unary(OpFunction (*select)(int)) { op.run = select(Operand(0, node->c1)); }
    // Assignments and updates: the target in varA (plain) or a (element); its TargetForm.
    int Target() {
        SyntaxNode* lvalue = node->c1;
        if (IsPlainVariable(lvalue)) {
            op.varA = &lvalue->symbol->value;
            return kToVar;
        }
        op.a = Child(lvalue);
        return IsElementInPlace(lvalue) ? kToElementInPlace : kToElement;
    }
    void Update(OpFunction (*select)(int, int), SyntaxNode* right) {
        const int target = Target();
        op.run = select(target, Operand(1, right));
    }
    void Update(OpFunction (*select)(int, int)) { Update(select, node->c2); }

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
            op.run = NeverStoresInto(program, node->c4, step->c1->symbol) ? tested->runKeptFor : tested->runCountedFor;
    }

    void Variable() {
        if (IsPlainVariable(node)) {
            op.varA = &node->symbol->value;
            op.run = ReadVar;
            return;
        }
        Symbol* array = node->symbol;
        op.elements = array->elements.data();
        op.elementCount = array->elementCount;
        SyntaxNode* index = node->c1;
        if (!IsElementInPlace(node)) {
            op.a = Child(index);
            op.run = ReadElement;
            return;
        }
        // A constant index (none is element 0) lies in the operation itself.
        if (index && IsPlainVariable(index)) {
            op.varA = &index->symbol->value;
        } else {
            op.constA = index ? index->value : 0.0f;
            op.varA = &op.constA;
        }
        op.run = ReadElementInPlace;
    }

    void Assign() {
        // "x = x + y" (or -, *, /) is "x += y": x is read, then y, then x is stored, either way.
        SyntaxNode* value = node->c2;
        SyntaxNode* lvalue = node->c1;
        if (IsPlainVariable(lvalue) && value->kind >= kAdd && value->kind <= kDiv && IsPlainVariable(value->c1) &&
            value->c1->symbol == lvalue->symbol) {
            using Select = OpFunction (*)(int, int);
            static const Select update[] = {UpdateFor<AddF>, UpdateFor<SubF>, UpdateFor<MulF>, UpdateFor<DivF>};
            Update(update[value->kind - kAdd], value->c2);
            return;
        }
        const int target = Target();
        op.run = AssignFor(target, Operand(1, value));
    }

    void Step() {
        const int target = Target();
        op.constB = 1.0f;
        op.run = node->kind == kIncrement ? UpdateFor<AddF>(target, kFromConst) : UpdateFor<SubF>(target, kFromConst);
    }

    // "&&" and "||" evaluate both sides, except where skipping the right one cannot be seen.
    void Logic() {
        const bool truthValues = IsTruthValue(node->c1) && IsTruthValue(node->c2);
        const bool lazy = IsPure(node->c2);
        using Select = OpFunction (*)(int, int);
        Select select = nullptr;
        if (node->kind == kAnd) {
            if (lazy) select = truthValues ? ForPair<AndLazy<BoolTruth>> : ForPair<AndLazy<TruncTruth>>;
            else select = truthValues ? ForPair<BinaryOp<AndBoolF>> : ForPair<BinaryOp<AndF>>;
        } else {
            if (lazy) select = truthValues ? ForPair<OrLazy<BoolTruth>> : ForPair<OrLazy<TruncTruth>>;
            else select = truthValues ? ForPair<BinaryOp<OrBoolF>> : ForPair<BinaryOp<OrF>>;
        }
        Binary(select);
    }

    // "v % d == c" (equal) or "!=": true when compiled as a test of the integer remainder.
    bool RemainderEquality(SyntaxNode* left, SyntaxNode* right, bool equal) {
        if (left->kind != kMod || !IsPlainVariable(left->c1) || left->c2->kind != kNumber || right->kind != kNumber)
            return false;
        const std::int32_t divisor = TruncToInt(left->c2->value);
        constexpr std::int32_t kExact = 1 << 24;
        if (divisor < -kExact || divisor > kExact) return false;
        const float c = right->value;
        const bool whole = c >= -static_cast<float>(kExact) && c <= static_cast<float>(kExact) && c == std::trunc(c);
        op.varA = &left->c1->symbol->value;
        op.remainder = RemainderByConstant(divisor);
        op.target = whole ? static_cast<std::int32_t>(c) : INT32_MAX;
        op.run = equal ? RemainderIs<true> : RemainderIs<false>;
        return true;
    }

    // "!(a == b)" is "a != b" and the other way round, NaN included.
    void Not() {
        SyntaxNode* test = node->c1;
        if ((test->kind == kEq || test->kind == kNe) && RemainderEquality(test->c1, test->c2, test->kind == kNe)) return;
        if (test->kind == kEq || test->kind == kNe)
            Binary(test->kind == kEq ? ForPair<BinaryOp<NeF>> : ForPair<BinaryOp<EqF>>, test->c1, test->c2);
        else
            Unary(IsTruthValue(test) ? ForLeft<UnaryOp<NotBoolF>> : ForLeft<UnaryOp<NotF>>);
    }

    // Kinds that become one arithmetic, comparison or built-in operation; false for the others.
    bool Arithmetic() {
        switch (node->kind) {
        case kAddTo: Update(UpdateFor<AddF>); return true;
        case kSubFrom: Update(UpdateFor<SubF>); return true;
        case kMulBy: Update(UpdateFor<MulF>); return true;
        case kDivBy: Update(UpdateFor<DivF>); return true;
        case kModBy: Update(UpdateFor<ModF>); return true;
        case kAdd: Binary(ForPair<BinaryOp<AddF>>); return true;
        case kSub: Binary(ForPair<BinaryOp<SubF>>); return true;
        case kMul: Binary(ForPair<BinaryOp<MulF>>); return true;
        case kDiv: Binary(ForPair<BinaryOp<DivF>>); return true;
        case kMod:
            if (node->c2->kind == kNumber) {
                op.remainder = RemainderByConstant(TruncToInt(node->c2->value));
                Unary(ForLeft<RemainderByConstantOf>);
            } else {
                Binary(ForPair<BinaryOp<ModF>>);
            }
            return true;
        case kEq:
            if (!RemainderEquality(node->c1, node->c2, true)) Binary(ForPair<BinaryOp<EqF>>);
            return true;
        case kNe:
            if (!RemainderEquality(node->c1, node->c2, false)) Binary(ForPair<BinaryOp<NeF>>);
            return true;
        case kGt: Binary(ForPair<BinaryOp<GtF>>); return true;
        case kLt: Binary(ForPair<BinaryOp<LtF>>); return true;
        case kGe: Binary(ForPair<BinaryOp<GeF>>); return true;
        case kLe: Binary(ForPair<BinaryOp<LeF>>); return true;
        case kNegate: Unary(ForLeft<UnaryOp<NegF>>); return true;
        case kInt: Unary(ForLeft<UnaryOp<IntF>>); return true;
        case kSin: Unary(ForLeft<UnaryOp<SinF>>); return true;
        case kCos: Unary(ForLeft<UnaryOp<CosF>>); return true;
        case kTan: Unary(ForLeft<UnaryOp<TanF>>); return true;
        case kAsin: Unary(ForLeft<UnaryOp<AsinF>>); return true;
        case kAcos: Unary(ForLeft<UnaryOp<AcosF>>); return true;
        case kAtan: Unary(ForLeft<UnaryOp<AtanF>>); return true;
        case kSqrt: Unary(ForLeft<UnaryOp<SqrtF>>); return true;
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
