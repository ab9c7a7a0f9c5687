#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Node kinds are the interpreter's dispatch codes; the numbers are fixed (5 is never built).
enum NodeKind : std::int32_t {
    kSequence = 0, kEmpty = 1, kExprStmt = 2, kPrint = 3, kWhile = 4,
    kIf = 6, kErrorStmt = 7, kSleep = 8,
    kObjectCmd = 9, kDeformCmd = 10, kSceneCmd = 11, kSkyboxCmd = 12, kFlareCmd = 13,
    kLightCmd = 14, kWaterCmd = 15, kBloomCmd = 16, kBlurCmd = 17, kShadowCmd = 18,
    kCsgCmd = 19, kGlowCmd = 20, kFluidCmd = 21, kFramerCmd = 22,
    kLoad = 23, kDelete = 24, kNew = 25,
    kTexgfxCmd = 26, kParticleCmd = 27, kRadioCmd = 28, kStatus = 29,
    kSin = 30, kCos = 31, kTan = 32, kAsin = 33, kAcos = 34, kAtan = 35, kSqrt = 36,
    kRandom = 37,
    kEq = 38, kNe = 39, kGt = 40, kLt = 41, kGe = 42, kLe = 43,
    kAssign = 44, kAdd = 45, kSub = 46, kMul = 47, kDiv = 48,
    kVarRead = 49, kNumber = 50, kNegate = 51, kTime = 52, kLValue = 53,
    kIncrement = 54, kDecrement = 55,
    kAddTo = 56, kSubFrom = 57, kDivBy = 58, kMulBy = 59,
    kFor = 60, kMod = 61, kModBy = 62, kInt = 63, kAnd = 64, kOr = 65, kNot = 66,
    kArgList = 67, kCall = 68, kExit = 69,
};
constexpr int kNodeKinds = 70;

// Symbol types.
constexpr std::int32_t kPlainSymbol = 0;
constexpr std::int32_t kArraySymbol = 2;
constexpr std::int32_t kFunctionSymbol = 3;

// Largest array a script may declare; a bigger one is reported like an exhausted parser.
constexpr std::int64_t kMaxArrayElements = 16 * 1024 * 1024;

// Deepest evaluation the script thread's stack holds (see kScriptStackBytes). The parser
// rejects deeper trees, so the recursive evaluator never runs out of stack.
constexpr int kMaxNesting = 50000;

struct Symbol;
struct ScriptLexer;

// One node of the syntax tree. Lives in its program's pool until the program is freed.
struct SyntaxNode {
    std::int32_t kind = kEmpty;
    float value = 0.0f;           // last evaluation; the constant for number nodes
    Symbol* symbol = nullptr;     // variable, function, or the name of a scene statement
    SyntaxNode* c1 = nullptr;
    SyntaxNode* c2 = nullptr;
    SyntaxNode* c3 = nullptr;
    SyntaxNode* c4 = nullptr;
    SyntaxNode* c5 = nullptr;
    // Evaluation levels this node needs below it; statement lists count one level, since they
    // run iteratively.
    std::int32_t depth = 1;
    // A statement list runs statements [0, runLength) of its program's run `run`, in order.
    std::int32_t run = -1;
    std::int32_t runLength = 0;
    // Where the statement's name stands in the script (command, class or file name; the
    // function name of a call), for messages; 0 for nodes without one.
    std::int32_t line = 0;
    std::int32_t column = 0;
};

// A variable, array or function: one per distinct (name, owner function) pair.
struct Symbol {
    std::string name;
    float value = 0.0f;
    std::int32_t type = kPlainSymbol;
    std::int32_t declLine = 0;
    Symbol* next = nullptr;               // creation order
    std::vector<float> elements;          // array storage, zero-filled
    std::int32_t elementCount = 0;
    bool hasStorage = false;              // set by an array declaration, kept for good
    std::vector<Symbol*> params;          // parameters of a function, in declaration order
    Symbol* owner = nullptr;              // function whose body the name appeared in
    std::int32_t index = 0;               // position in creation order
};

// A parsed script: the tree, its symbols and the error count. Nothing in it points outside it,
// so the script thread can own it outright.
struct ScriptProgram {
    std::deque<SyntaxNode> nodes;
    std::deque<Symbol> symbols;
    Symbol* firstSymbol = nullptr;
    std::vector<std::vector<SyntaxNode*>> runs;   // statement lists, flattened in order
    SyntaxNode* root = nullptr;
    int errorCount = 0;
    std::vector<std::string> errorMessages;   // each reported error as one line, in order

    // The symbol named `name` whose owner is exactly `owner` (null: top level), or null.
    Symbol* LookupSymbol(const std::string& name, const Symbol* owner) const;

    // Name interning and the (name, owner) index behind LookupSymbol.
    std::vector<std::string> names;
    std::unordered_map<std::string, std::int32_t> nameIds;
    std::unordered_map<std::uint64_t, Symbol*> symbolIndex;
};

// Everything one parse needs besides the program it fills; one per parse, nothing file-static.
struct ParseState {
    ScriptProgram& program;
    ScriptLexer* lexer = nullptr;
    int line = 1;
    Symbol* currentFunction = nullptr;
    Symbol* lastSymbol = nullptr;
    bool nestingReported = false;
    std::int64_t arrayElements = 0;       // declared so far, against the total cap

    // Located messages. With a file name, every error is also told on standard error as
    // "file:line:column: error: ...", with the source line and a caret under the place.
    const char* fileName = nullptr;
    const std::string* source = nullptr;  // the text being scanned
    int column = 1;                       // of the next character to scan
    std::size_t offset = 0;               // of the next character to scan
    int tokenLine = 1;                    // where the token last scanned starts
    int tokenColumn = 1;
    std::size_t tokenOffset = 0;
    std::size_t tokenLength = 0;
    int recentTokens[3] = {-1, -1, -1};   // the last three tokens handed to the parser, newest first
    int endLine = 1;                      // just after the last token handed to the parser
    int endColumn = 1;
    int previousEndLine = 0;              // just after the token before that one; 0 when none
    int previousEndColumn = 0;
    std::vector<std::pair<int, int>> openBraces;   // line and column of each "{" not yet closed
    int commentLine = 0;                  // where an unclosed block comment starts; 0 when none
    int commentColumn = 0;

    explicit ParseState(ScriptProgram& target) : program(target) {}
};

// Parse-time reports, counted in the program's error count.
void ReportScriptError(ParseState& state, const char* message);

// Builders the grammar actions call.
std::int32_t InternName(ParseState& state, const char* text, std::size_t length);
Symbol* ResolveIdentifier(ParseState& state, std::int32_t nameId);
SyntaxNode* MakeNode(ParseState& state, std::int32_t kind, SyntaxNode* c1 = nullptr, SyntaxNode* c2 = nullptr,
                     SyntaxNode* c3 = nullptr, SyntaxNode* c4 = nullptr, SyntaxNode* c5 = nullptr);
SyntaxNode* MakeNamedNode(ParseState& state, std::int32_t kind, Symbol* symbol, SyntaxNode* c1 = nullptr,
                          SyntaxNode* c2 = nullptr, SyntaxNode* c3 = nullptr, SyntaxNode* c4 = nullptr,
                          SyntaxNode* c5 = nullptr);
SyntaxNode* MakeNumber(ParseState& state, float value);
SyntaxNode* MakeSequence(ParseState& state, SyntaxNode* list, SyntaxNode* statement);
SyntaxNode* MakeCall(ParseState& state, Symbol* function, SyntaxNode* args);
SyntaxNode* DeclareArray(ParseState& state, Symbol* symbol, float size);
void BeginFunction(ParseState& state, Symbol* function);
SyntaxNode* EndFunction(ParseState& state);
void AddParam(ParseState& state, Symbol* param);

// Number of arguments in an argument list: 0 for the empty list, else 1 per ArgList link + 1.
int CountArguments(const SyntaxNode* args);

// Parses a whole script text (line ends already normalised; a leading UTF-8 byte-order mark is
// skipped). Errors are printed as they are found and counted in the result's errorCount. With
// `fileName`, each one is also explained on standard error at its file:line:column, and an
// unclosed block comment is warned about. Never null.
std::unique_ptr<ScriptProgram> ParseScriptText(const std::string& text, const char* fileName = nullptr);

// Reads `path` as text: CR LF becomes LF, a lone CR stays (and is then a lexical error), and a
// Ctrl-Z byte ends the text, so scripts saved with DOS line ends read as they always have. False when the file cannot be opened
// or read (a directory, or a file over 1 GiB, counts as unreadable).
bool ReadScriptFile(const std::string& path, std::string& text);
