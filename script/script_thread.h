#pragma once
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <memory>

struct ScriptProgram;

// The script thread's stack. Evaluation recurses once per nesting level (statement lists run
// in a loop), and the parser admits at most kMaxNesting levels; a few hundred bytes a level
// fit many times over. Linux commits the pages only as they are touched.
constexpr std::size_t kScriptStackBytes = std::size_t(64) << 20;

// Starts a thread with kScriptStackBytes of stack that seeds its random generator with `seed`
// and runs `program`, which it owns from then on. The thread only ever touches the program,
// its generator and the command ring. It runs in the current script generation, so
// StopScriptThreads (script/command_ring.h) ends it at its next wait. With `joinable` the caller gets the handle to join;
// without, the thread is detached. False when no thread could be made.
bool StartScriptThread(std::unique_ptr<ScriptProgram> program, std::uint32_t seed, pthread_t* joinable = nullptr);

// Script threads whose script has not ended yet (a stopped one counts until it has unwound).
int RunningScriptThreads();
