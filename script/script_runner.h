#pragma once
#include <pthread.h>

#include <cstdint>
#include <memory>
#include <string>

struct Engine;
struct ScriptProgram;

// Owns the script thread, loads and parses "script.txt", and paces how often the ring is
// drained. One lives in the engine's `scriptRunner` slot.
struct ScriptRunner {
    std::uint8_t threadStarted = 0;
    // The script thread, until it is joined by Stop. A runner released without Stop ("cleanup")
    // detaches it, and the thread outlives the record.
    pthread_t thread{};
    bool joinable = false;
    Engine* engine = nullptr;
    std::uint8_t active = 0;       // the ring is drained only while set
    std::uint32_t nextDrain = 0;   // earliest frameTick of the next drain
    std::int32_t drainInterval = 10;

    ScriptRunner() = default;
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;
    ~ScriptRunner();

    // Releases any previous runner of `engine`, then makes a new one: resets the ring, parses
    // "script.txt" and starts the script thread when the script is free of errors.
    static void Start(Engine& engine);
    // The same with a script parsed already (a reload compiles before it stops the old scene);
    // null or a script with errors starts no thread.
    static void Start(Engine& engine, std::unique_ptr<ScriptProgram> parsed);
    // Ends the script thread of this runner at once, also while it sleeps or waits for a result
    // (and every script thread left running by an earlier "cleanup"), waits until it is gone,
    // and leaves the ring empty; nothing it posted is run. The runner is inactive afterwards.
    void Stop();
    // Marks the ring drainable without a script (tests that post from a thread of their own).
    static ScriptRunner& StartWithoutScript(Engine& engine);
};

// What the script side provides to the runner: parse the file's text (the syntax-error count
// tells whether it may run) and run the parsed script on the calling thread.
// Returns the number of syntax errors; a file that cannot be opened returns -1.
// Messages go to standard output (syntax errors) and standard error (argument counts), so this
// also serves a check of the script without a window.
int ParseScriptFile(const std::string& path);
void RunParsedScript();
// Hands over the script parsed last (null when none), for a thread to own.
std::unique_ptr<ScriptProgram> TakeParsedScript();
