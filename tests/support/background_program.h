#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support/run_program.h"

// A program of the build running beside the test, its output going to files the test reads
// while it runs. The test waits on what the program writes (a line, a file), each wait with a
// generous upper bound; nothing is ever judged by how long it took.
struct BackgroundProgram {
    TempDir scratch;
    pid_t pid = -1;
    int status = -1;   // exit status once it ended by itself, -1 otherwise

    // `program` with `arguments` (quoted where needed) through the shell.
    bool Start(const std::string& program, const std::string& arguments) {
        const std::string command = "exec '" + program + "' " + arguments + " >'" + scratch.path + "/out' 2>'" +
                                    scratch.path + "/err'";
        pid = fork();
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid > 0;
    }
    ~BackgroundProgram() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    BackgroundProgram() = default;
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    std::string Out() const { return ReadWholeFile(scratch.path + "/out"); }
    std::string Err() const { return ReadWholeFile(scratch.path + "/err"); }

    // True once the program ended by itself (its status in `status`).
    bool Ended() {
        if (pid <= 0) return true;
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) != pid) return false;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        pid = -1;
        return true;
    }
};

// Polls `ready` until it holds, the program ended, or `seconds` went by (a bound for a broken
// run, not a speed limit). True when `ready` held.
inline bool WaitFor(BackgroundProgram& program, const std::function<bool()>& ready, int seconds = 120) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (ready()) return true;
        if (program.Ended() || std::chrono::steady_clock::now() > deadline) return ready();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Waits until the program ended by itself (bounded like WaitFor); its exit status, -1 if it
// had to be killed.
inline int WaitForExit(BackgroundProgram& program, int seconds = 120) {
    WaitFor(program, [&] { return program.Ended(); }, seconds);
    return program.status;
}
