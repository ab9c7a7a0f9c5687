/*
 * Parses short scripts and checks the syntax trees, error counts and printed messages, without
 * running any of the scripts. Shape turns a tree into one line of text, so the tables can hold the
 * expected trees as strings; ExpressionShape goes from the script to that text for an expression
 * statement. FirstStatement instead returns the node itself, for tests that look at its kind,
 * symbol and children. Node pointers are used only while the ParseOutput they came from is still
 * in scope.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "script_test_support.h"

namespace {
// The first statement of a one-statement script.
const SyntaxNode* FirstStatement(const ScriptProgram& program) {
    // A sequence does not hold its statements directly: run is an index into the program's runs,
    // and element 0 there is the first statement. An empty script has a kEmpty root and gives null
    // here.
    const SyntaxNode* root = program.root;
    if (!root || root->kind != kSequence) return nullptr;
    return program.runs[static_cast<std::size_t>(root->run)][0];
}

// A compact picture of an expression tree: (Add 1 (Mul 2 3)), variables by name.
std::string Shape(const SyntaxNode* node) {
    // A kind that is not listed is drawn as "?", so a new expression kind needs an entry before a
    // table can name it.
    static const std::map<int, const char*> names = {
        {kAdd, "Add"}, {kSub, "Sub"}, {kMul, "Mul"}, {kDiv, "Div"}, {kMod, "Mod"}, {kAnd, "And"},
        {kOr, "Or"}, {kNot, "Not"}, {kNegate, "Neg"}, {kEq, "Eq"}, {kNe, "Ne"}, {kLt, "Lt"},
        {kGt, "Gt"}, {kLe, "Le"}, {kGe, "Ge"}, {kAssign, "Assign"}, {kAddTo, "AddTo"},
        {kModBy, "ModBy"}, {kIncrement, "Inc"}, {kDecrement, "Dec"}, {kCall, "Call"},
        {kArgList, "Args"}, {kRandom, "Random"}, {kInt, "Int"}, {kSin, "Sin"}, {kTime, "Time"},
        {kEmpty, "Empty"}, {kLoad, "Load"}, {kNew, "New"}, {kDelete, "Delete"}, {kStatus, "Status"}};
    // Only a null passed in directly is drawn as "null". Missing children and indexes are left out
    // by the code below.
    if (!node) return "null";
    if (node->kind == kNumber) {
        char text[32];
        // %g drops trailing zeros, so 1.0 is drawn as 1.
        std::snprintf(text, sizeof text, "%g", node->value);
        return text;
    }
    // Reading a variable and assigning to it look the same in the picture, with an index in
    // brackets: a[(Add i 1)].
    if (node->kind == kVarRead || node->kind == kLValue) {
        std::string text = node->symbol->name;
        return node->c1 ? text + "[" + Shape(node->c1) + "]" : text;
    }
    auto name = names.find(node->kind);
    std::string text = "(" + std::string(name == names.end() ? "?" : name->second);
    // A call or a class name stands before the children, as in (Call f (Empty)) or (New cParticle
    // 1 2).
    if (node->symbol) text += " " + node->symbol->name;
    // Absent children leave no mark, so the picture gives their order but not which of c1 to c5
    // they sit in.
    for (const SyntaxNode* child : {node->c1, node->c2, node->c3, node->c4, node->c5})
        if (child) text += " " + Shape(child);
    return text + ")";
}

std::string ExpressionShape(const std::string& text) {
    ParseOutput parsed = ParseCapturing(text);
    EXPECT_EQ(parsed.program->errorCount, 0) << text << "\n" << parsed.out;
    const SyntaxNode* root = parsed.program->root;
    // c2 of the sequence is the statement wanted. In the row that declares f first, that is the
    // call after the declaration.
    const SyntaxNode* statement = root->kind == kSequence ? root->c2 : nullptr;
    if (!statement || statement->kind != kExprStmt) return "not an expression statement";
    return Shape(statement->c1);
}
}

TEST(Grammar, PrecedenceAndAssociativity) {
    // The text must parse without errors and end in an expression statement; otherwise
    // ExpressionShape returns a sentence that matches no shape.
    struct Case { const char* text; const char* shape; };
    // Several rules differ from C. "&&" and "||" share one level and group from the left, so a ||
    // b && c becomes (And (Or a b) c). Assignment binds tighter than comparisons and logic but
    // looser than arithmetic: x = 5 < 2 stores 5 and compares afterwards. Prefix and postfix "++"
    // give the same node, and a unary plus leaves none. Argument lists nest to the right, as in
    // (Args 1 (Args 2 3)) for three arguments.
    const Case cases[] = {
        {"1 + 2 * 3;", "(Add 1 (Mul 2 3))"},
        {"1 - 2 - 3;", "(Sub (Sub 1 2) 3)"},
        {"8 / 4 / 2;", "(Div (Div 8 4) 2)"},
        {"7 % 3 * 2;", "(Mul (Mod 7 3) 2)"},
        {"a && b || c;", "(Or (And a b) c)"},
        {"a || b && c;", "(And (Or a b) c)"},
        {"a < b && c == d;", "(And (Lt a b) (Eq c d))"},
        {"-x * y;", "(Mul (Neg x) y)"},
        {"-x + -2;", "(Add (Neg x) (Neg 2))"},
        {"+x;", "x"},
        {"!a && b;", "(And (Not a) b)"},
        {"x = y = 3;", "(Assign x (Assign y 3))"},
        {"a == b = 3;", "(Eq a (Assign b 3))"},
        {"x = 5 < 2;", "(Lt (Assign x 5) 2)"},
        {"x += y %= 2;", "(AddTo x (ModBy y 2))"},
        {"a[i + 1] = b[2];", "(Assign a[(Add i 1)] b[2])"},
        {"x++;", "(Inc x)"},
        {"++x;", "(Inc x)"},
        {"--a[1];", "(Dec a[1])"},
        {"1 + 2 > 3 - 4;", "(Gt (Add 1 2) (Sub 3 4))"},
        {"f();", "(Call f (Empty))"},
        {"function f(a, b, c) {} f(1, x = 2, 3);", "(Call f (Args 1 (Args (Assign x 2) 3)))"},
        {"random(1, 2) + rnd;", "(Add (Random 1 2) (Random))"},
        {"int(sin(time));", "(Int (Sin (Time)))"},
        {"(1 + 2) * 3;", "(Mul (Add 1 2) 3)"},
        {"o = load(\"car\");", "(Assign o (Load car))"},
        {"o = load(\"car\", 2);", "(Assign o (Load car 2))"},
        {"new cLight;", "(New cLight)"},
        {"new cParticle(1, 2);", "(New cParticle 1 2)"},
        {"delete cObject(o);", "(Delete cObject o)"},
        {"status keystate(65);", "(Status keystate 65)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ExpressionShape(c.text), c.shape);
    }
}

TEST(Grammar, EntityStatementFormsPerKeyword) {
    // forms lists the accepted argument counts as digits: "31" means three arguments or one, but
    // not none, two or four.
    struct Keyword { const char* word; int kind; const char* forms; };
    const Keyword keywords[] = {
        {"object", kObjectCmd, "43210"}, {"deform", kDeformCmd, "4321"}, {"framer", kFramerCmd, "43210"},
        {"light", kLightCmd, "31"},      {"texgfx", kTexgfxCmd, "321"},  {"water", kWaterCmd, "3210"},
        {"fluide", kFluidCmd, "43210"},  {"shadow", kShadowCmd, "43210"}, {"blur", kBlurCmd, "43210"},
        {"bloom", kBloomCmd, "43210"},   {"glow", kGlowCmd, "43210"},    {"csg", kCsgCmd, "43210"},
        {"flare", kFlareCmd, "4321"},    {"particle", kParticleCmd, "341"},
    };
    // The index equals the number of arguments. The single argument is written without
    // parentheses.
    const char* formText[] = {" 3 cmd;", " 3 cmd 5;", " 3 cmd(5, 6);", " 3 cmd(5, 6, 7);", " 3 cmd(5, 6, 7, 8);"};
    for (const Keyword& keyword : keywords) {
        for (int form = 0; form <= 4; ++form) {
            std::string text = std::string(keyword.word) + formText[form];
            SCOPED_TRACE(text);
            // The count becomes a digit that is looked up in forms. For "light", form 2 searches
            // "31" for '2', finds nothing, and so one syntax error is expected.
            bool accepted = std::string(keyword.forms).find(char('0' + form)) != std::string::npos;
            ParseOutput parsed = ParseCapturing(text);
            EXPECT_EQ(parsed.program->errorCount, accepted ? 0 : 1);
            EXPECT_EQ(parsed.out, accepted ? "" : "Script error\nline 1: syntax error\n");
            // A rejected statement has no tree worth checking.
            if (!accepted) continue;
            const SyntaxNode* node = FirstStatement(*parsed.program);
            ASSERT_TRUE(node);
            EXPECT_EQ(node->kind, keyword.kind);
            EXPECT_EQ(node->symbol->name, "cmd");
            // The entity number is c1, and the arguments follow in c2 to c5.
            EXPECT_EQ(Shape(node->c1), "3");
            const SyntaxNode* args[] = {node->c2, node->c3, node->c4, node->c5};
            // With form 2, c2 and c3 must be set and c4 and c5 null, so unused arguments have to
            // stay null.
            for (int i = 0; i < 4; ++i) EXPECT_EQ(args[i] != nullptr, i < form) << "argument " << i;
            if (form > 0) {
                EXPECT_EQ(Shape(node->c2), "5");
            }
            if (form == 4) {
                EXPECT_EQ(Shape(node->c5), "8");
            }
        }
    }
}

TEST(Grammar, SceneSkyboxAndRadioForms) {
    // shape covers c1 and c2 only. Scene, skybox and radio statements carry no entity number, so
    // their first argument is already c1, while for "light 0 diffuse(1, 1, 1)" c1 is the 0. In
    // rejected rows kind and shape are unused.
    struct Case { const char* text; bool accepted; int kind; const char* shape; };
    // The accepted forms differ by keyword: a scene command takes one argument with or without
    // parentheses, radio only with them, and skybox takes a bare argument or three in parentheses.
    // load wants a quoted name without a dot, and an array size must be a literal number. An array
    // declaration and a return both parse to kEmpty, so neither leaves a node that does anything
    // when the script runs.
    const Case cases[] = {
        {"scene fov 45;", true, kSceneCmd, "45 null"},
        {"scene fov(45, 0);", true, kSceneCmd, "45 0"},
        {"scene fov(45);", true, kSceneCmd, "45 null"},
        {"scene fogcolor(1, 2, 3);", true, kSceneCmd, "1 2"},
        {"scene fade(1, 2, 3, 4, 5);", true, kSceneCmd, "1 2"},
        {"scene fade(1, 2, 3, 4, 5, 6);", false, 0, ""},
        {"scene save;", true, kSceneCmd, "null null"},
        {"skybox set(1, 2, 3);", true, kSkyboxCmd, "1 2"},
        {"skybox set 1;", true, kSkyboxCmd, "1 null"},
        {"skybox(\"sky\");", true, kSkyboxCmd, "null null"},
        {"skybox sky;", false, 0, ""},
        {"skybox set(1, 2);", false, 0, ""},
        {"radio calc;", true, kRadioCmd, "null null"},
        {"radio lmsize(1);", true, kRadioCmd, "1 null"},
        {"radio lmsize(1, 2);", true, kRadioCmd, "1 2"},
        {"radio lmsize 1;", false, 0, ""},
        {"light 0 diffuse(1, 1);", false, 0, ""},
        {"light 0 diffuse(1, 1, 1);", true, kLightCmd, "0 1"},
        {"x = random(5);", false, 0, ""},
        {"o = load(\"car.3ds\");", false, 0, ""},
        {"o = load(car);", false, 0, ""},
        {"x = 1.;", false, 0, ""},
        {"print \"hello\";", true, kPrint, "null null"},
        {"print x + 1;", true, kPrint, "(Add x 1) null"},
        {"array a[10];", true, kEmpty, "null null"},
        {"array a[n];", false, 0, ""},
        {"return x;", true, kEmpty, "null null"},
        {"exit;", true, kExit, "null null"},
        {"sleep 10;", true, kSleep, "10 null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParseOutput parsed = ParseCapturing(c.text);
        EXPECT_EQ(parsed.program->errorCount, c.accepted ? 0 : 1);
        if (!c.accepted) continue;
        const SyntaxNode* node = FirstStatement(*parsed.program);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->kind, c.kind);
        EXPECT_EQ(Shape(node->c1) + " " + Shape(node->c2), c.shape);
    }
    // The quoted name goes into the symbol and not into a child, which is why the table shows
    // "null null" for this statement.
    ParseOutput sky = ParseCapturing("skybox(\"sky\");");
    EXPECT_EQ(FirstStatement(*sky.program)->symbol->name, "sky");
}

TEST(Grammar, StatementsBuildTheirNodes) {
    ParseOutput parsed = ParseCapturing(
        "if (a) b = 1; else { c = 2; d = 3; }\n"
        "while (x < 3) x++;\n"
        "for (i = 0; i < 3; i++) ;\n"
        "if (a) if (b) c = 1; else c = 2;\n");
    ASSERT_EQ(parsed.program->errorCount, 0);
    // The top level has four statements: the empty body of the for belongs to the loop and is not
    // counted.
    const std::vector<SyntaxNode*>& top = parsed.program->runs[std::size_t(parsed.program->root->run)];
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0]->kind, kIf);
    // In an if, c1 is the condition, c2 the branch taken and c3 the else branch. The braces hold
    // two statements, so c3 is a sequence of length 2.
    EXPECT_EQ(top[0]->c3->kind, kSequence);
    EXPECT_EQ(top[0]->c3->runLength, 2);
    EXPECT_EQ(top[1]->kind, kWhile);
    EXPECT_EQ(top[2]->kind, kFor);
    // The loop body is c4. A lone ";" gives a kEmpty node and not a null pointer.
    EXPECT_EQ(top[2]->c4->kind, kEmpty);
    // The else belongs to the nearest if.
    EXPECT_EQ(top[3]->c3, nullptr);
    EXPECT_EQ(top[3]->c2->kind, kIf);
    EXPECT_NE(top[3]->c2->c3, nullptr);

    // An empty script still has a root, so code that walks the tree need not expect null there.
    ParseOutput empty = ParseCapturing("");
    EXPECT_EQ(empty.program->root->kind, kEmpty);
}

TEST(Grammar, SyntaxErrorsReportLineAndRecoverAtTheNextSemicolon) {
    struct Case { const char* text; int errors; const char* out; };
    const Case cases[] = {
        {"x = ;\ny = 1;\n", 1, "Script error\nline 1: syntax error\n"},
        {"a = ;\nb = 2;\nc = ;\n", 2, "Script error\nline 1: syntax error\nScript error\nline 3: syntax error\n"},
        {"x = 1\ny = 2;\n", 1, "Script error\nline 2: syntax error\n"},
        {"x = 1", 1, "Script error\nline 1: syntax error\n"},
        {"x = 1 &\n 2;", 1, "Script error\nline 1: syntax error\n"},
        {"\n\nx = 3 $ 4; y = 1;", 1, "Script error\nline 3: syntax error\n"},
        {"a = \"b\";", 1, "Script error\nline 1: syntax error\n"},
        {"x.y = 1;", 1, "Script error\nline 1: syntax error\n"},
        // Tokens after a recovery are skipped up to the next ";" without further reports.
        {"x = ) ) ( ;\ny = 1;", 1, "Script error\nline 1: syntax error\n"},
        // Errors within three tokens of a recovery are not reported or counted.
        {"x = ;\n= ;\ny = 1;", 1, "Script error\nline 1: syntax error\n"},
        {"x = ;\na = ;\n", 2, "Script error\nline 1: syntax error\nScript error\nline 2: syntax error\n"},
        {"{ x = ; }\ny = 1;", 1, "Script error\nline 1: syntax error\n"},
        {"}", 1, "Script error\nline 1: syntax error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParseOutput parsed = ParseCapturing(c.text);
        EXPECT_EQ(parsed.program->errorCount, c.errors);
        EXPECT_EQ(parsed.out, c.out);
        // Messages go to standard output; the error stream must stay empty.
        EXPECT_EQ(parsed.err, "");
    }
}

TEST(Grammar, ParseStackGrowsTo10000ThenReportsMemoryExhausted) {
    // Each open brace holds two stack entries, so 4900 fit and 6000 do not.
    ParseOutput fits = ParseCapturing(std::string(4900, '{') + std::string(4900, '}'));
    EXPECT_EQ(fits.program->errorCount, 0);
    ParseOutput deep = ParseCapturing("x = 1;\n" + std::string(6000, '{') + std::string(6000, '}') + "\ny = ;");
    EXPECT_EQ(deep.program->errorCount, 1);
    EXPECT_EQ(deep.out, "Script error\nline 2: memory exhausted\n");
    // The open parentheses alone would need 10000 entries, and "x =" already lies beneath them.
    ParseOutput parens = ParseCapturing("x = " + std::string(10000, '(') + "1" + std::string(10000, ')') + ";");
    EXPECT_EQ(parens.out, "Script error\nline 1: memory exhausted\n");
    ParseOutput ifs;
    std::string nested;
    // Unfinished ifs pile up on the stack as well, because each waits for its statement. The text
    // is valid, so the one error comes from its depth alone.
    for (int i = 0; i < 10000; ++i) nested += "if (1) ";
    ifs = ParseCapturing(nested + "x = 1;");
    EXPECT_EQ(ifs.program->errorCount, 1);
    EXPECT_EQ(ifs.out, "Script error\nline 1: memory exhausted\n");
}
