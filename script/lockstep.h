#pragma once
#include <cstdint>

// How the script thread waits, and how in fixed-step runs it keeps step with the frames.
//
// The script thread waits in one place, BlockScriptUntil: while the ring is full, while a
// command's result is awaited, while it sleeps on engine time (fixed step) and when it has used
// up its loop passes for the frame (fixed step). The main thread wakes it whenever it may have
// changed what the script waits for (after a drain freed slots, after engine time moved), so
// nobody polls: a waited statement goes on as soon as its answer is written.
//
// Fixed-step runs add the lockstep: before engine time moves and again before the drain, the
// frame loop waits until every script thread is blocked or has ended (StepFixedFrame). What the
// script posted by then is what the frame drains, so what a frame shows follows from the
// script and the frame number alone, not from how the two threads happened to be scheduled.

// A script that never sleeps, waits or fills the ring still lets frames go on: in a fixed-step
// run, after this many loop passes (one per pass of a `while` or `for` body) without a `sleep`
// or a waited statement, it waits for the next frame. Real-time runs have no such limit.
constexpr int kLoopPassesPerFrame = 100000;

using ScriptWaitTest = bool (*)(const void* context);

// Main thread, before it makes a script thread: counts it as running from that moment, so a
// frame never drains before the new thread got as far as its first wait.
void ScriptThreadStarting();
// The thread made after ScriptThreadStarting, at its very start and at its end; or the main
// thread, when no thread could be made after all.
void ScriptThreadBegins();
void ScriptThreadEnds();
void ScriptThreadNeverBegan();

// Script side: returns once `ready(context)` holds; the test runs under the wait's lock, each
// time the main thread wakes the script. Any thread may wait here (tests post from threads of
// their own); only threads begun with ScriptThreadBegins count for the lockstep.
void BlockScriptUntil(ScriptWaitTest ready, const void* context);
// Main thread: every waiting script thread looks at its test again.
void WakeScript();

// Script thread, fixed step: waits until engine time has moved on by `ms`.
void SleepOnEngineTime(std::uint32_t ms);
// Script thread, fixed step: waits until the frame loop has begun the next frame.
void WaitForNextFrame();
// Script thread, when its loop passes for this frame are used up (and, in every run, where a
// stopped script that never waits ends): waits for the next frame in
// a fixed-step run, and sets `passesLeft` to a new allowance either way.
void LoopPassesSpent(int& passesLeft);

// Main thread, fixed step only, at the start of a frame: waits until the script threads are
// blocked, moves engine time one step on, lets them run on what that released (sleeps that
// ended, a new loop allowance) and waits until they are blocked again. Without a fixed step it
// does nothing.
void StepFixedFrame();
