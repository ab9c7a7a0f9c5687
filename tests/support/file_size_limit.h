#pragma once
#include <signal.h>
#include <sys/resource.h>

// A full disk for the writers under test, without root or a small file system: while it lives,
// no file of this process can grow beyond `bytes` (RLIMIT_FSIZE). SIGXFSZ is ignored, so a write
// past the limit fails with EFBIG (or is cut short) as a write on a full disk fails with ENOSPC.
// Files already larger stay readable; the old limit and signal handling come back at the end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &savedAction_);
        getrlimit(RLIMIT_FSIZE, &saved_);
        struct rlimit limit = saved_;
        limit.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        sigaction(SIGXFSZ, &savedAction_, nullptr);
    }
    bool Active() const { return active_; }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit saved_ {};
    struct sigaction savedAction_ {};
    bool active_ = false;
};

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// Standard error into a pipe while it lives; Text() ends the capture and returns what was
// written. A pipe, unlike a captured file, is not bound by FileSizeLimit. For short messages
// only (the pipe's buffer holds them until they are read).
class StderrPipe {
public:
    StderrPipe() {
        std::fflush(stderr);
        if (pipe(fds_) != 0) return;
        fcntl(fds_[0], F_SETFL, O_NONBLOCK);
        saved_ = dup(2);
        dup2(fds_[1], 2);
    }
    ~StderrPipe() { Text(); }
    std::string Text() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            close(fds_[1]);
            saved_ = -1;
            char buffer[4096];
            ssize_t n;
            while ((n = read(fds_[0], buffer, sizeof buffer)) > 0) text_.append(buffer, std::size_t(n));
            close(fds_[0]);
        }
        return text_;
    }
    StderrPipe(const StderrPipe&) = delete;
    StderrPipe& operator=(const StderrPipe&) = delete;

private:
    int fds_[2] = {-1, -1};
    int saved_ = -1;
    std::string text_;
};
