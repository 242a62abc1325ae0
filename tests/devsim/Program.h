#pragma once
#include "devsim/ChildProcess.h"
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <unistd.h>

namespace DevSim {

// Starts a built executable of this build: directly, or in a cross build
// through the emulator CTest runs the tests with (TOLVENAR_EMULATOR, the
// CMake list CMAKE_CROSSCOMPILING_EMULATOR, defined only there).
inline void StartBuilt(TChildProcess &process, const QString &exe, const QStringList &args = {})
{
#ifdef TOLVENAR_EMULATOR
    QStringList command = QString(TOLVENAR_EMULATOR).split(';', Qt::SkipEmptyParts);
    if (!command.isEmpty()) {
        const QString emulator = command.takeFirst();
        process.start(emulator, command + QStringList{exe} + args);
        return;
    }
#endif
    process.start(exe, args);
}

// How many times longer things take under that emulator. Only for bounds
// that ask whether something happens in time at all (the program up, a test's
// own work done), never for those the program's timers keep, which the
// emulator keeps too.
#ifdef TOLVENAR_EMULATOR
constexpr int EmulatorSlowdown = 10;
#else
constexpr int EmulatorSlowdown = 1;
#endif

// One run of the built program from a folder of its own, with its settings
// file beside it, on the offscreen platform; seen only from outside. The
// test executable must define TOLVENAR_EXE (the build does).

class TProgram
{
public:
    // env: more variables for the program, "NAME=value" each. inChild runs
    // in the started process before the program is executed (only what is
    // safe between fork and exec: setsid, open, ioctl, dup2, close).
    explicit TProgram(const QString &ini, const QStringList &env = {}, const std::function<void()> &inChild = {})
    {
        FExe = FDir.path() + "/tolvenar";
        FIni = FDir.path() + "/tolvenar.ini";
        if (!QFile::copy(TOLVENAR_EXE, FExe))
            return;
        QFile f(FIni);
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write(ini.toUtf8());
        f.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        for (const QString &setting : env)
            environment.insert(setting.section('=', 0, 0), setting.section('=', 1));
        FProc.setProcessEnvironment(environment);
        FProc.setWorkingDirectory(FDir.path());
        if (inChild)
            FProc.setChildProcessModifier(inChild);
        StartBuilt(FProc, FExe);
        FStarted = FProc.waitForStarted(5000);
        FClock.start();
    }
    ~TProgram() { Stop(); }
    TProgram(const TProgram &) = delete;
    TProgram &operator=(const TProgram &) = delete;

    bool Started() const { return FStarted; }
    bool Running() const { return FProc.state() == QProcess::Running; }
    qint64 SinceStart() const { return FClock.elapsed(); }
    void Stop()
    {
        if (FProc.state() != QProcess::NotRunning) {
            FProc.kill();
            FProc.waitForFinished(5000);
        }
    }
    // Everything the program has said on standard error so far.
    QString ErrorOutput()
    {
        FErr += QString::fromLocal8Bit(FProc.readAllStandardError());
        return FErr;
    }
    QString Settings() const
    {
        QFile f(FIni);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString Dir() const { return FDir.path(); }

    // Processor time used so far, in milliseconds.
    qint64 CpuMs() const
    {
        QFile stat(QString("/proc/%1/stat").arg(FProc.processId()));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray text = stat.readAll();
        // Fields after the command name, which is in parentheses.
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (f.size() < 13)
            return -1;
        const qint64 ticks = f[11].toLongLong() + f[12].toLongLong(); // utime, stime
        return ticks * 1000 / ::sysconf(_SC_CLK_TCK);
    }

    // Resident memory now, in kB (VmRSS); -1 when it cannot be read.
    qint64 RssKb() const
    {
        QFile status(QString("/proc/%1/status").arg(FProc.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }

private:
    QTemporaryDir FDir;
    QString FExe;
    QString FIni;
    TChildProcess FProc;
    QString FErr;
    bool FStarted = false;
    QElapsedTimer FClock;
};

} // namespace DevSim
