/*
 * Runs short script texts through LexScriptText and compares the tokens that come back with
 * expected ones. The tests look at token codes, at the text and number a token carries, and at the
 * line it stands on. A token list closes with an end token of code 0, so expected lists end in 0
 * too. The token names come from the generated grammar header, which ties these tests to the
 * parser's numbering.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "grammar.tab.h"
#include "script/lexer.h"

namespace {
std::vector<int> Codes(const std::string& text) {
    std::vector<int> codes;
    for (const LexedToken& token : LexScriptText(text)) codes.push_back(token.code);
    return codes;
}
}

// Bison numbers named tokens upward from 258, so a token inserted, dropped or moved in the grammar
// shifts all those after it. The last one here, UMINUS, must be 258 + 76 = 334.
TEST(Lexer, TokenCodesFollowTheListedOrderFrom258) {
    const int inOrder[] = {
        TT_ERROR, T_IF, T_ELSE, T_PRINT, T_WHILE, T_FOR, T_ASSIGN, T_EQUAL, T_ENDSTMT, T_COMMA,
        T_OPENPAR, T_CLOSEPAR, T_OPENBRACK, T_CLOSEBRACK, T_BEGINCS, T_ENDCS, T_FUNCTION, T_RETURN,
        T_EXIT, T_SLEEP, T_SIN, T_COS, T_TAN, T_ASIN, T_ACOS, T_ATAN, T_SQRT, T_RANDOM, T_TIME,
        T_ARRAY, T_INT, T_AND, T_OR, T_NOT, T_INCREMENT, T_DECREMENT, T_ADDTO, T_SUBFROM, T_DIVBY,
        T_MULBY, T_REMFROM, T_REMAINDER, T_DOT, T_COMMAS, T_OBJECT, T_SCENE, T_LOAD, T_DELETE,
        T_SKYBOX, T_RADIO, T_FLUIDE, T_WATER, T_LIGHT, T_FLARE, T_BLOOM, T_BLUR, T_KEYFR, T_NEW,
        T_TEXGFX, T_PARTICLE, T_DEFORM, T_STATUS, T_SHADOW, T_CSG, T_GLOW, T_ID, T_NUM, T_GTE,
        T_LTE, T_GT, T_LT, T_NEQUAL, T_ADD, T_SUB, T_DIV, T_MUL, UMINUS};
    // Fatal on purpose: the loop below indexes up to 76 and must not run past a shorter list.
    ASSERT_EQ(sizeof inOrder / sizeof inOrder[0], 77u);
    for (int i = 0; i < 77; ++i) EXPECT_EQ(inOrder[i], 258 + i) << "position " << i;
}

TEST(Lexer, LongestMatchThenFirstRule) {
    struct Case { const char* text; std::vector<int> codes; };
    const Case cases[] = {
        {"x9_y", {T_ID, 0}},
        {"9x", {T_NUM, T_ID, 0}},
        {".5", {T_NUM, 0}},
        {"1.2.3", {T_NUM, T_NUM, 0}},
        {"1e5", {T_NUM, T_ID, 0}},
        {"1.", {T_NUM, T_DOT, 0}},
        {"-1", {T_SUB, T_NUM, 0}},
        {"iff", {T_ID, 0}},
        {"if", {T_IF, 0}},
        {"If", {T_ID, 0}},
        {"rnd", {T_RANDOM, 0}},
        {"random", {T_RANDOM, 0}},
        {"object", {T_OBJECT, 0}},
        {"objects", {T_ID, 0}},
        {"timer integer radios", {T_ID, T_ID, T_ID, 0}},
        {"framer fluide texgfx", {T_KEYFR, T_FLUIDE, T_TEXGFX, 0}},
        {"==", {T_EQUAL, 0}},
        {"=<", {T_ASSIGN, T_LT, 0}},
        {"!=!", {T_NEQUAL, T_NOT, 0}},
        {">=<=><", {T_GTE, T_LTE, T_GT, T_LT, 0}},
        {"+++", {T_INCREMENT, T_ADD, 0}},
        {"+=-=/=*=%=%", {T_ADDTO, T_SUBFROM, T_DIVBY, T_MULBY, T_REMFROM, T_REMAINDER, 0}},
        {"&& ||", {T_AND, T_OR, 0}},
        {"& |", {TT_ERROR, TT_ERROR, 0}},
        {"a\rb", {T_ID, TT_ERROR, T_ID, 0}},
        {"#$:?@\\'^`~", {TT_ERROR, TT_ERROR, TT_ERROR, TT_ERROR, TT_ERROR, TT_ERROR, TT_ERROR, TT_ERROR,
                         TT_ERROR, TT_ERROR, 0}},
        {"\"car\"", {T_COMMAS, T_ID, T_COMMAS, 0}},
        {"(){}[];,.", {T_OPENPAR, T_CLOSEPAR, T_BEGINCS, T_ENDCS, T_OPENBRACK, T_CLOSEBRACK, T_ENDSTMT,
                       T_COMMA, T_DOT, 0}},
        {"a//=b", {T_ID, 0}},
        {"a /* never closed", {T_ID, 0}},
        {"/*/ still inside */x", {T_ID, 0}},
        {" \t a \t", {T_ID, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Codes(c.text), c.codes);
    }
}

TEST(Lexer, ValuesOfNumbersAndIdentifiers) {
    std::vector<LexedToken> tokens = LexScriptText("x9_y 9 .5 1.25 0012 3.40282e38");
    // Seven tokens and the end token, since "3.40282e38" splits in two; checked first because the
    // lines below index up to 7.
    ASSERT_EQ(tokens.size(), 8u);
    EXPECT_EQ(tokens[0].text, "x9_y");
    EXPECT_FLOAT_EQ(tokens[1].number, 9.0f);
    EXPECT_FLOAT_EQ(tokens[2].number, 0.5f);
    EXPECT_FLOAT_EQ(tokens[3].number, 1.25f);
    EXPECT_FLOAT_EQ(tokens[4].number, 12.0f);
    EXPECT_FLOAT_EQ(tokens[5].number, 3.40282f);   // the exponent is an identifier
    EXPECT_EQ(tokens[6].text, "e38");
    EXPECT_EQ(tokens[7].code, 0);

    // The second point cannot continue the number, so "1.2.3" reads as 1.2 and .3. The run of
    // nines is beyond the largest finite float, about 3.4e38, and becomes infinity.
    tokens = LexScriptText("1.2.3 99999999999999999999999999999999999999999999");
    EXPECT_FLOAT_EQ(tokens[0].number, 1.2f);
    EXPECT_FLOAT_EQ(tokens[1].number, 0.3f);
    EXPECT_TRUE(std::isinf(tokens[2].number));
}

TEST(Lexer, CommentsAndNewlinesCountLines) {
    struct Case { const char* text; std::vector<int> codes; int lastLine; };
    const Case cases[] = {
        {"a//b\n", {T_ID, 0}, 2},
        {"a//b", {T_ID, 0}, 1},
        {"/* one\ntwo */ c", {T_ID, 0}, 2},
        {"/* one\n\n\n", {0}, 4},
        {"a\nb\n\nc", {T_ID, T_ID, T_ID, 0}, 4},
        {"a\r\n", {T_ID, TT_ERROR, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<LexedToken> tokens = LexScriptText(c.text);
        std::vector<int> codes;
        for (const LexedToken& token : tokens) codes.push_back(token.code);
        EXPECT_EQ(codes, c.codes);
        EXPECT_EQ(tokens.back().line, c.lastLine);
    }
    std::vector<LexedToken> tokens = LexScriptText("a//b\nc");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].line, 1);
    EXPECT_EQ(tokens[1].text, "c");
    EXPECT_EQ(tokens[1].line, 2);
}
