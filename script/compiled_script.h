#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "script/script_math.h"

struct Interpreter;
struct ScriptProgram;
struct Symbol;
struct SyntaxNode;

// The syntax tree turned into specialised operations before the script runs. Each operation
// reads constants and plain variables directly instead of evaluating a child node for them,
// which is where a tree walk spends most of its time. Kinds that are not hot (scene
// statements, waits, sleep, random, time, calls, exit) stay with the tree walker; both work on
// the same symbols, so the order of every effect is exactly the walker's.
struct Op;
using OpFunction = float (*)(const Op& op, Interpreter& interpreter);

struct Op {
    OpFunction run = nullptr;
    const Op* a = nullptr;           // operand or child operations
    const Op* b = nullptr;
    const Op* c = nullptr;
    const Op* d = nullptr;
    float* varA = nullptr;           // plain variables read or written in place; for an array
    float* varB = nullptr;           // element read in place, where its index lies
    float constA = 0.0f;             // constant operands
    float constB = 0.0f;
    RemainderByConstant remainder;   // "% constant"
    std::int32_t target = 0;         // "v % constant == constant": the remainder it must be
    float* elements = nullptr;       // array element operations: the array's storage
    std::int32_t elementCount = 0;
    SyntaxNode* node = nullptr;      // left to the tree walker
    const Op* const* list = nullptr; // statement lists
    int count = 0;
};

struct CompiledScript {
    std::deque<Op> ops;                            // at most one per node; never moves
    std::deque<std::vector<const Op*>> lists;
    const Op* root = nullptr;

    // Compiles `program` (recursing once per nesting level, like evaluation itself).
    void Compile(ScriptProgram& program);
    float Run(Interpreter& interpreter) const { return root->run(*root, interpreter); }

    const Op* CompileNode(ScriptProgram& program, SyntaxNode* node);
};
