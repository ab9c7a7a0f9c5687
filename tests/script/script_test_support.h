#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "script/command_ring.h"
#include "script/interpreter.h"
#include "script/syntax_tree.h"

// What a parse printed, for tests that check messages word for word.
struct ParseOutput {
    std::unique_ptr<ScriptProgram> program;
    std::string out;   // standard output (syntax errors)
    std::string err;   // standard error (argument counts)
};

inline ParseOutput ParseCapturing(const std::string& text) {
    ParseOutput result;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    result.program = ParseScriptText(text);
    result.out = testing::internal::GetCapturedStdout();
    result.err = testing::internal::GetCapturedStderr();
    return result;
}

// Commands the interpreter posted, caught instead of going into the ring.
struct CaughtPost {
    CommandSlot slot;
    bool wait;
};

inline std::vector<CaughtPost>& CaughtPosts() {
    static std::vector<CaughtPost> posts;
    return posts;
}

// The answer a waiting statement gets.
inline int& NextAnswer() {
    static int answer = 0;
    return answer;
}

inline int CatchPost(const CommandSlot& slot, bool wait) {
    CaughtPosts().push_back({slot, wait});
    return wait ? NextAnswer() : 0;
}

// Parses `text` (which must be free of errors) and runs it on this thread, catching posts.
inline std::unique_ptr<ScriptProgram> RunScript(const std::string& text) {
    CaughtPosts().clear();
    ParseOutput parsed = ParseCapturing(text);
    EXPECT_EQ(parsed.program->errorCount, 0) << parsed.out << parsed.err;
    Interpreter interpreter;
    interpreter.post = &CatchPost;
    interpreter.Run(*parsed.program);
    return std::move(parsed.program);
}

// Value of a top-level variable, or NaN when there is none.
inline float ValueOf(const ScriptProgram& program, const char* name) {
    const Symbol* symbol = program.LookupSymbol(name, nullptr);
    return symbol ? symbol->value : std::nanf("");
}
