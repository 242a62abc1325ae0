#include "devsim/ChildProcess.h"
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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

// What the child tells its starter through the status pipe, which closes
// at the exec. A step that fails writes its record with errno and ends the
// child; the set-up hook writes one before and one after it runs, so a hook
// that ends the child shows as a set-up that did not return.
enum TStartStep : int {
    stepParentGone = 1,
    stepDevNull,
    stepDescriptors,
    stepChdir,
    stepSetupEntered,
    stepSetupReturned,
    stepExec,
};
struct TStartRecord {
    int Step;
    int Error;
};

void Tell(int fd, TStartStep step, int error)
{
    const TStartRecord record{step, error};
    ssize_t n;
    do
        n = ::write(fd, &record, sizeof record);
    while (n < 0 && errno == EINTR);
}

[[noreturn]] void Fail(int fd, TStartStep step)
{
    Tell(fd, step, errno);
    ::_exit(127);
}

// A descriptor the child needs, moved above standard input, output and
// error so that setting those up cannot close it; closed at the exec.
int AboveStandard(int fd)
{
    return fd < 0 || fd > 2 ? fd : ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

// Every descriptor from 3 up is closed at the exec: the program holds only
// standard input, output and error, whatever this process had open.
bool CloseTheRestAtExec()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return true;
    // Kernels (and emulators) without it: one by one, up to the limit.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    const rlim_t top = limit.rlim_cur == RLIM_INFINITY ? 1u << 20 : limit.rlim_cur;
    for (rlim_t fd = 3; fd < top; ++fd)
        ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
    return true;
}

QString StepName(int step)
{
    switch (step) {
    case stepParentGone:
        return "the starter was gone";
    case stepDevNull:
        return "opening /dev/null";
    case stepDescriptors:
        return "setting up standard input, output and error";
    case stepChdir:
        return "changing to the working folder";
    case stepExec:
        return "starting the program";
    default:
        return "setting up the child";
    }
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
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child ends with the thread that started it (a test process
        // that dies, a test that forgets it), not orphaned; a parent already
        // gone before this was set would never send the signal.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int status = AboveStandard(started[1]);
        if (::getppid() != parent)
            Fail(status, stepParentGone);
        const int null = AboveStandard(::open("/dev/null", O_RDWR | O_CLOEXEC));
        if (null < 0)
            Fail(status, stepDevNull);
        const int err = AboveStandard(errors[1]);
        if (::dup2(null, 0) < 0 || ::dup2(FMergeOutput && err >= 0 ? err : null, 1) < 0 ||
            (err >= 0 && ::dup2(err, 2) < 0))
            Fail(status, stepDescriptors);
        if (!dir.isEmpty() && ::chdir(dir.constData()) != 0)
            Fail(status, stepChdir);
        if (!CloseTheRestAtExec())
            Fail(status, stepDescriptors);
        if (FModifier) {
            Tell(status, stepSetupEntered, 0);
            FModifier();
            Tell(status, stepSetupReturned, 0);
        }
        ::execvpe(argv[0], argv.data(), envp.data());
        Fail(status, stepExec);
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
    // The pipe closes at the program's start (or the child's end); before
    // that, the child says where it failed.
    QElapsedTimer waited;
    waited.start();
    QByteArray said;
    for (;;) {
        const int left = int(qMax<qint64>(0, msecs - waited.elapsed()));
        struct pollfd wait = {FStartPipe, POLLIN, 0};
        const int ready = ::poll(&wait, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready != 1) {
            FError = "not started within " + QString::number(msecs) + " ms";
            return false;
        }
        char buf[256];
        const ssize_t n = ::read(FStartPipe, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        said.append(buf, n);
    }
    ::close(FStartPipe);
    FStartPipe = -1;
    bool inSetup = false;
    for (qsizetype at = 0; at + qsizetype(sizeof(TStartRecord)) <= said.size(); at += sizeof(TStartRecord)) {
        TStartRecord record{};
        std::memcpy(&record, said.constData() + at, sizeof record);
        if (record.Step == stepSetupEntered) {
            inSetup = true;
        } else if (record.Step == stepSetupReturned) {
            inSetup = false;
        } else {
            FError = StepName(record.Step) + ": " + QString::fromLocal8Bit(std::strerror(record.Error));
            Reap(0);
            return false;
        }
    }
    if (inSetup) {
        FError = "the set-up before the program ended the child";
        Reap(0);
        return false;
    }
    return true;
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

void TChildProcess::closeReadChannel()
{
    Drain();
    FErrNotifier.reset();
    if (FErrPipe >= 0)
        ::close(FErrPipe);
    FErrPipe = -1;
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
