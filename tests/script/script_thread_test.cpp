#include <gtest/gtest.h>

#include <thread>

#include "script/lockstep.h"
#include "script/script_thread.h"
#include "script_test_support.h"

namespace {
// Plays the main thread: waits for the next occupied ring slot, answers it and frees it.
CommandSlot TakeNextCommand(float answer = 0.0f) {
    CommandRing& ring = TheCommandRing();
    int index = ring.readIndex.load();
    while (ring.LoadClass(index) == kFreeSlot) std::this_thread::yield();
    CommandSlot slot = ring.slots[index];
    ring.slots[index].args[0] = answer;
    ring.StoreClass(index, kFreeSlot);
    ring.readIndex.store(index == kRingSlots - 1 ? 0 : index + 1);
    WakeScript();   // as the drain does
    return slot;
}

// Starts `text` on a real script thread; the caller takes its commands, then Join()s.
struct ScriptThread {
    pthread_t thread{};
    bool started = false;

    explicit ScriptThread(const std::string& text, std::uint32_t seed = 1) {
        TheCommandRing().Reset();
        ParseOutput parsed = ParseCapturing(text);
        EXPECT_EQ(parsed.program->errorCount, 0) << parsed.out;
        if (parsed.program->errorCount != 0) return;   // never wait on a script that cannot start
        started = StartScriptThread(std::move(parsed.program), seed, &thread);
        EXPECT_TRUE(started);
    }
    void Join() {
        if (started) pthread_join(thread, nullptr);
        started = false;
    }
    ~ScriptThread() { Join(); }
};
}

TEST(ScriptThread, PostsInOrderThroughAFullRingAndWaitsForAnswers) {
    ScriptThread script(
        "for (i = 0; i < 150; i++) object i step i * 2;\n"
        "x = load(\"car\");\n"
        "scene done x;\n");
    ASSERT_TRUE(script.started);
    for (int i = 0; i < 150; ++i) {
        CommandSlot slot = TakeNextCommand();
        ASSERT_EQ(slot.classCode, 1);
        ASSERT_STREQ(slot.name, "step");
        ASSERT_EQ(slot.args[0], float(i));
        ASSERT_EQ(slot.args[1], float(2 * i));
    }
    CommandSlot load = TakeNextCommand(42.0f);
    EXPECT_EQ(load.classCode, 50);
    EXPECT_STREQ(load.name, "car");
    EXPECT_EQ(load.args[0], -1.0f);
    CommandSlot done = TakeNextCommand();
    EXPECT_STREQ(done.name, "done");
    EXPECT_EQ(done.args[0], 42.0f);
    script.Join();
    // 152 posts: both indexes went round once and stand at 52.
    EXPECT_EQ(TheCommandRing().writeIndex.load(), 52);
    EXPECT_EQ(TheCommandRing().readIndex.load(), 52);
}

TEST(ScriptThread, SeedsItsOwnGenerator) {
    ScriptThread script("scene r rnd; scene s random(0, 32767);", 1);
    ASSERT_TRUE(script.started);
    EXPECT_EQ(TakeNextCommand().args[0], static_cast<float>(41 / 32767.0));
    EXPECT_EQ(TakeNextCommand().args[0], 18467.0f);
}

TEST(ScriptThread, RunsAHundredThousandStatements) {
    std::string text = "x = 0;\n";
    for (int i = 0; i < 100000; ++i) text += "x = x + 1;\n";
    ScriptThread script(text + "scene done x;");
    ASSERT_TRUE(script.started);
    EXPECT_EQ(TakeNextCommand().args[0], 100000.0f);
}

TEST(ScriptThread, RunsExpressionsNestedToTheBound) {
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer cannot record call stacks past 65,536 frames; the bound itself is
    // covered by the normal and AddressSanitizer builds.
    const int depths[] = {10000};
#else
    const int depths[] = {10000, kMaxNesting - 3};
#endif
    for (int terms : depths) {
        SCOPED_TRACE(terms);
        std::string text = "x = 1";
        for (int i = 1; i < terms; ++i) text += "+1";
        ScriptThread script(text + ";\nscene done x;");
        ASSERT_TRUE(script.started);
        EXPECT_EQ(TakeNextCommand().args[0], float(terms));
    }
    // Nested statements, as deep as the parse stack allows (six entries a level).
    std::string nested;
    for (int i = 0; i < 1600; ++i) nested += "if (1) { ";
    nested += "x = 7;";
    for (int i = 0; i < 1600; ++i) nested += " }";
    ScriptThread script(nested + "\nscene done x;");
    ASSERT_TRUE(script.started);
    EXPECT_EQ(TakeNextCommand().args[0], 7.0f);
}
