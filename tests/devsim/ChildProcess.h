#pragma once
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <sys/types.h>

namespace DevSim {

// A started program, as much of QProcess as the tests use, with the same
// names. The tests run under qemu-user in the arm64 build, where QProcess
// cannot start anything: Qt asks clone() for a process descriptor
// (CLONE_PIDFD), which the emulator refuses. This one forks plainly.
// Standard input and output are /dev/null; standard error is collected
// while the event loop runs, as QProcess does, or forwarded. The program
// holds no other descriptor of this process, and it is killed when the
// thread that started it ends, so a test that dies leaves nothing running.
// A child that fails before its program runs (the working folder, its
// descriptors, the set-up hook, the exec) is a failed start, and
// errorString() says where and why.
class TChildProcess
{
public:
    TChildProcess() = default;
    ~TChildProcess();
    TChildProcess(const TChildProcess &) = delete;
    TChildProcess &operator=(const TChildProcess &) = delete;

    void setProcessEnvironment(const QProcessEnvironment &environment) { FEnvironment = environment; }
    void setWorkingDirectory(const QString &dir) { FDir = dir; }
    // Runs in the child between the fork and the start of the program, after
    // its working folder and standard descriptors are set up; a hook that
    // ends the child makes the start fail.
    void setChildProcessModifier(const std::function<void()> &modifier) { FModifier = modifier; }
    // ForwardedErrorChannel: standard error is this process's;
    // MergedChannels: standard output is collected with standard error;
    // anything else: standard error alone collected.
    void setProcessChannelMode(QProcess::ProcessChannelMode mode)
    {
        FForwardErrors = mode == QProcess::ForwardedErrorChannel;
        FMergeOutput = mode == QProcess::MergedChannels;
    }

    void start(const QString &program, const QStringList &arguments);
    // Whether the program itself runs: false when it could not be started.
    bool waitForStarted(int msecs = 30000);
    bool waitForFinished(int msecs = 30000);
    QProcess::ProcessState state() const;
    qint64 processId() const { return FPid; }
    void kill();
    void terminate();
    QByteArray readAllStandardError();
    // Stops collecting: the program's next write to the pipe fails, as when
    // the reader of its output ends.
    void closeReadChannel();
    // What was collected: with MergedChannels, output and errors in order.
    QByteArray readAll() { return readAllStandardError(); }
    // Of a program that has ended.
    QProcess::ExitStatus exitStatus() const { return FCrashed ? QProcess::CrashExit : QProcess::NormalExit; }
    int exitCode() const { return FExitCode; }
    QString errorString() const { return FError; }

private:
    void Reap(int options) const;
    void Drain();

    QProcessEnvironment FEnvironment = QProcessEnvironment::systemEnvironment();
    QString FDir;
    std::function<void()> FModifier;
    bool FForwardErrors = false;
    bool FMergeOutput = false;
    mutable int FExitCode = 0;
    mutable bool FCrashed = false;
    pid_t FPid = -1;
    mutable bool FReaped = true;
    int FStartPipe = -1;
    int FErrPipe = -1;
    std::unique_ptr<QSocketNotifier> FErrNotifier;
    QByteArray FErr;
    QString FError;
};

} // namespace DevSim
