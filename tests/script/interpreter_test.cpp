/*
 * Runs small scripts and checks the variables they leave behind, the command slots they post and
 * the rules in which the language differs from C. Posts are caught in the list behind
 * CaughtPosts() instead of reaching the ring, and NextAnswer() sets what a waiting post returns.
 * Both are shared between tests, as is the random generator, so a test that depends on them sets
 * them first and puts the answer back to 0. The last test runs a long list of scripts in two ways
 * and demands the same bits from both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/random.h"
#include "platform/ticks.h"
#include "script_test_support.h"
#include "support/manual_clock.h"

namespace {
struct ValueCase {
    const char* script;
    const char* variable;
    float expected;
};

// Each case gets a program of its own, so no variable carries over to the next. The comparison is
// exact, with no tolerance, and a NaN can't be given as the expected value because it equals
// nothing; such cases test the NaN inside the script instead.
void ExpectValues(const ValueCase* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const ValueCase& c = cases[i];
        SCOPED_TRACE(c.script);
        std::unique_ptr<ScriptProgram> program = RunScript(c.script);
        EXPECT_EQ(ValueOf(*program, c.variable), c.expected) << c.variable;
    }
}

// Builds the slot a script should post. The memset also clears any padding, which matters because
// the tests compare whole slots with memcmp. The name is cut to leave room for its terminator. The
// number of args is not checked, so it must not exceed what the slot holds.
CommandSlot Expected(int classCode, const char* name, std::vector<float> args) {
    CommandSlot slot;
    std::memset(&slot, 0, sizeof slot);
    slot.classCode = static_cast<std::uint8_t>(classCode);
    std::memcpy(slot.name, name, std::min(std::strlen(name), sizeof slot.name - 1));
    for (std::size_t i = 0; i < args.size(); ++i) slot.args[i] = args[i];
    return slot;
}
}

// Truncation is what separates the cases: 0.5 is true in "if (0.5)" but becomes 0 in "if (0.5 &&
// 1)", and "!0.5" is 1. In "a = 0.5 && 1" the script reads as (a = 0.5) && 1, so a keeps 0.5. A
// NaN is not equal to 0.0 and truncates to a nonzero integer, so it counts as true under both
// rules.
TEST(Interpreter, TruthRules) {
    const ValueCase cases[] = {
        // Loops and ifs test the float against 0.0; "&&", "||" and "!" truncate first.
        {"n = 0; w = 0.5; while (w) { n = n + 1; w = 0; }", "n", 1.0f},
        {"a = (0.5 && 1);", "a", 0.0f},
        {"a = 0.5 && 1;", "a", 0.5f},               // the assignment binds tighter
        {"a = (0.5 || 0.9);", "a", 0.0f},
        {"a = (1.5 && -1.2);", "a", 1.0f},
        {"a = !0.5;", "a", 1.0f},
        {"a = !2;", "a", 0.0f},
        {"b = 0; if (0.5) b = 1;", "b", 1.0f},
        {"b = 0; if (0.5 && 1) b = 1;", "b", 0.0f},
        {"b = 0; if (sqrt(-1)) b = 1;", "b", 1.0f},
        {"b = !sqrt(-1);", "b", 0.0f},
        {"b = 2; if (0) b = 1;", "b", 2.0f},
        {"b = 2; if (0) b = 1; else b = 3;", "b", 3.0f},
        {"n = 0; for (i = 0.25; i; i = 0) n++;", "n", 1.0f},
    };
    ExpectValues(cases, sizeof cases / sizeof cases[0]);
}

// There is no short cut as in C. In "r = (a++ && a++)" the two sides yield 1 and 2, because a++
// gives the new value, so r is 1 and a ends at 2.
TEST(Interpreter, BothSidesOfAndAndOrAlwaysRun) {
    const ValueCase cases[] = {
        {"r = 0 && (x = 3);", "x", 3.0f},
        {"r = (0 && (x = 3));", "r", 0.0f},
        {"r = 1 || (y = 4);", "y", 4.0f},
        {"r = (1 || (y = 4));", "r", 1.0f},
        {"a = 0; r = a++ && a++;", "a", 2.0f},
        {"a = 0; r = (a++ && a++);", "r", 1.0f},
    };
    ExpectValues(cases, sizeof cases / sizeof cases[0]);
}

// "%" works on truncated integers: 7.9 % 2.5 is 7 % 2 = 1, and a divisor that truncates to 0, such
// as 0.5, gives 0. INT32_MIN % -1, which overflows in C, gives 0 as well. NaN % 3 is -2147483648 %
// 3 = -2. The math functions are expected to compute in double and round each result to float
// before the next operation, hence the cast around every call.
TEST(Interpreter, Arithmetic) {
    const ValueCase cases[] = {
        {"x = 7; x %= 3;", "x", 1.0f},
        {"x = -7 % 3;", "x", -1.0f},
        {"x = 7 % -3;", "x", 1.0f},
        {"x = 7.9 % 2.5;", "x", 1.0f},
        {"x = 5 % 0;", "x", 0.0f},
        {"x = 5; x %= 0.5;", "x", 0.0f},
        {"x = -2147483648 % -1;", "x", 0.0f},
        {"x = sqrt(-1) % 3;", "x", -2.0f},            // NaN truncates to INT32_MIN
        {"x = 1 / 0;", "x", INFINITY},
        {"x = 2 * 3 + 4 / 8 - 1;", "x", 5.5f},
        {"x = int(-2.7);", "x", -2.0f},
        {"x = int(2.7);", "x", 2.0f},
        {"x = int(sqrt(-1));", "x", -2147483648.0f},
        {"x = -(3);", "x", -3.0f},
        {"x = 0.1 + 0.2;", "x", 0.1f + 0.2f},
        {"x = sin(1);", "x", static_cast<float>(std::sin(1.0))},
        {"x = cos(0.5) + tan(0.25);", "x", static_cast<float>(std::cos(0.5)) + static_cast<float>(std::tan(0.25))},
        {"x = asin(0.5) * acos(0.5) - atan(2);", "x",
         static_cast<float>(std::asin(0.5)) * static_cast<float>(std::acos(0.5)) - static_cast<float>(std::atan(2.0))},
        {"x = sqrt(2);", "x", std::sqrt(2.0f)},
        {"x = 3; x += 2; x *= 4; x -= 1; x /= 2;", "x", 9.5f},
        {"x = (1 < 2) + (2 <= 2) + (3 > 4) + (4 >= 4) + (5 == 5) + (5 != 5);", "x", 4.0f},
        {"x = (sqrt(-1) == sqrt(-1));", "x", 0.0f},
        {"x = (sqrt(-1) != sqrt(-1));", "x", 1.0f},
    };
    ExpectValues(cases, sizeof cases / sizeof cases[0]);
    // 1e10 is the number 1 and the identifier e10.
    EXPECT_EQ(ParseCapturing("x = int(1e10);").program->errorCount, 1);
}

// Several results differ from C. A postfix x++ yields the new value, so "y = x++" gives 2.
// Assignment binds tighter than comparison, so "x = 5 < 2" stores 5. A call evaluates its
// arguments from left to right (x = 1, then x + 2 = 3), but the body does not run and the call
// yields 0. The operands of print and return are not evaluated either, so their x++ and x = 4
// leave x alone.
TEST(Interpreter, IncrementsAssignmentsAndCalls) {
    const ValueCase cases[] = {
        {"x = 1; y = x++;", "y", 2.0f},
        {"x = 1; y = x++;", "x", 2.0f},
        {"x = 1; y = ++x;", "y", 2.0f},
        {"x = 1; y = x--;", "y", 0.0f},
        {"x = 1; print x++;", "x", 1.0f},
        {"x = 1; print \"x\";", "x", 1.0f},
        {"x = y = 3;", "x", 3.0f},
        {"x = 5 < 2;", "x", 5.0f},
        {"b = 2; a = (b == (b = 3));", "a", 0.0f},
        {"function f(a) { } f(x = 5);", "x", 5.0f},
        {"function f(a) { } y = 7; y = f(x = 5);", "y", 0.0f},
        {"function f(a, b) { } f(x = 1, x = x + 2);", "x", 3.0f},
        {"function f(a) { x = 9; return 4; } x = 1; f(2);", "x", 1.0f},
        {"x = 0; return x = 4;", "x", 0.0f},
        {"s = 0; for (i = 0; i < 5; i++) s += i;", "s", 10.0f},
        {"s = 0; i = 10; while (i > 0) { s = s + i; i = i - 3; }", "s", 22.0f},
    };
    ExpectValues(cases, sizeof cases / sizeof cases[0]);

    // The clock is fixed for the run. 123456 is below 2^24, so a float holds it exactly and the
    // comparison can be exact.
    ManualClock clock(123456);
    EXPECT_EQ(ValueOf(*RunScript("t = time;"), "t"), 123456.0f);
}

// The index is truncated, so 1.9 means 1, while NaN falls outside the array. In "a[i++]++" the
// index is evaluated once to read and once to store: it reads a[1] = 0 and stores 1 in a[2],
// leaving i at 2. With "+= 3" the same path puts 3 in a[2], so 2 * 10 + 3 = 23.
TEST(Interpreter, ArraysReadZeroOutsideAndIgnoreWritesThere) {
    const ValueCase cases[] = {
        {"array a[3]; a[1] = 4; x = a[1];", "x", 4.0f},
        {"array a[3]; a[1.9] = 4; x = a[1];", "x", 4.0f},
        {"array a[3]; x = a[2];", "x", 0.0f},
        {"array a[3]; a[3] = 4; a[-1] = 5; x = a[3] + a[-1] + a[0] + a[1] + a[2];", "x", 0.0f},
        {"array a[3]; a[sqrt(-1)] = 4; x = a[sqrt(-1)] + a[0];", "x", 0.0f},
        {"array a[3]; a = 7; x = a[0];", "x", 7.0f},     // a name without index is element 0
        {"array a[3]; a[0] = 6; x = a;", "x", 6.0f},
        {"array a[0]; a[0] = 6; x = a[0] + a;", "x", 6.0f - 6.0f},
        {"x = 2; y = x[5];", "y", 2.0f},                 // no storage: the index is not evaluated
        {"x = 2; i = 0; y = x[i++]; z = i;", "z", 0.0f},
        // Reading and storing each evaluate the index: here twice.
        {"array a[5]; i = 0; a[i++]++; x = i;", "x", 2.0f},
        {"array a[5]; i = 0; a[i++]++; x = a[2] * 10 + a[1];", "x", 10.0f},
        {"array a[5]; i = 0; a[i++] += 3; x = i * 10 + a[2];", "x", 23.0f},
        // An assignment evaluates its value before the index.
        {"array a[3]; i = 0; a[i] = i = 2; x = a[2];", "x", 2.0f},
    };
    ExpectValues(cases, sizeof cases / sizeof cases[0]);
}

TEST(Interpreter, RandomNumbers) {
    // The draws come in source order: rnd takes the first and divides it by 32767, random(0,
    // 32767) takes the second modulo 32768, which leaves 18467 unchanged.
    SeedRandom(1);
    std::unique_ptr<ScriptProgram> program = RunScript("a = rnd; b = random(0, 32767);");
    // The generator's first two results from seed 1 are 41 and 18467.
    EXPECT_EQ(ValueOf(*program, "a"), static_cast<float>(41 / 32767.0));
    EXPECT_EQ(ValueOf(*program, "b"), 18467.0f);

    SeedRandom(12345);
    // A fixed seed keeps the run repeatable. The 600 values of random(3, 5) are counted per value,
    // so the three counters must all be used and add up to 600; lo and hi show that rnd spreads
    // over nearly the whole range from 0 to 1.
    program = RunScript(
        "array c[10]; bad = 0; lo = 1; hi = 0;\n"
        "for (i = 0; i < 600; i++) {\n"
        "  r = random(3, 5); c[r] = c[r] + 1; if (r < 3 || r > 5 || r != int(r)) bad = 1;\n"
        "  u = rnd; if (u < lo) lo = u; if (u > hi) hi = u; if (u < 0 || u > 1) bad = 1;\n"
        "}\n"
        "n3 = c[3]; n4 = c[4]; n5 = c[5];\n"
        "d = random(5, 4); e = random(5, 3); f = random(-3, -3); g = random(2.9, 3.9);\n");
    EXPECT_EQ(ValueOf(*program, "bad"), 0.0f);
    EXPECT_GT(ValueOf(*program, "n3"), 0.0f);
    EXPECT_GT(ValueOf(*program, "n4"), 0.0f);
    EXPECT_GT(ValueOf(*program, "n5"), 0.0f);
    EXPECT_EQ(ValueOf(*program, "n3") + ValueOf(*program, "n4") + ValueOf(*program, "n5"), 600.0f);
    EXPECT_LT(ValueOf(*program, "lo"), 0.1f);
    EXPECT_GT(ValueOf(*program, "hi"), 0.9f);
    // The range size is hi - lo + 1. For random(5, 4) it is 0 and the result is lo; for random(5,
    // 3) it is -1, whose remainder is 0, so lo comes back again.
    EXPECT_EQ(ValueOf(*program, "d"), 5.0f);
    EXPECT_EQ(ValueOf(*program, "e"), 5.0f);
    EXPECT_EQ(ValueOf(*program, "f"), -3.0f);
    // The bounds 2.9 and 3.9 are truncated to 2 and 3, so the result is a whole number.
    float g = ValueOf(*program, "g");
    EXPECT_TRUE(g == 2.0f || g == 3.0f);
}

// With hi below lo the modulus hi - lo + 1 is negative and the C remainder keeps the sign of the
// draw: random(10, 3) covers 10..15, every value of it and nothing else.
TEST(Interpreter, RandomWithHiBelowLoFollowsTheRemainderOfANegativeModulus) {
    // The modulus is 3 - 10 + 1 = -6, and a draw that is not negative leaves a remainder of 0 to
    // 5. That makes six possible values, one counter each.
    SeedRandom(7);
    std::unique_ptr<ScriptProgram> program = RunScript(
        "array c[20]; bad = 0;\n"
        "for (i = 0; i < 1000; i++) { r = random(10, 3); if (r < 10 || r > 15) bad = 1; else c[r] = c[r] + 1; }\n"
        "n10 = c[10]; n11 = c[11]; n12 = c[12]; n13 = c[13]; n14 = c[14]; n15 = c[15];\n");
    EXPECT_EQ(ValueOf(*program, "bad"), 0.0f);
    float total = 0;
    for (const char* name : {"n10", "n11", "n12", "n13", "n14", "n15"}) {
        EXPECT_GT(ValueOf(*program, name), 0.0f) << name;
        total += ValueOf(*program, name);
    }
    EXPECT_EQ(total, 1000.0f);
}

// Reaching "done = 1" is the check: a negative length read as a huge unsigned one would keep the
// script asleep.
TEST(Interpreter, NegativeAndNaNSleepsReturn) {
    std::unique_ptr<ScriptProgram> program = RunScript("sleep -5; sleep 0 - 1000000; sleep sqrt(-1); sleep 0.5; done = 1;");
    EXPECT_EQ(ValueOf(*program, "done"), 1.0f);
}

// For the kinds that name a numbered thing, that number goes in args[0] and the values follow:
// "object 3 position(1, 2, 3)" posts 3, 1, 2, 3. Scene, skybox and radio have no number, so their
// values start at args[0]. The string in skybox("sky") becomes the slot's name, and a name of 26
// letters is cut to 22.
TEST(Interpreter, SceneStatementsPostZeroedSlotsWithoutWaiting) {
    struct Case { const char* script; CommandSlot slot; };
    const Case cases[] = {
        {"object 3 position(1, 2, 3);", Expected(1, "position", {3, 1, 2, 3, 0})},
        {"object 3 active;", Expected(1, "active", {3})},
        {"o = 2; object o + 1 active o * 2;", Expected(1, "active", {3, 4})},
        {"deform 1 speed(1, 2, 3, 4);", Expected(9, "speed", {1, 1, 2, 3, 4})},
        {"scene wantfps 30;", Expected(0, "wantfps", {30})},
        {"scene fade(1, 2, 3, 4, 5);", Expected(0, "fade", {1, 2, 3, 4, 5})},
        {"scene save;", Expected(0, "save", {})},
        {"skybox rotate(1, 2, 3);", Expected(7, "rotate", {1, 2, 3})},
        {"skybox(\"sky\");", Expected(7, "sky", {})},
        {"flare 0 color 2;", Expected(5, "color", {0, 2})},
        {"light 1 diffuse(1, 0.5, 0.25);", Expected(6, "diffuse", {1, 1, 0.5f, 0.25f})},
        {"water 2 speed(7, 8);", Expected(3, "speed", {2, 7, 8})},
        {"bloom 0 settings 1;", Expected(11, "settings", {0, 1})},
        {"blur 0 alpha 1;", Expected(12, "alpha", {0, 1})},
        {"shadow 4 color(1, 2, 3, 4);", Expected(13, "color", {4, 1, 2, 3, 4})},
        {"csg 5 object1 6;", Expected(14, "object1", {5, 6})},
        {"glow 0 settings(1, 2);", Expected(16, "settings", {0, 1, 2})},
        {"fluide 1 defobj 2;", Expected(15, "defobj", {1, 2})},
        {"framer 2 play;", Expected(8, "play", {2})},
        {"texgfx 3 scroll(1, 2, 3);", Expected(2, "scroll", {3, 1, 2, 3})},
        {"particle 4 color(1, 2, 3, 4);", Expected(4, "color", {4, 1, 2, 3, 4})},
        {"radio lmsize(64, 2);", Expected(10, "lmsize", {64, 2})},
        {"radio calc;", Expected(10, "calc", {})},
        {"scene abcdefghijklmnopqrstuvwxyz 1;", Expected(0, "abcdefghijklmnopqrstuv", {1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        RunScript(c.script);
        // Stops the test before the indexing below if nothing was posted, and shows that posts of
        // an earlier case are gone.
        ASSERT_EQ(CaughtPosts().size(), 1u);
        EXPECT_FALSE(CaughtPosts()[0].wait);
        // Comparing the whole slot also covers the arguments the script didn't give and the bytes
        // after the name, which must be zero.
        EXPECT_EQ(std::memcmp(&CaughtPosts()[0].slot, &c.slot, sizeof c.slot), 0)
            << "name " << CaughtPosts()[0].slot.name << " args " << CaughtPosts()[0].slot.args[0] << ","
            << CaughtPosts()[0].slot.args[1] << "," << CaughtPosts()[0].slot.args[4];
    }
}

// These statements need an answer, such as the number of a new object, so they post with wait set
// and their value is what the post returns. A number left out is posted as -1: "delete cObject"
// sends -1, "delete cObject(4)" sends 4.
TEST(Interpreter, LifecycleStatementsWaitAndYieldTheAnswer) {
    struct Case { const char* script; CommandSlot slot; float value; };
    const Case cases[] = {
        {"x = load(\"car\");", Expected(50, "car", {-1}), 7.0f},
        {"x = load(\"car\", 2);", Expected(50, "car", {2}), 7.0f},
        {"x = new cLight;", Expected(52, "cLight", {-1}), 7.0f},
        {"x = new cParticle(2);", Expected(52, "cParticle", {2}), 7.0f},
        {"x = new cParticle(2, 3);", Expected(52, "cParticle", {2, 3}), 7.0f},
        {"x = delete cObject;", Expected(51, "cObject", {-1}), 7.0f},
        {"x = delete cObject(4);", Expected(51, "cObject", {4}), 7.0f},
        {"x = status keystate(65);", Expected(53, "keystate", {65}), 7.0f},
    };
    NextAnswer() = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::unique_ptr<ScriptProgram> program = RunScript(c.script);
        ASSERT_EQ(CaughtPosts().size(), 1u);
        EXPECT_TRUE(CaughtPosts()[0].wait);
        EXPECT_EQ(std::memcmp(&CaughtPosts()[0].slot, &c.slot, sizeof c.slot), 0);
        EXPECT_EQ(ValueOf(*program, "x"), c.value);
    }
    // A negative answer must reach the variable unchanged.
    NextAnswer() = -1;
    EXPECT_EQ(ValueOf(*RunScript("x = new cLight;"), "x"), -1.0f);
    // The answer outlives this test, so it goes back to 0 for those that run later.
    NextAnswer() = 0;
}

// The loop posts (0, 0), (1, 10) and (2, 20) before "done", which must come last.
TEST(Interpreter, StatementsRunInSourceOrder) {
    RunScript("i = 0; while (i < 3) { object i step i * 10; i++; } scene done 1;");
    ASSERT_EQ(CaughtPosts().size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(CaughtPosts()[std::size_t(i)].slot.args[0], float(i));
        EXPECT_EQ(CaughtPosts()[std::size_t(i)].slot.args[1], float(i * 10));
    }
    EXPECT_STREQ(CaughtPosts()[3].slot.name, "done");
}

// Kinds that post no command, such as an addition or a sequence, map to -1, which is no class
// code.
TEST(Interpreter, ClassCodesOfStatementKinds) {
    EXPECT_EQ(ClassCodeOfKind(kSceneCmd), 0);
    EXPECT_EQ(ClassCodeOfKind(kObjectCmd), 1);
    EXPECT_EQ(ClassCodeOfKind(kGlowCmd), 16);
    EXPECT_EQ(ClassCodeOfKind(kStatus), 53);
    EXPECT_EQ(ClassCodeOfKind(kAdd), -1);
    EXPECT_EQ(ClassCodeOfKind(kSequence), -1);
}

TEST(InterpreterDeathTest, ExitEndsTheProcessWithStatusZero) {
    // The threadsafe style starts the test program afresh for the child process instead of going
    // on from a fork, which matters when other tests have used threads. A script that returned
    // instead of exiting would fail the check.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunScript("scene a 1; exit; scene b 2;"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(RunScript("i = 0; while (1) { i++; if (i > 3) exit; }"), ::testing::ExitedWithCode(0), "");
}

// Each script runs once through RunScript and once by walking its parsed tree, from the same seed
// and with the same answer to waiting posts. Variables, array elements and posted slots must then
// agree bit for bit. This compares the two ways with each other, not with known results, so a
// mistake made by both would pass here; the tests above pin the values.
TEST(Interpreter, CompiledRunsAgreeWithTheTreeWalk) {
    // The scripts aim at places where a faster form could drift from the plain rules. In "while (i
    // < 3 && (k = k + 1)) i++" the right side also runs on the test that ends the loop, so k
    // reaches 4, not 3. A loop whose body adds 1 to i as well, up to 10, makes 5 rounds. At
    // 16777216, which is 2^24, adding 1 to a float changes nothing, so a counter kept as an
    // integer would differ there.
    const char* scripts[] = {
        "c = 0; for (i = 0; i < 300; i++) for (j = 0; j < 40; j++) if ((i % 7 == 0 || j % 3 == 1) && !(j % 5 == 2)) c++;",
        "x = 0; i = 0; while (i < 2000) { x = x + sin(i) * 0.5; if (x > 10) x = 0; i++; }",
        "array a[100]; for (k = 0; k < 3; k++) { for (i = 0; i < 120; i++) a[i] = i * 0.5; s = 0; for (i = -5; i < 105; i++) s = s + a[i]; }",
        "a = 0; b = 0; r = (a++ && b++); q = (0 && (b = 5)); p = (1 || (b = 7)); t = (0.5 || 2.5); u = (0.5 && 9);",
        "n = 0; for (i = 0; i < 10; i++) { i = i + 1; n++; } m = 0; for (j = 10; j > 0; j--) m += j % 4;",
        "x = 7; x %= 3; y = -7 % 3; z = 5 % 0; w = 5; w %= 0.5; v = 9; v %= -2; u = sqrt(-1) % 3; q = 10 % x;",
        "array a[5]; i = 0; a[i++]++; a[i++] += 3; a[i] = i = 4; a = 9; a[-1] = 3; b = a + a[4] + a[7];",
        "x = 1; y = x++ + ++x; z = x-- - --x; w = -x * 2; v = !x + !0 + !0.5 + int(-3.5) + int(sqrt(-1));",
        "i = 0; while (i < 10 && i != 5) i++; j = 0; while (0.5 && j < 3) j++; k = 0; while (k < 3 || 0) k++;",
        "a = 1; b = 2; c = (a < b) + (a > b) * 2 + (a <= b) * 4 + (a >= b) * 8 + (a == b) * 16 + (a != b) * 32;",
        "s = 0; for (i = 0; i < 20; i++) { if (i % 2) s += i; else s -= i % 3; if (i == 7) { s *= 2; } }",
        "x = 3; x += (x = 5); y = 2; y *= y += 1; z = 10; z /= 4; t = 1 / 0; n = 0 / 0; m = (n == n);",
        "r = random(1, 6) + rnd; s = random(5, 2); object 1 position(r, s, 1); q = new cLight; p = q && r;",
        "function f(a, b) { } x = 0; f(x = 1, x += 2); y = (f(1, 2) || x); z = asin(0.5) + acos(0.5) + atan(1) + tan(0.5) + cos(1);",
        "x = 0; for (i = 0; i < 5; i = i + 2) x = x + i; for (j = 0; j < 3; j++) ; k = 4; for (k = k; k < 2; k++) ;",
        // Array elements indexed in place: by a constant, a variable or nothing (element 0); fractional,
        // negative, NaN and too large indexes; an empty array; the value before the index.
        "array a[4]; a[2] = 5; a = 3; x = a + a[2] + a[3.7]; i = 1.9; a[i] = 7; y = a[i] * 2; i = -1; a[i] = 9; z = a[i];",
        "array a[4]; i = 4; a[i] = 1; j = sqrt(-1); a[j] = 2; x = a[i] + a[j] + a[1]; i = 0; a[i] = i = 2; y = a[2] + a[0];",
        "array e[0]; e[0] = 4; x = e + e[0]; i = 0; e[i] = 3; y = e[i]; array b[3]; b[0] = 1; z = b[0] + b[-0.5] + b[2.99];",
        "array a[6]; for (i = 0; i < 6; i++) a[i] = i * 0.5; s = 0; for (i = -2; i < 8; i++) s = s + a[i]; t = a[5] - a[i];",
        "array a[6]; for (i = 0; i < 6; i++) { a[i] += i; a[i]++; a[i] *= 3; a[i] -= 0.25; a[i] /= 2; } x = a[5] + a[-1]++;",
        // "x = x op y" run as an update: y may store into x; division by zero; rounding to 32 bits.
        "x = 2; x = x + (x = 5); y = 3; y = y - y++; z = 7; z = z / 0; w = -1; w = w / 0; v = 0; v = v / 0; u = 3; u = u * v;",
        "s = 0; for (i = 0; i < 1000; i++) s = s + 0.1; t = 16777216; t = t + 1; p = 1; for (i = 0; i < 30; i++) p = p * 3.3;",
        "x = 1; x = 2 - x; y = 5; y = y % 3; z = 10; z = z - 1 - 2; i = 16777215; for (n = 0; n < 3; n++) i++; j = 16777216; j++;",
        // Remainders by a constant: both signs, fractional and zero divisors, INT32_MIN, NaN and large values.
        "a = -7; b = a % 3; c = a % -3; d = 7 % -3; e = a % 0.5; f = a % 0; g = -2147483648; h = g % -1; k = g % 7; l = g % 3000000000;",
        "n = sqrt(-1); a = n % 3; b = 16777217; c = b % 10; d = 123456789 % 1000; e = -123456789; f = e % 1000; g = 5.9; h = g % 2.9;",
        "c = 0; for (i = -40; i < 40; i++) { if (i % 7 == -3 || i % 4 == 2) c++; if (!(i % 5 == 0) && i % 3 != 1) c += 10; } x = (c % 9) * 2;",
        "s = 0; for (i = 0; i < 50; i++) { s += (i + 1) % 4; s += i % 6 > 2; s += i % 2.5 <= 0; s += (i % 3 == 1) * 100; } t = i % i;",
        // Remainders tested for equality as integers: fractional, negative, -0 and unreachable targets,
        // divisors 0 and up to 2^24 and beyond, NaN and out-of-range variables.
        "c = 0; for (i = -20; i < 20; i++) { c += (i % 3 == 1.5); c += (i % 3 == -1) * 2; c += (i % 0 == 0) * 4; c += (i % 4 != -0) * 8; }",
        "n = sqrt(-1); a = (n % 3 == -2); b = (n % 3 != -2); g = 3000000000; d = (g % 7 == -2); e = !(g % 7 == -2); f = (g % 7 != 5);",
        "v = 16777215; a = (v % 16777216 == 16777215); b = (v % -16777216 != 16777215); c = (v % 16777217 == v); w = -v;",
        "w = -16777215; a = (w % 16777216 == -16777215); b = (w % 99999999 == w); c = (w % 3 == 16777216); d = !(w % 3 != 0); g = 2147483520; h = (g % 99999999 == 47483540);",
        // No short cuts that could be seen: right sides with effects always run, in conditions too.
        "array a[5]; i = 0; r = (0 && a[i++]); q = (1 || (x = 4)); if (0 && (y = 3)) z = 1; if (1 || (w = 2)) v = 1; k = 0;",
        "i = 0; k = 0; while (i < 3 && (k = k + 1)) i++; j = 0; m = 0; while (j < 3 || (m++ && 0)) j++; n = !(m++ == 1) && !(k++ == 2);",
        // Counted loops whose body stores into the counter in every way there is, or only reads it.
        "n = 0; for (i = 0; i < 20; i++) { i += 2; n++; } m = 0; for (j = 0; j < 20; j++) { j = j * 2; m++; } p = i + j;",
        "array a[30]; n = 0; for (i = 0; i < 20; i++) { a[i] = (i = i + 1); n += i; } for (k = 0; k < 9; k++) k += k % 4; x = k;",
        "function f(v) { } n = 0; for (i = 0; i < 9; i++) { f(i = i + 2); n++; } for (j = 9; j < 12; j++) { j--; j++; n += j; }",
        "n = 0; for (i = 0; i < 10; i++) { object 1 step(i = i + 3); n += i; } for (j = 0; j < 5; j++) if (j == 2) j /= 0.5; x = j;",
        // "&&" and "||" over comparisons made in place: every kind, negated, with NaN, constants and
        // remainders on either side, lazy and not.
        "n = sqrt(-1); a = 1; b = 2; r1 = (!(n < a) && !(n >= a)); r2 = (!(n == n) || 0); r3 = (!(a != a) && (a <= b));",
        "n = sqrt(-1); r1 = (n > 1 || n < 1); r2 = (!(n <= 1) && !(n > 1)); r3 = (1 < 2 && !(3 >= 3)); r4 = (!(2 == b) || b);",
        "c = 0; for (i = -9; i < 9; i++) { if (i % 4 >= 2 || !(i % 3 < 0)) c++; if (!(i % 5 != 1) && !(i % 2 <= -1)) c += 10; }",
        "c = 0; k = 0; for (i = 0; i < 30; i++) { c += (i % 7 == 0 || i % 3 == 1) && !(i % 5 == 2); c += (i > 10 && (k = k + 1)); }",
        "x = 0; n = sqrt(-1); d = (n % 3 == 0 || n % 3 != n % 3); e = (x % 0 == 0 && !(5 % 0 > 0)); f = (0.5 % 1 == 0 || 2);",
        "s = 0; for (i = 0; i < 16777216; i++) { s = s + i; if (i == 4) i = 16777213; } t = 0; for (k = -3; k < 3; k++) t = t * 2 + k;",
    };
    for (const char* text : scripts) {
        SCOPED_TRACE(text);
        // A script that doesn't parse would compare two broken programs, so it counts as a
        // failure, and the remaining scripts still run.
        if (ParseCapturing(text).program->errorCount != 0) {
            ADD_FAILURE() << "does not parse";
            continue;
        }
        SeedRandom(7);
        NextAnswer() = 3;
        std::unique_ptr<ScriptProgram> compiled = RunScript(text);
        // This has to be a copy, because the second run fills the same list again.
        std::vector<CaughtPost> compiledPosts = CaughtPosts();

        SeedRandom(7);
        // The walk below doesn't go through RunScript, so the list is emptied here; otherwise the
        // first run's posts would be counted twice.
        CaughtPosts().clear();
        std::unique_ptr<ScriptProgram> walked = ParseCapturing(text).program;
        Interpreter walker;
        walker.post = &CatchPost;
        walker.Walk(*walked);

        // The symbols are compared by position, so both programs must hold the same number of
        // them.
        ASSERT_EQ(compiled->symbols.size(), walked->symbols.size());
        for (std::size_t i = 0; i < compiled->symbols.size(); ++i) {
            const Symbol& a = compiled->symbols[i];
            const Symbol& b = walked->symbols[i];
            // Comparing bytes lets two equal NaNs match, which == would reject, and tells -0 from
            // 0, which == would not.
            EXPECT_EQ(std::memcmp(&a.value, &b.value, sizeof a.value), 0) << a.name << " " << a.value << " vs " << b.value;
            ASSERT_EQ(a.elements.size(), b.elements.size()) << a.name;
            // An empty vector may have a null data pointer, so memcmp is skipped for plain
            // variables and arrays of size 0.
            EXPECT_TRUE(a.elements.empty() ||
                        std::memcmp(a.elements.data(), b.elements.data(), a.elements.size() * sizeof(float)) == 0)
                << a.name;
        }
        ASSERT_EQ(compiledPosts.size(), CaughtPosts().size());
        for (std::size_t i = 0; i < compiledPosts.size(); ++i)
            EXPECT_EQ(std::memcmp(&compiledPosts[i].slot, &CaughtPosts()[i].slot, sizeof(CommandSlot)), 0);
    }
    NextAnswer() = 0;
}
