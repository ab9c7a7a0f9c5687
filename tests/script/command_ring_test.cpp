/*
 * Checks the command ring, which carries commands from a script thread to the side that runs them,
 * from both ends. The ring tests post from a second thread and empty the slots by hand, so order,
 * wrap-around and returned results show without an engine. The drain tests let a poster finish,
 * then move frameTick and call DrainCommands on a headless engine. The ring behind
 * TheCommandRing() is shared state, so the ring tests call Reset before they start their producer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "commands/drain.h"
#include "core/engine.h"
#include "script/command_ring.h"
#include "script/lockstep.h"
#include "script/script_runner.h"
#include "support/script_poster.h"

namespace {
// Runs the consumer side of the ring by hand, one slot at a time, recording what arrives.
struct ManualConsumer {
    CommandRing& ring = TheCommandRing();
    std::vector<CommandSlot> seen;

    // Returns false without waiting when the slot at readIndex is free, so callers loop and yield.
    // The result goes back in args[0] of the same slot, which is why the slot is copied to seen
    // first: the copy keeps the posted argument.
    bool TakeOne(float result) {
        int index = ring.readIndex.load();
        if (ring.LoadClass(index) == kFreeSlot) return false;
        seen.push_back(ring.slots[index]);
        ring.slots[index].args[0] = result;
        // Freeing the slot hands it back to the posting side, so the result must be in args[0]
        // before this store.
        ring.StoreClass(index, kFreeSlot);
        ring.readIndex.store(index == kRingSlots - 1 ? 0 : index + 1);
        WakeScript();   // as the drain does
        return true;
    }
};
}

TEST(CommandSlot, MakeCommandZeroesAndCutsTheName) {
    const float args[] = {1, 2};
    CommandSlot slot = MakeCommand(1, "averyveryverylongcommandname", args, 2);
    EXPECT_EQ(slot.classCode, 1);
    // The 28-letter name loses "ndname": 22 characters are kept and still end in a terminator.
    EXPECT_EQ(std::string(slot.name), "averyveryverylongcomma");
    EXPECT_EQ(std::strlen(slot.name), 22u);
    EXPECT_EQ(slot.args[0], 1.0f);
    EXPECT_EQ(slot.args[1], 2.0f);
    EXPECT_EQ(slot.args[2], 0.0f);
    EXPECT_EQ(slot.args[4], 0.0f);
}

TEST(CommandRing, OneHundredFiftyPostsAgainstASlowConsumerArriveInOrder) {
    TheCommandRing().Reset();
    std::thread producer([] {
        for (int i = 0; i < 150; ++i) {
            const float args[] = {float(i)};
            Post(MakeCommand(0, "speed", args, 1), false);
        }
    });
    ManualConsumer consumer;
    // The producer fills the ring before the consumer takes anything.
    while (TheCommandRing().LoadClass(kRingSlots - 1) == kFreeSlot) std::this_thread::yield();
    while (consumer.seen.size() < 150)
        if (!consumer.TakeOne(0)) std::this_thread::yield();
    // Joining before the loop above would hang: 150 posts do not fit in the ring, so the producer
    // depends on slots being freed.
    producer.join();
    for (int i = 0; i < 150; ++i) EXPECT_EQ(consumer.seen[i].args[0], float(i)) << i;
    // 150 posts: both indexes went round once and stand at 50.
    EXPECT_EQ(TheCommandRing().writeIndex.load(), 50);
    EXPECT_EQ(TheCommandRing().readIndex.load(), 50);
}

TEST(CommandRing, WaitingPostsReturnTheirResultsAcrossTheWrap) {
    TheCommandRing().Reset();
    std::vector<int> results;
    std::thread producer([&] {
        // A waiting post returns before the next is made. The vector needs no lock, since the test
        // reads it after the join.
        for (int i = 0; i < 120; ++i) results.push_back(Post(MakeCommand(52, "cObject"), true));
    });
    ManualConsumer consumer;
    int taken = 0;
    while (taken < 120)
        if (consumer.TakeOne(float(taken * 3 - 7))) ++taken;
        else std::this_thread::yield();
    producer.join();
    ASSERT_EQ(results.size(), 120u);
    // Results run from -7 up to 119 * 3 - 7 = 350, so the first three are negative.
    for (int i = 0; i < 120; ++i) EXPECT_EQ(results[i], i * 3 - 7);
    EXPECT_EQ(TheCommandRing().writeIndex.load(), 20);
}

TEST(CommandRing, ResultIsTruncatedTowardZero) {
    TheCommandRing().Reset();
    int result = 0;
    std::thread producer([&] { result = Post(MakeCommand(53, "cObject"), true); });
    ManualConsumer consumer;
    while (!consumer.TakeOne(-2.75f)) std::this_thread::yield();
    producer.join();
    EXPECT_EQ(result, -2);
}

TEST(Drain, RunsEveryCommandThroughDispatchAndPacesItself) {
    auto engine = MakeHeadlessEngine();
    ScriptPoster poster;
    poster.Begin([] {
        const float fps[] = {25};
        Post(MakeCommand(0, "wantfps", fps, 1), false);
        const float speed[] = {3, 4};
        Post(MakeCommand(0, "speed", speed, 2), false);
    });
    // Neither post waits for a result, so the poster can finish before anything is drained.
    poster.Join();
    // Not yet due: nothing runs before nextDrain.
    engine->scriptRunner->nextDrain = engine->frameTick + 10;
    DrainCommands(*engine);
    EXPECT_EQ(engine->wantFps, 1000);
    // Reaching nextDrain exactly is enough, and one drain runs both commands.
    engine->frameTick += 10;
    DrainCommands(*engine);
    EXPECT_EQ(engine->wantFps, 25);
    EXPECT_EQ(engine->moveSpeed, 3.0f);
    EXPECT_EQ(engine->turnSpeed, 4.0f);
    EXPECT_EQ(engine->scriptRunner->nextDrain, engine->frameTick + 10);
}

TEST(Drain, EmptyNameIsFreedWithResultZero) {
    auto engine = MakeHeadlessEngine();
    EXPECT_EQ(PostAndWait(*engine, 0, ""), 0);
    EXPECT_TRUE(engine->scriptRunner->active);
}

TEST(Drain, UnknownCommandStopsDrainingForGood) {
    auto engine = MakeHeadlessEngine();
    ScriptPoster poster;
    poster.Begin([] {
        Post(MakeCommand(0, "nosuchthing"), false);
        Post(MakeCommand(0, "stop"), false);
    });
    poster.Join();
    testing::internal::CaptureStdout();
    // Five due drains print the message once, because the first one clears active.
    for (int i = 0; i < 5; ++i) {
        engine->frameTick += 10;
        DrainCommands(*engine);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "script error\nunrecognized command: <nosuchthing>\n");
    EXPECT_EQ(engine->running, 1);   // "stop" never ran
    EXPECT_EQ(engine->scriptRunner->active, 0);
    CommandRing& ring = TheCommandRing();
    EXPECT_EQ(ring.readIndex.load(), 0);
    // The failed command keeps its slot and readIndex stays on it, so "stop" behind it is not
    // reached.
    EXPECT_NE(ring.LoadClass(0), kFreeSlot);
}

TEST(Drain, CleanupFinishesTheSlotsOfItsDrainWithoutTheRunner) {
    auto engine = MakeHeadlessEngine();
    ScriptPoster poster;
    poster.Begin([] {
        Post(MakeCommand(0, "cleanup"), false);
        const float fps[] = {40};
        Post(MakeCommand(0, "wantfps", fps, 1), false);
    });
    poster.Join();
    // Both commands wait for this one drain. "cleanup" releases scriptRunner, yet the drain goes
    // on to "wantfps", so it cannot count on the runner after running a command.
    engine->frameTick += 10;
    DrainCommands(*engine);
    EXPECT_FALSE(engine->scriptRunner);
    EXPECT_EQ(engine->wantFps, 40);
    // Released runner: nothing posted afterwards is consumed, and nothing blocks here.
    ScriptPoster late;
    late.Begin([] { Post(MakeCommand(0, "stop"), false); });
    late.Join();
    engine->frameTick += 10;
    DrainCommands(*engine);
    EXPECT_EQ(engine->running, 1);
}
