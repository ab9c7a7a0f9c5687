#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

// One posted command: 44 bytes, copied by value into the ring.
struct CommandSlot {
    std::uint8_t classCode;   // entity class code; kFreeSlot marks a free slot
    char name[23];            // NUL-terminated, at most 22 characters
    float args[5];            // args[0] is the slot index for entity classes, and the result after execution
};
static_assert(sizeof(CommandSlot) == 44, "CommandSlot is a 44-byte record");
static_assert(offsetof(CommandSlot, classCode) == 0 && offsetof(CommandSlot, name) == 1 &&
                  offsetof(CommandSlot, args) == 24,
              "CommandSlot field offsets");

constexpr std::uint8_t kFreeSlot = 99;
constexpr int kRingSlots = 100;
constexpr int kCommandNameMax = 22;

// The ring between the script thread (producer) and the main thread (consumer). No lock: the
// class byte is the hand-over flag, stored with release after the payload and loaded with
// acquire before the payload is read. Everything here is trivially destructible, so a script
// thread still polling at process exit never finds it torn down.
struct CommandRing {
    CommandSlot slots[kRingSlots];
    std::atomic<int> writeIndex{0};   // changed by the script thread only
    std::atomic<int> readIndex{0};    // changed by the main thread only
    // The script line of the statement each slot carries (0 when unknown), written with the
    // payload before the class byte is published; messages about a command name it.
    std::int32_t lines[kRingSlots] = {};

    // Both indexes to 0 and every slot free; only while no thread posts.
    void Reset();

    std::uint8_t LoadClass(int index) const {
        return __atomic_load_n(&slots[index].classCode, __ATOMIC_ACQUIRE);
    }
    void StoreClass(int index, std::uint8_t code) {
        __atomic_store_n(&slots[index].classCode, code, __ATOMIC_RELEASE);
    }
};

// The process-wide ring.
CommandRing& TheCommandRing();

// Script thread: copies `slot` into the ring (waiting while the ring is full) and publishes it.
// With `wait` it blocks until the main thread executed it and returns the command's result
// (args[0] truncated toward zero); without, it returns 0.
int Post(const CommandSlot& slot, bool wait);

// Main thread: true when the slot the drain takes next holds a command.
bool CommandPending();
// Main thread, while it waits out its pacing: returns as soon as a command is pending (true),
// or after `ms` milliseconds with none (false).
bool WaitForPost(int ms);
// Script thread: the script line of the statements it posts next (0: unknown).
void SetPostingLine(int line);

// Stopping script threads from outside (a reload). Every script thread runs under the generation
// it was started in; StopScriptThreads makes every running one stale at once and wakes it. A
// stale thread posts nothing more, and its next or current wait (a full ring, a result, a sleep,
// its loop passes for a frame) ends its script there: it throws ScriptStopped, which only the
// thread's own body catches. Threads that are not script threads (tests posting by hand) are
// never stopped.
struct ScriptStopped {};
// Main thread: every script thread started so far is stale from now on; returns the new
// generation, the one the next script thread runs in.
unsigned StopScriptThreads();
unsigned CurrentScriptGeneration();
// Script thread: marks the calling thread as running in `generation`.
void EnterScriptGeneration(unsigned generation);
// True on a script thread that was stopped; ThrowIfScriptStopped throws ScriptStopped then.
bool ScriptThreadStale();
void ThrowIfScriptStopped();
// Script thread, real time: sleeps `ms` milliseconds, less when stopped (then throws).
void ScriptPause(int ms);

// Fills a zeroed slot: class, name cut to 22 characters, up to five arguments.
CommandSlot MakeCommand(int classCode, const char* name, const float* args = nullptr, int argCount = 0);
