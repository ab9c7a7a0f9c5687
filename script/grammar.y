%{
// The script grammar: LALR(1), with `error` recovery at the next ";". Every action is one call
// to a builder in syntax_tree.cpp, so this file reads as the language.
#include "script/lexer.h"
#include "script/syntax_tree.h"

// The parse stack starts at 200 entries and doubles up to 10000; beyond that the parse ends
// with "memory exhausted".
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
%}

%code requires {
#include <cstdint>
struct ParseState;
struct Symbol;
struct SyntaxNode;
}

%code {
#include "script/script_messages.h"

static int yylex(YYSTYPE* value, YYLTYPE* place, ParseState& state) {
    const int code = state.lexer->Next(*value);
    place->first_line = place->last_line = code ? state.tokenLine : state.endLine;
    place->first_column = place->last_column = code ? state.tokenColumn : state.endColumn;
    return code;
}
static void yyerror(YYLTYPE*, ParseState& state, const char* message) { ReportScriptError(state, message); }

// The node keeps where its name stands, for messages while the script runs and for --check.
static SyntaxNode* At(SyntaxNode* node, const YYLTYPE& place) {
    node->line = place.first_line;
    node->column = place.first_column;
    return node;
}
}

%define api.pure full
%define parse.error custom
%locations
%param { ParseState& state }

%union {
    float number;
    std::int32_t name;
    SyntaxNode* node;
    Symbol* symbol;
}

/* Token codes 258 onwards follow this order; keep it in step with the lexer's tests. */
%token TT_ERROR T_IF T_ELSE T_PRINT T_WHILE T_FOR T_ASSIGN T_EQUAL T_ENDSTMT T_COMMA
%token T_OPENPAR T_CLOSEPAR T_OPENBRACK T_CLOSEBRACK T_BEGINCS T_ENDCS T_FUNCTION T_RETURN
%token T_EXIT T_SLEEP T_SIN T_COS T_TAN T_ASIN T_ACOS T_ATAN T_SQRT T_RANDOM T_TIME T_ARRAY
%token T_INT T_AND T_OR T_NOT T_INCREMENT T_DECREMENT T_ADDTO T_SUBFROM T_DIVBY T_MULBY
%token T_REMFROM T_REMAINDER T_DOT T_COMMAS T_OBJECT T_SCENE T_LOAD T_DELETE T_SKYBOX T_RADIO
%token T_FLUIDE T_WATER T_LIGHT T_FLARE T_BLOOM T_BLUR T_KEYFR T_NEW T_TEXGFX T_PARTICLE
%token T_DEFORM T_STATUS T_SHADOW T_CSG T_GLOW
%token <name> T_ID
%token <number> T_NUM
%token T_GTE T_LTE T_GT T_LT T_NEQUAL T_ADD T_SUB T_DIV T_MUL UMINUS

%precedence UMINUS

%type <node> statement_list statement if_statement optional_else_statement while_statement
%type <node> compound_statement scene_statement expression equal_expression assign_expression
%type <node> add_expression mul_expression simple_expression lvalue exprlist nonempty_exprlist
%type <symbol> identifier

%expect 1

%%

program
    : statement_list                    { state.program.root = $1; }
    ;

statement_list
    : statement_list statement          { $$ = MakeSequence(state, $1, $2); }
    | %empty                            { $$ = MakeNode(state, kEmpty); }
    ;

statement
    : T_ENDSTMT                         { $$ = MakeNode(state, kEmpty); }
    | expression T_ENDSTMT              { $$ = MakeNode(state, kExprStmt, $1); }
    | T_PRINT expression T_ENDSTMT      { $$ = MakeNode(state, kPrint, $2); }
    | T_PRINT T_COMMAS identifier T_COMMAS T_ENDSTMT
                                        { $$ = At(MakeNamedNode(state, kPrint, $3), @3); }
    | if_statement
    | while_statement
    | compound_statement
    | T_SLEEP expression T_ENDSTMT      { $$ = MakeNode(state, kSleep, $2); }
    | T_FUNCTION identifier             { BeginFunction(state, $2); }
      T_OPENPAR identlist T_CLOSEPAR compound_statement
                                        { $$ = EndFunction(state); }
    | T_RETURN expression T_ENDSTMT     { $$ = MakeNode(state, kEmpty); }
    | T_EXIT T_ENDSTMT                  { $$ = MakeNode(state, kExit); }
    | T_ARRAY identifier T_OPENBRACK T_NUM T_CLOSEBRACK T_ENDSTMT
                                        { $$ = DeclareArray(state, $2, $4); }
    | error T_ENDSTMT                   { $$ = MakeNode(state, kErrorStmt); }
    | scene_statement
    ;

/* Entity statements: keyword, slot expression, command name, then the arguments. */
scene_statement
    : T_OBJECT expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kObjectCmd, $3, $2, $5, $7, $9, $11), @3); }
    | T_OBJECT expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kObjectCmd, $3, $2, $5, $7, $9), @3); }
    | T_OBJECT expression identifier T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kObjectCmd, $3, $2, $5, $7), @3); }
    | T_OBJECT expression identifier expression T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kObjectCmd, $3, $2, $4), @3); }
    | T_OBJECT expression identifier T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kObjectCmd, $3, $2), @3); }
    | T_DEFORM expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kDeformCmd, $3, $2, $5, $7, $9, $11), @3); }
    | T_DEFORM expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kDeformCmd, $3, $2, $5, $7, $9), @3); }
    | T_DEFORM expression identifier T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kDeformCmd, $3, $2, $5, $7), @3); }
    | T_DEFORM expression identifier expression T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kDeformCmd, $3, $2, $4), @3); }
    | T_KEYFR expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kFramerCmd, $3, $2, $5, $7, $9, $11), @3); }
    | T_KEYFR expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kFramerCmd, $3, $2, $5, $7, $9), @3); }
    | T_KEYFR expression identifier T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kFramerCmd, $3, $2, $5, $7), @3); }
    | T_KEYFR expression identifier expression T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kFramerCmd, $3, $2, $4), @3); }
    | T_KEYFR expression identifier T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kFramerCmd, $3, $2), @3); }
    | T_LIGHT expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kLightCmd, $3, $2, $5, $7, $9), @3); }
    | T_LIGHT expression identifier expression T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kLightCmd, $3, $2, $4), @3); }
    | T_TEXGFX expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kTexgfxCmd, $3, $2, $5, $7, $9), @3); }
    | T_TEXGFX expression identifier T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kTexgfxCmd, $3, $2, $5, $7), @3); }
    | T_TEXGFX expression identifier expression T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kTexgfxCmd, $3, $2, $4), @3); }
    | T_WATER expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kWaterCmd, $3, $2, $5, $7, $9), @3); }
    | T_WATER expression identifier T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kWaterCmd, $3, $2, $5, $7), @3); }
    | T_WATER expression identifier expression T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kWaterCmd, $3, $2, $4), @3); }
    | T_WATER expression identifier T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kWaterCmd, $3, $2), @3); }
    | T_FLUIDE expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kFluidCmd, $3, $2, $5, $7, $9, $11), @3); }
    | T_FLUIDE expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kFluidCmd, $3, $2, $5, $7, $9), @3); }
    | T_FLUIDE expression identifier T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kFluidCmd, $3, $2, $5, $7), @3); }
    | T_FLUIDE expression identifier expression T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kFluidCmd, $3, $2, $4), @3); }
    | T_FLUIDE expression identifier T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kFluidCmd, $3, $2), @3); }
    | T_SHADOW expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kShadowCmd, $3, $2, $5, $7, $9, $11), @3); }
    | T_SHADOW expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kShadowCmd, $3, $2, $5, $7, $9), @3); }
    | T_SHADOW expression identifier T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kShadowCmd, $3, $2, $5, $7), @3); }
    | T_SHADOW expression identifier expression T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kShadowCmd, $3, $2, $4), @3); }
    | T_SHADOW expression identifier T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kShadowCmd, $3, $2), @3); }
    | T_BLUR expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kBlurCmd, $3, $2, $5, $7, $9, $11), @3); }
    | T_BLUR expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kBlurCmd, $3, $2, $5, $7, $9), @3); }
    | T_BLUR expression identifier T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kBlurCmd, $3, $2, $5, $7), @3); }
    | T_BLUR expression identifier expression T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kBlurCmd, $3, $2, $4), @3); }
    | T_BLUR expression identifier T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kBlurCmd, $3, $2), @3); }
    | T_BLOOM expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kBloomCmd, $3, $2, $5, $7, $9, $11), @3); }
    | T_BLOOM expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kBloomCmd, $3, $2, $5, $7, $9), @3); }
    | T_BLOOM expression identifier T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kBloomCmd, $3, $2, $5, $7), @3); }
    | T_BLOOM expression identifier expression T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kBloomCmd, $3, $2, $4), @3); }
    | T_BLOOM expression identifier T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kBloomCmd, $3, $2), @3); }
    | T_GLOW expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kGlowCmd, $3, $2, $5, $7, $9, $11), @3); }
    | T_GLOW expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kGlowCmd, $3, $2, $5, $7, $9), @3); }
    | T_GLOW expression identifier T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kGlowCmd, $3, $2, $5, $7), @3); }
    | T_GLOW expression identifier expression T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kGlowCmd, $3, $2, $4), @3); }
    | T_GLOW expression identifier T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kGlowCmd, $3, $2), @3); }
    | T_CSG expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kCsgCmd, $3, $2, $5, $7, $9, $11), @3); }
    | T_CSG expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kCsgCmd, $3, $2, $5, $7, $9), @3); }
    | T_CSG expression identifier T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kCsgCmd, $3, $2, $5, $7), @3); }
    | T_CSG expression identifier expression T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kCsgCmd, $3, $2, $4), @3); }
    | T_CSG expression identifier T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kCsgCmd, $3, $2), @3); }
    | T_FLARE expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kFlareCmd, $3, $2, $5, $7, $9, $11), @3); }
    | T_FLARE expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kFlareCmd, $3, $2, $5, $7, $9), @3); }
    | T_FLARE expression identifier T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kFlareCmd, $3, $2, $5, $7), @3); }
    | T_FLARE expression identifier expression T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kFlareCmd, $3, $2, $4), @3); }
    | T_PARTICLE expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kParticleCmd, $3, $2, $5, $7, $9), @3); }
    | T_PARTICLE expression identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kParticleCmd, $3, $2, $5, $7, $9, $11), @3); }
    | T_PARTICLE expression identifier expression T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kParticleCmd, $3, $2, $4), @3); }
    | T_RADIO identifier T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kRadioCmd, $2, $4, $6), @2); }
    | T_RADIO identifier T_OPENPAR expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kRadioCmd, $2, $4), @2); }
    | T_RADIO identifier T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kRadioCmd, $2), @2); }
    | T_SKYBOX identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kSkyboxCmd, $2, $4, $6, $8), @2); }
    | T_SKYBOX identifier expression T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kSkyboxCmd, $2, $3), @2); }
    | T_SKYBOX T_OPENPAR T_COMMAS identifier T_COMMAS T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kSkyboxCmd, $4), @4); }
    | T_SCENE identifier T_OPENPAR expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kSceneCmd, $2, $4, $6), @2); }
    | T_SCENE identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kSceneCmd, $2, $4, $6, $8), @2); }
    | T_SCENE identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression
      T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kSceneCmd, $2, $4, $6, $8, $10), @2); }
    | T_SCENE identifier T_OPENPAR expression T_COMMA expression T_COMMA expression T_COMMA expression
      T_COMMA expression T_CLOSEPAR T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kSceneCmd, $2, $4, $6, $8, $10, $12), @2); }
    | T_SCENE identifier expression T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kSceneCmd, $2, $3), @2); }
    | T_SCENE identifier T_ENDSTMT
          { $$ = At(MakeNamedNode(state, kSceneCmd, $2), @2); }
    ;

while_statement
    : T_WHILE T_OPENPAR expression T_CLOSEPAR statement
                                        { $$ = MakeNode(state, kWhile, $3, $5); }
    | T_FOR T_OPENPAR expression T_ENDSTMT expression T_ENDSTMT expression T_CLOSEPAR statement
                                        { $$ = MakeNode(state, kFor, $3, $5, $7, $9); }
    ;

/* The dangling else binds to the nearest if (the one expected conflict, resolved by shifting). */
if_statement
    : T_IF T_OPENPAR expression T_CLOSEPAR statement optional_else_statement
                                        { $$ = MakeNode(state, kIf, $3, $5, $6); }
    ;

optional_else_statement
    : T_ELSE statement                  { $$ = $2; }
    | %empty                            { $$ = nullptr; }
    ;

compound_statement
    : T_BEGINCS statement_list T_ENDCS  { $$ = $2; }
    ;

/* "&&" and "||" share the lowest level; comparisons bind looser than assignment. */
expression
    : equal_expression
    | expression T_AND equal_expression { $$ = MakeNode(state, kAnd, $1, $3); }
    | expression T_OR equal_expression  { $$ = MakeNode(state, kOr, $1, $3); }
    ;

equal_expression
    : equal_expression T_EQUAL assign_expression  { $$ = MakeNode(state, kEq, $1, $3); }
    | equal_expression T_NEQUAL assign_expression { $$ = MakeNode(state, kNe, $1, $3); }
    | equal_expression T_GT assign_expression     { $$ = MakeNode(state, kGt, $1, $3); }
    | equal_expression T_LT assign_expression     { $$ = MakeNode(state, kLt, $1, $3); }
    | equal_expression T_GTE assign_expression    { $$ = MakeNode(state, kGe, $1, $3); }
    | equal_expression T_LTE assign_expression    { $$ = MakeNode(state, kLe, $1, $3); }
    | assign_expression
    ;

assign_expression
    : lvalue T_ASSIGN assign_expression   { $$ = MakeNode(state, kAssign, $1, $3); }
    | lvalue T_ADDTO assign_expression    { $$ = MakeNode(state, kAddTo, $1, $3); }
    | lvalue T_SUBFROM assign_expression  { $$ = MakeNode(state, kSubFrom, $1, $3); }
    | lvalue T_DIVBY assign_expression    { $$ = MakeNode(state, kDivBy, $1, $3); }
    | lvalue T_MULBY assign_expression    { $$ = MakeNode(state, kMulBy, $1, $3); }
    | lvalue T_REMFROM assign_expression  { $$ = MakeNode(state, kModBy, $1, $3); }
    | add_expression
    ;

add_expression
    : add_expression T_ADD mul_expression { $$ = MakeNode(state, kAdd, $1, $3); }
    | add_expression T_SUB mul_expression { $$ = MakeNode(state, kSub, $1, $3); }
    | mul_expression
    ;

mul_expression
    : mul_expression T_MUL simple_expression       { $$ = MakeNode(state, kMul, $1, $3); }
    | mul_expression T_DIV simple_expression       { $$ = MakeNode(state, kDiv, $1, $3); }
    | mul_expression T_REMAINDER simple_expression { $$ = MakeNode(state, kMod, $1, $3); }
    | simple_expression
    ;

simple_expression
    : identifier                        { $$ = At(MakeNamedNode(state, kVarRead, $1), @1); }
    | lvalue T_INCREMENT                { $$ = MakeNode(state, kIncrement, $1); }
    | lvalue T_DECREMENT                { $$ = MakeNode(state, kDecrement, $1); }
    | T_INCREMENT lvalue                { $$ = MakeNode(state, kIncrement, $2); }
    | T_DECREMENT lvalue                { $$ = MakeNode(state, kDecrement, $2); }
    | identifier T_OPENBRACK expression T_CLOSEBRACK
                                        { $$ = At(MakeNamedNode(state, kVarRead, $1, $3), @1); }
    | T_SUB simple_expression %prec UMINUS
                                        { $$ = MakeNode(state, kNegate, $2); }
    | T_ADD simple_expression           { $$ = $2; }
    | T_NOT simple_expression           { $$ = MakeNode(state, kNot, $2); }
    | T_INT T_OPENPAR expression T_CLOSEPAR  { $$ = MakeNode(state, kInt, $3); }
    | T_SIN T_OPENPAR expression T_CLOSEPAR  { $$ = MakeNode(state, kSin, $3); }
    | T_COS T_OPENPAR expression T_CLOSEPAR  { $$ = MakeNode(state, kCos, $3); }
    | T_TAN T_OPENPAR expression T_CLOSEPAR  { $$ = MakeNode(state, kTan, $3); }
    | T_ASIN T_OPENPAR expression T_CLOSEPAR { $$ = MakeNode(state, kAsin, $3); }
    | T_ACOS T_OPENPAR expression T_CLOSEPAR { $$ = MakeNode(state, kAcos, $3); }
    | T_ATAN T_OPENPAR expression T_CLOSEPAR { $$ = MakeNode(state, kAtan, $3); }
    | T_SQRT T_OPENPAR expression T_CLOSEPAR { $$ = MakeNode(state, kSqrt, $3); }
    | identifier T_OPENPAR exprlist T_CLOSEPAR
                                        { $$ = At(MakeCall(state, $1, $3), @1); NoteCallCount(state, $$); }
    | T_RANDOM                          { $$ = MakeNode(state, kRandom); }
    | T_RANDOM T_OPENPAR expression T_COMMA expression T_CLOSEPAR
                                        { $$ = MakeNode(state, kRandom, $3, $5); }
    | T_TIME                            { $$ = MakeNode(state, kTime); }
    | T_NUM                             { $$ = MakeNumber(state, $1); }
    | T_OPENPAR expression T_CLOSEPAR   { $$ = $2; }
    | T_LOAD T_OPENPAR T_COMMAS identifier T_COMMAS T_COMMA expression T_CLOSEPAR
                                        { $$ = At(MakeNamedNode(state, kLoad, $4, $7), @4); }
    | T_LOAD T_OPENPAR T_COMMAS identifier T_COMMAS T_CLOSEPAR
                                        { $$ = At(MakeNamedNode(state, kLoad, $4), @4); }
    | T_NEW identifier T_OPENPAR expression T_COMMA expression T_CLOSEPAR
                                        { $$ = At(MakeNamedNode(state, kNew, $2, $4, $6), @2); }
    | T_NEW identifier T_OPENPAR expression T_CLOSEPAR
                                        { $$ = At(MakeNamedNode(state, kNew, $2, $4), @2); }
    | T_NEW identifier                  { $$ = At(MakeNamedNode(state, kNew, $2), @2); }
    | T_DELETE identifier T_OPENPAR expression T_CLOSEPAR
                                        { $$ = At(MakeNamedNode(state, kDelete, $2, $4), @2); }
    | T_DELETE identifier               { $$ = At(MakeNamedNode(state, kDelete, $2), @2); }
    | T_STATUS identifier T_OPENPAR expression T_CLOSEPAR
                                        { $$ = At(MakeNamedNode(state, kStatus, $2, $4), @2); }
    ;

lvalue
    : identifier                        { $$ = At(MakeNamedNode(state, kLValue, $1), @1); }
    | identifier T_OPENBRACK expression T_CLOSEBRACK
                                        { $$ = At(MakeNamedNode(state, kLValue, $1, $3), @1); }
    ;

exprlist
    : nonempty_exprlist
    | %empty                            { $$ = MakeNode(state, kEmpty); }
    ;

nonempty_exprlist
    : expression T_COMMA nonempty_exprlist { $$ = MakeNode(state, kArgList, $1, $3); }
    | expression
    ;

/* Parameters join the current function as soon as each one is read. */
identlist
    : nonempty_identlist
    | %empty
    ;

nonempty_identlist
    : identifier                        { AddParam(state, $1); }
      T_COMMA nonempty_identlist
    | identifier                        { AddParam(state, $1); }
    ;

/* Every identifier (variable, command, class or file name) names a symbol of the current
   function, or of the top level outside functions. */
identifier
    : T_ID                              { $$ = ResolveIdentifier(state, $1); }
    ;

%%

// A syntax error: the specified report on standard output, then what was found and what the
// grammar expected there, at its place.
static int yyreport_syntax_error(const yypcontext_t* context, ParseState& state) {
    ReportScriptError(state, "syntax error");
    if (!state.fileName) return 0;
    constexpr int kMostExpected = 4;
    yysymbol_kind_t expected[kMostExpected + 1];
    int count = yypcontext_expected_tokens(context, expected, kMostExpected + 1);
    std::vector<const char*> names;
    if (count > 0 && count <= kMostExpected)
        for (int i = 0; i < count; ++i) names.push_back(yysymbol_name(expected[i]));
    const YYLTYPE* place = yypcontext_location(context);
    ExplainSyntaxError(state, yysymbol_name(yypcontext_token(context)), names, place->first_line,
                       place->first_column);
    return 0;
}

std::unique_ptr<ScriptProgram> ParseScriptText(const std::string& text, const char* fileName) {
    auto program = std::make_unique<ScriptProgram>();
    ParseState state(*program);
    // Editors may start a file with a UTF-8 byte-order mark; it is not part of the script.
    const bool marked = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const std::string body = marked ? text.substr(3) : std::string();
    const std::string& scanned = marked ? body : text;
    state.fileName = fileName;
    state.source = &scanned;
    ScriptLexer lexer(scanned, state);
    state.lexer = &lexer;
    yyparse(state);
    if (fileName && state.commentLine != 0) WarnUnclosedComment(state);
    // An aborted parse leaves no root; the error count already stops the script.
    if (!program->root) program->root = MakeNode(state, kEmpty);
    return program;
}
