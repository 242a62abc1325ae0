#include "devsim/ChildProcess.h"
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace DevSim {

namespace {

std::vector<char *> Pointers(QList<QByteArray> &strings)
{
    std::vector<char *> pointers;
    for (QByteArray &s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

TChildProcess::~TChildProcess()
{
    if (FPid > 0 && !FReaped) {
        ::kill(FPid, SIGKILL);
        Reap(0);
    }
    FErrNotifier.reset();
    for (int fd : {FStartPipe, FErrPipe})
        if (fd >= 0)
            ::close(fd);
}

void TChildProcess::start(const QString &program, const QStringList &arguments)
{
    FError.clear();
    FErr.clear();
    // Everything the child needs is made before the fork: after it, in a
    // process with threads, only plain system calls are safe.
    QList<QByteArray> args{QFile::encodeName(program)};
    for (const QString &a : arguments)
        args << QFile::encodeName(a);
    QList<QByteArray> env;
    for (const QString &e : FEnvironment.toStringList())
        env << e.toLocal8Bit();
    std::vector<char *> argv = Pointers(args), envp = Pointers(env);
    const QByteArray dir = QFile::encodeName(FDir);

    int started[2], errors[2] = {-1, -1};
    if (::pipe2(started, O_CLOEXEC) != 0) {
        FError = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    if (!FForwardErrors && ::pipe2(errors, O_CLOEXEC) != 0) {
        FError = QString::fromLocal8Bit(std::strerror(errno));
        ::close(started[0]);
        ::close(started[1]);
        return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(FMergeOutput && errors[1] >= 0 ? errors[1] : null, 1);
        if (errors[1] >= 0)
            ::dup2(errors[1], 2);
        if (dir.isEmpty() || ::chdir(dir.constData()) == 0) {
            if (FModifier)
                FModifier();
            ::execvpe(argv[0], argv.data(), envp.data());
        }
        const int error = errno;
        (void)!::write(started[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(started[1]);
    if (errors[1] >= 0)
        ::close(errors[1]);
    if (pid < 0) {
        FError = QString::fromLocal8Bit(std::strerror(errno));
        ::close(started[0]);
        if (errors[0] >= 0)
            ::close(errors[0]);
        return;
    }
    FPid = pid;
    FReaped = false;
    FStartPipe = started[0];
    FErrPipe = errors[0];
    if (FErrPipe >= 0) {
        ::fcntl(FErrPipe, F_SETFL, ::fcntl(FErrPipe, F_GETFL) | O_NONBLOCK);
        FErrNotifier = std::make_unique<QSocketNotifier>(FErrPipe, QSocketNotifier::Read);
        QObject::connect(FErrNotifier.get(), &QSocketNotifier::activated, [this] { Drain(); });
    }
}

bool TChildProcess::waitForStarted(int msecs)
{
    if (FStartPipe < 0)
        return FPid > 0 && FError.isEmpty();
    // The pipe closes on the program's start; a failed start writes its
    // errno first.
    struct pollfd wait = {FStartPipe, POLLIN, 0};
    if (::poll(&wait, 1, msecs) != 1) {
        FError = "not started within " + QString::number(msecs) + " ms";
        return false;
    }
    int error = 0;
    const bool failed = ::read(FStartPipe, &error, sizeof error) == sizeof error;
    ::close(FStartPipe);
    FStartPipe = -1;
    if (failed) {
        FError = QString::fromLocal8Bit(std::strerror(error));
        Reap(0);
    }
    return !failed;
}

bool TChildProcess::waitForFinished(int msecs)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // Read while waiting: a program blocked on a full pipe never ends.
        Drain();
        Reap(WNOHANG);
        if (FReaped)
            return true;
        if (waited.elapsed() >= msecs)
            return false;
        ::usleep(2000);
    }
}

QProcess::ProcessState TChildProcess::state() const
{
    Reap(WNOHANG);
    return FPid > 0 && !FReaped ? QProcess::Running : QProcess::NotRunning;
}

void TChildProcess::kill()
{
    if (FPid > 0 && !FReaped)
        ::kill(FPid, SIGKILL);
}

void TChildProcess::terminate()
{
    if (FPid > 0 && !FReaped)
        ::kill(FPid, SIGTERM);
}

QByteArray TChildProcess::readAllStandardError()
{
    Drain();
    return std::exchange(FErr, {});
}

void TChildProcess::Reap(int options) const
{
    if (FPid <= 0 || FReaped)
        return;
    int status = 0;
    pid_t got;
    do
        got = ::waitpid(FPid, &status, options);
    while (got < 0 && errno == EINTR);
    if (got == FPid) {
        FReaped = true;
        FCrashed = WIFSIGNALED(status);
        FExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else if (got < 0 && errno == ECHILD) {
        FReaped = true;
    }
}

void TChildProcess::Drain()
{
    if (FErrPipe < 0)
        return;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(FErrPipe, buf, sizeof buf);
        if (n > 0) {
            FErr.append(buf, n);
            continue;
        }
        if (n == 0 && FErrNotifier)
            FErrNotifier->setEnabled(false);
        return;
    }
}

} // namespace DevSim
