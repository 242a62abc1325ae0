#pragma once
#include <QString>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// Catches what the code under test writes to standard error while it lives,
// and passes it on to the real standard error as well, so the test log still
// shows it.
class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush(stderr);
        if (::pipe2(FPipe, O_NONBLOCK | O_CLOEXEC) != 0)
            return;
        FSaved = ::dup(STDERR_FILENO);
        ::dup2(FPipe[1], STDERR_FILENO);
    }
    ~StderrCapture()
    {
        Text();
        if (FSaved >= 0) {
            ::dup2(FSaved, STDERR_FILENO);
            ::close(FSaved);
        }
        for (int fd : FPipe)
            if (fd >= 0)
                ::close(fd);
    }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Everything written so far.
    QString Text()
    {
        std::fflush(stderr);
        char buf[4096];
        ssize_t n;
        while (FPipe[0] >= 0 && (n = ::read(FPipe[0], buf, sizeof buf)) > 0) {
            FText += QString::fromLocal8Bit(buf, n);
            if (FSaved >= 0 && ::write(FSaved, buf, size_t(n)) < 0)
                break;
        }
        return FText;
    }

private:
    int FPipe[2] = {-1, -1};
    int FSaved = -1;
    QString FText;
};
