/*
 * Builds the syntax tree, symbols and arrays of a script while the parser runs, and reads the
 * script's text from disk. The parser passes one ParseState through the calls; it holds the
 * program being filled, the current line and the function being defined. That function decides
 * which scope ResolveIdentifier puts a name in, so BeginFunction and EndFunction must enclose the
 * parameters and the body. Mistakes raise errorCount and parsing goes on; a program with a count
 * above zero is not run.
 */
#include "script/syntax_tree.h"

#include "platform/debug_channel.h"
#include "platform/user_messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <new>

#include "script/script_math.h"

namespace {
// Total array storage one script may declare, on top of the per-array cap.
constexpr std::int64_t kMaxTotalElements = 4 * kMaxArrayElements;

constexpr off_t kMaxScriptBytes = off_t(1) << 30;

// The debugger channel takes at most 1024 bytes: text, newline and terminator.

std::uint64_t SymbolKey(std::int32_t nameId, const Symbol* owner) {
    // The owner's index is shifted up by one so that 0 can mean "no owner". Name 2 in the function
    // with index 0 gets the halves 2 and 1, while the same name outside functions gets 2 and 0.
    std::uint32_t ownerKey = owner ? static_cast<std::uint32_t>(owner->index) + 1u : 0u;
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(nameId)) << 32) | ownerKey;
}

int ChildDepth(const SyntaxNode* child) { return child ? child->depth : 0; }

SyntaxNode* NewNode(ParseState& state, std::int32_t kind, int depth) {
    state.program.nodes.emplace_back();
    // Nodes and symbols point at each other, so their containers must not move existing elements
    // when they grow.
    SyntaxNode* node = &state.program.nodes.back();
    node->kind = kind;
    node->depth = depth;
    if (depth > kMaxNesting && !state.nestingReported) {
        // Once per script: every enclosing node is deeper still.
        state.nestingReported = true;
        ReportScriptError(state, "nesting too deep");
    }
    return node;
}

}

// Looks up without creating anything, unlike ResolveIdentifier, and searches just the given scope:
// a name missing in a function is not looked for outside it.
Symbol* ScriptProgram::LookupSymbol(const std::string& name, const Symbol* owner) const {
    auto id = nameIds.find(name);
    if (id == nameIds.end()) return nullptr;
    auto found = symbolIndex.find(SymbolKey(id->second, owner));
    return found == symbolIndex.end() ? nullptr : found->second;
}

void ReportScriptError(ParseState& state, const char* message) {
    ++state.program.errorCount;
    WriteScriptErrorReport(state.line, message);
    char line[512];
    std::snprintf(line, sizeof line, "line %d: %s", state.line, message);
    state.program.errorMessages.push_back(line);
}

std::int32_t InternName(ParseState& state, const char* text, std::size_t length) {
    ScriptProgram& program = state.program;
    std::string name(text, length);
    auto found = program.nameIds.find(name);
    if (found != program.nameIds.end()) return found->second;
    // The id is the name's position in `names`, so it has to be taken before the name is appended.
    std::int32_t id = static_cast<std::int32_t>(program.names.size());
    program.names.push_back(name);
    program.nameIds.emplace(std::move(name), id);
    return id;
}

Symbol* ResolveIdentifier(ParseState& state, std::int32_t nameId) {
    ScriptProgram& program = state.program;
    // The current function is part of the key, so the same name inside and outside a function
    // gives two separate symbols. The first mention creates the symbol, which makes declLine the
    // line of that mention.
    std::uint64_t key = SymbolKey(nameId, state.currentFunction);
    auto found = program.symbolIndex.find(key);
    if (found != program.symbolIndex.end()) return found->second;

    program.symbols.emplace_back();
    Symbol* symbol = &program.symbols.back();
    symbol->name = program.names[static_cast<std::size_t>(nameId)];
    symbol->declLine = state.line;
    symbol->owner = state.currentFunction;
    symbol->index = static_cast<std::int32_t>(program.symbols.size() - 1);
    if (state.lastSymbol) state.lastSymbol->next = symbol;
    else program.firstSymbol = symbol;
    state.lastSymbol = symbol;
    program.symbolIndex.emplace(key, symbol);
    return symbol;
}

SyntaxNode* MakeNode(ParseState& state, std::int32_t kind, SyntaxNode* c1, SyntaxNode* c2, SyntaxNode* c3,
                     SyntaxNode* c4, SyntaxNode* c5) {
    int deepest = std::max({ChildDepth(c1), ChildDepth(c2), ChildDepth(c3), ChildDepth(c4), ChildDepth(c5)});
    SyntaxNode* node = NewNode(state, kind, deepest + 1);
    node->c1 = c1;
    node->c2 = c2;
    node->c3 = c3;
    node->c4 = c4;
    node->c5 = c5;
    return node;
}

SyntaxNode* MakeNamedNode(ParseState& state, std::int32_t kind, Symbol* symbol, SyntaxNode* c1, SyntaxNode* c2,
                          SyntaxNode* c3, SyntaxNode* c4, SyntaxNode* c5) {
    SyntaxNode* node = MakeNode(state, kind, c1, c2, c3, c4, c5);
    node->symbol = symbol;
    return node;
}

SyntaxNode* MakeNumber(ParseState& state, float value) {
    SyntaxNode* node = NewNode(state, kNumber, 1);
    node->value = value;
    return node;
}

// Statement lists are left-deep chains; each list node also records its statements in order
// so the interpreter runs them in a loop instead of one recursion level per statement.
SyntaxNode* MakeSequence(ParseState& state, SyntaxNode* list, SyntaxNode* statement) {
    ScriptProgram& program = state.program;
    // A list is one level deeper than its deepest statement, however long it is: a thousand
    // statements of depth 3 give depth 4, so long scripts do not run into kMaxNesting.
    int depth = ChildDepth(statement) + 1;
    std::int32_t run = -1;
    if (list && list->kind == kSequence && list->run >= 0) {
        depth = std::max(depth, list->depth);
        run = list->run;
        std::vector<SyntaxNode*>& statements = program.runs[static_cast<std::size_t>(run)];
        // List nodes share one run, and each counts its own first runLength entries. If A holds
        // [s1] and was extended to [s1, s2], adding s3 to A finds size 2 against length 1, so [s1]
        // is copied to a new run, which becomes [s1, s3]. Appending to the shared run would give
        // the new list s2 as well.
        if (statements.size() != static_cast<std::size_t>(list->runLength)) {
            // The list was extended before: branch off a copy of its own statements.
            std::vector<SyntaxNode*> copy(statements.begin(), statements.begin() + list->runLength);
            run = static_cast<std::int32_t>(program.runs.size());
            program.runs.push_back(std::move(copy));
        }
    } else {
        run = static_cast<std::int32_t>(program.runs.size());
        program.runs.emplace_back();
    }
    // Looked up afresh, because `run` may now name a new run and adding one may have moved the
    // others.
    std::vector<SyntaxNode*>& statements = program.runs[static_cast<std::size_t>(run)];
    statements.push_back(statement);

    SyntaxNode* node = NewNode(state, kSequence, depth);
    node->c1 = list;
    node->c2 = statement;
    node->run = run;
    node->runLength = static_cast<std::int32_t>(statements.size());
    return node;
}

int CountArguments(const SyntaxNode* args) {
    if (!args || args->kind == kEmpty) return 0;
    int count = 1;
    // Each kArgList link stands for one argument more than the last one: f(a, b, c) has two links
    // joined through c2, so the count is 1 + 2 = 3.
    for (const SyntaxNode* link = args; link && link->kind == kArgList; link = link->c2) ++count;
    return count;
}

SyntaxNode* MakeCall(ParseState& state, Symbol* function, SyntaxNode* args) {
    SyntaxNode* node = MakeNamedNode(state, kCall, function, args);
    int given = CountArguments(args);
    // Compares with the parameters known at this point of the parse, so a call with arguments is
    // an error while its function has none yet. The node is returned either way and parsing
    // continues.
    int expected = static_cast<int>(function->params.size());
    if (given != expected) {
        ++state.program.errorCount;
        char text[kDebugMessageBytes];
        std::snprintf(text, sizeof text, "script error\nline %d\nwrong number of arguments in call to '%s' (%d instead of %d)",
                      state.line, function->name.c_str(), given, expected);
        WriteDebugMessage(text);
    }
    return node;
}

SyntaxNode* DeclareArray(ParseState& state, Symbol* symbol, float size) {
    std::int32_t count = std::max(TruncToInt(size), 0);
    // A second declaration replaces the first, so the old size is given back to the total first:
    // 100 elements redeclared as 40 lower it by 60. On failure elementCount stays 0, so a later
    // declaration gives nothing back twice.
    state.arrayElements -= symbol->elementCount;
    symbol->type = kArraySymbol;
    symbol->hasStorage = true;
    symbol->elements.clear();
    symbol->elementCount = 0;
    if (count > kMaxArrayElements || state.arrayElements + count > kMaxTotalElements) {
        ReportScriptError(state, "memory exhausted");
        return MakeNode(state, kEmpty);
    }
    try {
        symbol->elements.assign(static_cast<std::size_t>(count), 0.0f);
    } catch (const std::bad_alloc&) {
        ReportScriptError(state, "memory exhausted");
        return MakeNode(state, kEmpty);
    }
    symbol->elementCount = count;
    state.arrayElements += count;
    // Storage is set up during parsing, so an empty node is all that is left for the tree.
    return MakeNode(state, kEmpty);
}

void BeginFunction(ParseState& state, Symbol* function) {
    function->type = kFunctionSymbol;
    state.currentFunction = function;
}

SyntaxNode* EndFunction(ParseState& state) {
    state.currentFunction = nullptr;
    return MakeNode(state, kEmpty);
}

void AddParam(ParseState& state, Symbol* param) {
    // The order of the calls is the order of the parameters. Outside a function the call does
    // nothing.
    if (state.currentFunction) state.currentFunction->params.push_back(param);
}

bool ReadScriptFile(const std::string& path, std::string& text) {
    // Opened without waiting: a named pipe called script.txt must not hold start-up forever.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // The scanner takes an int length; no real script comes near the cap.
    struct stat info;
    std::FILE* file = nullptr;
    // fdopen comes last in the test, so on any failure here just the descriptor needs closing.
    // Once it succeeds, the stream owns the descriptor and fclose closes both.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxScriptBytes ||
        !(file = fdopen(fd, "rb"))) {
        close(fd);
        return false;
    }
    std::string bytes;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    // fread returns 0 at the end of the file and on an error alike, so ferror has to tell a
    // complete text from a broken read.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return false;

    text.clear();
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        // Byte 0x1A, the old DOS end-of-text mark, ends the script. Below, "\r\n" becomes "\n",
        // while a '\r' without a newline after it is kept.
        if (c == '\x1a') break;
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text.push_back(c);
    }
    return true;
}
