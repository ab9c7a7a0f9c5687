/*
 * Parses small scripts and inspects the resulting ScriptProgram: its symbols, its arrays, its tree
 * and its error count. ParseCapturing supplies the program along with what the parse printed,
 * because syntax, memory and nesting errors go to standard output while argument count errors go
 * to standard error. Nothing is executed, so whatever the tests find was built by the parse alone.
 * The ScriptFile fixture at the end covers the step before parsing, where the bytes of a file
 * become script text.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "script_test_support.h"

// A symbol is identified by its name and owner together, where a null owner means top level.
// Assigning x inside f therefore creates a second x, while assigning a finds the parameter that
// already belongs to f.
TEST(SyntaxTree, SymbolsAreScopedByTheirOwnerFunction) {
    ParseOutput parsed = ParseCapturing(
        "x = 1;\n"
        "function f(a, b) { x = 2; a = 3; }\n"
        "y = a;\n");
    ASSERT_EQ(parsed.program->errorCount, 0);
    const ScriptProgram& program = *parsed.program;
    Symbol* f = program.LookupSymbol("f", nullptr);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->type, kFunctionSymbol);
    ASSERT_EQ(f->params.size(), 2u);
    EXPECT_EQ(f->params[0]->name, "a");
    EXPECT_EQ(f->params[1]->name, "b");
    EXPECT_EQ(f->params[0]->owner, f);

    Symbol* topX = program.LookupSymbol("x", nullptr);
    Symbol* innerX = program.LookupSymbol("x", f);
    ASSERT_TRUE(topX && innerX);
    EXPECT_NE(topX, innerX);
    EXPECT_EQ(topX->owner, nullptr);
    EXPECT_EQ(program.LookupSymbol("a", f), f->params[0]);
    // After the body the current function is cleared: this "a" is a new top-level symbol.
    Symbol* topA = program.LookupSymbol("a", nullptr);
    ASSERT_TRUE(topA);
    EXPECT_NE(topA, f->params[0]);
    EXPECT_EQ(topA->declLine, 3);
    EXPECT_EQ(program.LookupSymbol("nothing", nullptr), nullptr);

    // Creation order: x, f, a, b, (x of f), y, (a at top level).
    std::vector<std::string> order;
    // The `next` links run in order of creation, across owners, so a name may appear more than
    // once in the walk.
    for (const Symbol* s = program.firstSymbol; s; s = s->next) order.push_back(s->name);
    EXPECT_EQ(order, (std::vector<std::string>{"x", "f", "a", "b", "x", "y", "a"}));
}

TEST(SyntaxTree, NestedFunctionResetsToTopLevelAndNamesAreSymbols) {
    ParseOutput parsed = ParseCapturing(
        "function f() { function g() { } y = 1; }\n"
        "object 3 position(1, 2, 3);\n"
        "position = 5;\n"
        "o = load(\"car\");\n");
    ASSERT_EQ(parsed.program->errorCount, 0);
    const ScriptProgram& program = *parsed.program;
    Symbol* f = program.LookupSymbol("f", nullptr);
    ASSERT_TRUE(f);
    // g is declared while f is current and so belongs to f. The end of g's body resets the current
    // function to none, not back to f, which is why the y after it lands at top level.
    EXPECT_TRUE(program.LookupSymbol("g", f));
    EXPECT_TRUE(program.LookupSymbol("y", nullptr));
    EXPECT_FALSE(program.LookupSymbol("y", f));
    // Command and file names are ordinary symbols.
    EXPECT_TRUE(program.LookupSymbol("car", nullptr));
    // The command word and the variable assigned later share one symbol, so the walk must meet the
    // name once.
    int positions = 0;
    for (const Symbol* s = program.firstSymbol; s; s = s->next) positions += s->name == "position";
    EXPECT_EQ(positions, 1);
}

TEST(SyntaxTree, ArgumentCountErrorsGoToTheDebugChannel) {
    struct Case { const char* text; int errors; const char* err; };
    // A call is checked when it is parsed, against the parameters known by then. f(1) ahead of the
    // definition is compared with 0 and fails, while f() in the same place passes even though f
    // later takes one parameter.
    const Case cases[] = {
        {"function f(a, b) { }\nf(1, 2);", 0, ""},
        {"function f(a, b) { }\nf(1);", 1,
         "Korvane 2.11 - script error\nline 2\nwrong number of arguments in call to 'f' (1 instead of 2)\n"},
        {"f(1);\nfunction f(a) { }\n", 1,
         "Korvane 2.11 - script error\nline 1\nwrong number of arguments in call to 'f' (1 instead of 0)\n"},
        {"f();\nfunction f(a) { }\n", 0, ""},
        {"x = g(1, 2, 3);", 1,
         "Korvane 2.11 - script error\nline 1\nwrong number of arguments in call to 'g' (3 instead of 0)\n"},
        // Defining twice appends the parameters again.
        {"function f(a) { } function f(b) { } f(1, 2);", 0, ""},
        // Inside its own body the name is a different symbol, with no parameters.
        {"function f(a) { f(1); }", 1,
         "Korvane 2.11 - script error\nline 1\nwrong number of arguments in call to 'f' (1 instead of 0)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParseOutput parsed = ParseCapturing(c.text);
        EXPECT_EQ(parsed.program->errorCount, c.errors);
        EXPECT_EQ(parsed.err, c.err);
        EXPECT_EQ(parsed.out, "");
    }
}

TEST(SyntaxTree, ArgumentCountMessageIsCutTo1024Bytes) {
    // The name alone is longer than the limit, so the cut falls inside it and the rest of the
    // sentence is lost, but the closing newline must survive.
    std::string name(3000, 'n');
    ParseOutput parsed = ParseCapturing(name + "(1);");
    EXPECT_EQ(parsed.program->errorCount, 1);
    ASSERT_EQ(parsed.err.size(), 1022u + 1u);   // text and newline; the terminator makes 1024
    EXPECT_EQ(parsed.err.substr(0, 64), "Korvane 2.11 - script error\nline 1\nwrong number of arguments in ");
    EXPECT_EQ(parsed.err.back(), '\n');
}

TEST(SyntaxTree, ArraysAreZeroFilledAndBounded) {
    struct Case { const char* text; int errors; int count; const char* out; };
    // Sizes are cut to integers, so 2.7 gives 2 elements. 16777216 is the largest single size
    // accepted, and 16777218 is the next value a float can hold. The total is bounded as well:
    // four arrays of 16000000 pass, and a fifth, which would make 80000000, is refused. Declaring
    // a again replaces its size, 3 by 7.
    const Case cases[] = {
        {"array a[5];", 0, 5, ""},
        {"array a[2.7];", 0, 2, ""},
        {"array a[0];", 0, 0, ""},
        {"array a[4000000000];", 0, 0, ""},            // truncates to INT32_MIN: no elements
        {"array a[16777216];", 0, 16777216, ""},
        {"array a[16777218];", 1, 0, "Script error\nline 1: memory exhausted\n"},
        {"\narray a[99999999999];", 0, 0, ""},
        {"array b[16000000]; array c[16000000]; array d[16000000]; array e[16000000];\narray a[16000000];", 1, 0,
         "Script error\nline 2: memory exhausted\n"},
        {"array a[3]; array a[7];", 0, 7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParseOutput parsed = ParseCapturing(c.text);
        EXPECT_EQ(parsed.program->errorCount, c.errors);
        EXPECT_EQ(parsed.out, c.out);
        const Symbol* a = parsed.program->LookupSymbol("a", nullptr);
        // The symbol exists and counts as an array even when its size was refused; it then has
        // zero elements.
        ASSERT_TRUE(a);
        EXPECT_EQ(a->type, kArraySymbol);
        EXPECT_TRUE(a->hasStorage);
        EXPECT_EQ(a->elementCount, c.count);
        ASSERT_EQ(a->elements.size(), std::size_t(c.count));
        // ASSERT stops at the first bad element; EXPECT could report millions of them for the
        // largest case.
        for (float element : a->elements) ASSERT_EQ(element, 0.0f);
    }
}

TEST(SyntaxTree, NestingBeyondTheBoundIsAScriptError) {
    // x = 1 + 1 + ... : a left-deep chain the parse stack does not limit.
    auto chain = [](int terms) {
        std::string text = "y = 1;\nx = 1";
        for (int i = 1; i < terms; ++i) text += "+1";
        return text + ";";
    };
    // Sequence, statement and assignment take three levels above the chain.
    ParseOutput fits = ParseCapturing(chain(kMaxNesting - 3));
    EXPECT_EQ(fits.program->errorCount, 0);
    // The kMaxNesting - 3 terms plus the three levels above them meet the bound exactly, and a
    // depth equal to the bound is still accepted.
    EXPECT_EQ(fits.program->root->depth, kMaxNesting);
    ParseOutput deep = ParseCapturing(chain(kMaxNesting - 2) + "\nz = ;");
    EXPECT_EQ(deep.program->errorCount, 2);
    EXPECT_EQ(deep.out, "Script error\nline 2: nesting too deep\nScript error\nline 3: syntax error\n");
}

TEST(SyntaxTree, StatementListsRecordTheirStatementsInOrder) {
    ParseOutput parsed = ParseCapturing("a = 1; { b = 2; c = 3; } d = 4;");
    ASSERT_EQ(parsed.program->errorCount, 0);
    const SyntaxNode* root = parsed.program->root;
    ASSERT_EQ(root->kind, kSequence);
    // The braces count as one statement of the outer list, so the root has 3 and not 4; b and c
    // are in the block's own run of 2.
    ASSERT_EQ(root->runLength, 3);
    // `run` is an index into the program's `runs`, where a list's statements lie flat and in
    // source order.
    const std::vector<SyntaxNode*>& top = parsed.program->runs[std::size_t(root->run)];
    // From the statement node, c1 is the assignment, and c1 of that is the variable assigned to.
    EXPECT_EQ(top[0]->c1->c1->symbol->name, "a");
    EXPECT_EQ(top[1]->kind, kSequence);
    EXPECT_EQ(top[1]->runLength, 2);
    EXPECT_EQ(top[2]->c1->c1->symbol->name, "d");
    // The tree keeps its left-deep shape as well.
    EXPECT_EQ(root->c2, top[2]);
    // In each sequence node c2 is the latest statement and c1 the list before it. Going down c1
    // three times passes d, the block and a, and ends at the empty list that the sequence grew
    // from.
    EXPECT_EQ(root->c1->c2, top[1]);
    EXPECT_EQ(root->c1->c1->c1->kind, kEmpty);
}

// Gives each test a temporary file of its own, created before the test and removed after it.
class ScriptFile : public ::testing::Test {
protected:
    std::string path;
    void SetUp() override {
        char name[] = "/tmp/korvane_script_XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        // Only the unique name is needed; Write opens the file again by path.
        close(fd);
        path = name;
    }
    void TearDown() override { std::remove(path.c_str()); }
    void Write(const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
};

TEST_F(ScriptFile, ReadAsTextModeDeliveredIt) {
    struct Case { std::string bytes; std::string text; };
    // A "\r\n" pair becomes "\n", while a carriage return without a newline right behind it stays,
    // so "\r\r\n" keeps its first one. The byte 0x1a ends the text, and what follows it is
    // dropped.
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb", "a\rb"},
        {"a\r\r\nb", "a\r\nb"},
        {std::string("x = 1;\x1ay = ;", 13), "x = 1;"},
        {"end\r", "end\r"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Opening for output truncates the file, so no bytes of the previous case remain.
        Write(c.bytes);
        std::string text;
        ASSERT_TRUE(ReadScriptFile(path, text));
        EXPECT_EQ(text, c.text);
    }
    std::string text;
    EXPECT_FALSE(ReadScriptFile(path + ".missing", text));
    // A directory must be reported as a failure, not read as an empty script, since an empty file
    // succeeds above.
    EXPECT_FALSE(ReadScriptFile("/tmp", text));
}
