#pragma once
#include "script/command_ring.h"
#include "script/lockstep.h"

struct ScriptProgram;
struct SyntaxNode;

// Where scene statements go. The script thread posts into the ring; tests may catch them.
using PostFunction = int (*)(const CommandSlot& slot, bool wait);

// Walks a parsed script on the calling thread. Values are 32-bit floats; every node keeps the
// result of its last evaluation. Needs a stack deep enough for the parser's nesting bound
// (the script thread has one).
struct Interpreter {
    PostFunction post = &Post;
    ScriptProgram* program = nullptr;     // the script being run
    // Loop passes left before a fixed-step run makes the script wait for the next frame; back
    // to the full allowance at every sleep and every waited statement.
    int loopPassesLeft = kLoopPassesPerFrame;

    // Every pass of a loop body counts, so a script that never blocks still lets frames go on.
    void CountLoopPass() {
        if (--loopPassesLeft <= 0) LoopPassesSpent(loopPassesLeft);
    }

    // Runs the whole script; returns when its last statement is done ("exit" never returns).
    // Compiles the tree into specialised operations first (see compiled_script.h).
    void Run(ScriptProgram& program);
    // The same run by walking the tree alone: the reference the compiled run must agree with.
    void Walk(ScriptProgram& program);
    float Evaluate(SyntaxNode* node);

    // Accessors for lvalue nodes: reading evaluates an array index, storing evaluates it again.
    float Load(SyntaxNode* lvalue);
    void Store(SyntaxNode* lvalue, float value);

    float PostSceneStatement(SyntaxNode* node);
    float PostLifecycleStatement(SyntaxNode* node);
};

// The entity class a scene or lifecycle statement of this node kind posts, or -1.
int ClassCodeOfKind(int kind);
