#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ticks.h"
#include "script/lockstep.h"
#include "script/script_thread.h"
#include "script_test_support.h"
#include "support/manual_clock.h"

// The script thread in a fixed-step run, with this test playing the frame loop: StepFixedFrame,
// then a drain by hand. Nothing here sleeps or waits for a while: what the ring holds at each
// frame must follow from the script and the frame number alone.
namespace {
struct Taken {
    std::string name;
    float arg0, arg1;
};

// Takes every occupied slot, answers each with `answer`, and wakes the script, as the drain does.
std::vector<Taken> DrainByHand(float answer) {
    CommandRing& ring = TheCommandRing();
    std::vector<Taken> taken;
    for (;;) {
        const int index = ring.readIndex.load();
        if (ring.LoadClass(index) == kFreeSlot) break;
        taken.push_back({ring.slots[index].name, ring.slots[index].args[0], ring.slots[index].args[1]});
        ring.slots[index].args[0] = answer;
        ring.StoreClass(index, kFreeSlot);
        ring.readIndex.store(index == kRingSlots - 1 ? 0 : index + 1);
    }
    if (!taken.empty()) WakeScript();
    return taken;
}

std::string Show(const std::vector<Taken>& taken) {
    std::string text;
    for (const Taken& t : taken) text += t.name + "(" + std::to_string(int(t.arg0)) + "," + std::to_string(int(t.arg1)) + ") ";
    return text;
}

// Runs `script` on a script thread in a fixed-step run of `stepMs` and returns what each of the
// first `frames` frames drained, the frames numbered from 1.
std::vector<std::string> FramesOf(const std::string& script, double stepMs, int frames) {
    FixedStepClock clock(stepMs);
    TheCommandRing().Reset();
    ParseOutput parsed = ParseCapturing(script);
    EXPECT_EQ(parsed.program->errorCount, 0) << parsed.out;
    pthread_t thread{};
    if (parsed.program->errorCount != 0 || !StartScriptThread(std::move(parsed.program), 1, &thread)) return {};
    std::vector<std::string> shown;
    for (int frame = 1; frame <= frames; ++frame) {
        StepFixedFrame();
        shown.push_back(Show(DrainByHand(float(10 * frame))));
    }
    pthread_join(thread, nullptr);   // every script here ends within its frames
    return shown;
}
}

TEST(Lockstep, FixedStepMovesEngineTimeByTheStepRoundedDown) {
    FixedStepClock clock(1000.0 / 60.0);
    EXPECT_EQ(TickCount(), 0u);
    std::vector<std::uint32_t> ticks;
    for (int i = 0; i < 7; ++i) {
        StepFixedClock();
        ticks.push_back(TickCount());
    }
    EXPECT_EQ(ticks, (std::vector<std::uint32_t>{16, 33, 50, 66, 83, 100, 116}));
}

TEST(Lockstep, EachFrameDrainsExactlyWhatTheScriptPostedUpToItsTime) {
    struct Case {
        const char* what;
        const char* script;
        double step;
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        // Sleeps end on engine time: 32 ms are two 16 ms frames.
        {"sleeps",
         "while (time < 100) { object 0 position(time, 0, 0); sleep 32; } scene done time;",
         16,
         {"position(0,0) ", "position(0,32) ", "", "position(0,64) ", "", "position(0,96) ", "", "done(128,0) "}},
        // Each waited statement is answered by one frame's drain; the script goes on after it.
        {"waited statements",
         "for (i = 0; i < 3; i++) { x = status cCamPX(i); object 1 position(x, 0, 0); } scene done x;",
         16,
         {"cCamPX(0,0) ", "position(1,10) cCamPX(1,0) ", "position(1,20) cCamPX(2,0) ", "position(1,30) done(30,0) "}},
        // A loop that never blocks runs 100000 passes before the first frame and 100000 in each.
        {"loop allowance", "n = 0; while (n < 250000) n++; scene done n;", 16, {"", "done(250000,0) "}},
        {"counted loop allowance", "for (n = 0; n < 250000; n++) ; scene done n;", 16, {"", "done(250000,0) "}},
        {"kept counter allowance", "array a[9]; for (n = 0; n < 250000; n++) a[1] = n; scene done a[1];", 16,
         {"", "done(249999,0) "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FramesOf(c.script, c.step, int(c.frames.size())), c.frames);
    }
}

// The ring's 100 slots fill, the script waits, and each frame's drain makes room for 100 more.
TEST(Lockstep, AFullRingTakesOneFramePerHundredCommands) {
    std::vector<std::string> expected(3);
    for (int i = 0; i < 250; ++i) expected[std::size_t(i / 100)] += "active(" + std::to_string(i) + ",1) ";
    expected[2] += "done(250,0) ";
    EXPECT_EQ(FramesOf("for (i = 0; i < 250; i++) object i active 1; scene done i;", 16, 3), expected);
}
