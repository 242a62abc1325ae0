// The tests' starter of programs: a failed start is told as one, with its
// reason; the program holds only its standard descriptors; and it ends when
// the process that started it dies.
#include "devsim/Program.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace DevSim;

namespace {

// Run with this variable set, the test executable is a starter of its own:
// it starts the program the variable names, says its process id and waits
// to be killed.
const char StarterVariable[] = "TOLVENAR_TEST_STARTER";

int RunAsStarter(const char *program)
{
    TChildProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(program), {"300"});
    if (!child.waitForStarted(10000)) {
        std::fprintf(stderr, "starter: %s\n", qPrintable(child.errorString()));
        return 1;
    }
    std::printf("started %lld\n", static_cast<long long>(child.processId()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// Waits for a child of this process to end, and says how.
bool WaitForEnd(pid_t pid, int timeoutMs, int &status)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid)
            return true;
        if (got < 0 && errno != EINTR)
            return false;
        QThread::msleep(10);
    }
    return false;
}

// Whether a process that is not this one's child has ended: gone, or a
// zombie left for whoever took it in. /proc/PID/stat's state follows the
// command name, which ends at the last ')'.
bool EndedElsewhere(pid_t pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() || text[close + 2] == 'Z' || text[close + 2] == 'X';
}

} // namespace

class TestChildProcess : public QObject
{
    Q_OBJECT
private slots:
    void startsAndEnds()
    {
        TChildProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"});
        QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 3);
        QCOMPARE(p.readAll(), QByteArray("out\nerr\n"));
    }

    void failedStartSaysWhy_data()
    {
        QTest::addColumn<QString>("program"); // a relative one in a fresh temporary folder
        QTest::addColumn<QString>("folder");  // relative to that folder
        QTest::addColumn<bool>("setupEnds");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such program") << "/nonexistent/program" << "." << false
                                         << "starting the program: " + QString(std::strerror(ENOENT));
        QTest::newRow("not a program") << "plain.txt" << "." << false
                                       << "starting the program: " + QString(std::strerror(EACCES));
        QTest::newRow("no working folder") << "/bin/true" << "gone" << false
                                           << "changing to the working folder: " + QString(std::strerror(ENOENT));
        QTest::newRow("set-up ends the child") << "/bin/true" << "." << true
                                               << "the set-up before the program ended the child";
    }
    void failedStartSaysWhy()
    {
        QFETCH(QString, program);
        QFETCH(QString, folder);
        QFETCH(bool, setupEnds);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A file that no one may run, root included.
        QFile plain(dir.filePath("plain.txt"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("true\n");
        plain.close();
        QVERIFY(plain.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        TChildProcess p;
        p.setWorkingDirectory(dir.filePath(folder));
        if (setupEnds)
            p.setChildProcessModifier([]() { ::_exit(0); });
        p.start(QDir(dir.path()).absoluteFilePath(program), {});
        QVERIFY(!p.waitForStarted(10000));
        QCOMPARE(p.errorString(), reason);
        QCOMPARE(p.state(), QProcess::NotRunning);
    }

    void setupThatReturnsStarts()
    {
        // The hook runs in the child, before the program and after the
        // working folder: what it leaves there the program finds.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TChildProcess p;
        p.setWorkingDirectory(dir.path());
        p.setChildProcessModifier([]() {
            const int fd = ::open("made-by-setup", O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        });
        p.start("/bin/sh", {"-c", "test -e made-by-setup"});
        QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
    }

    void holdsOnlyItsStandardDescriptors_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("errors collected") << int(QProcess::SeparateChannels);
        QTest::newRow("output and errors collected") << int(QProcess::MergedChannels);
    }
    void holdsOnlyItsStandardDescriptors()
    {
        QFETCH(int, mode);
        // Descriptors of this process that would be inherited: a file and
        // a pipe opened without close-on-exec.
        const int file = ::open("/etc/hostname", O_RDONLY);
        QVERIFY(file >= 0);
        int leak[2];
        QVERIFY(::pipe(leak) == 0);
        TChildProcess p;
        p.setProcessChannelMode(QProcess::ProcessChannelMode(mode));
        // The shell has another list its descriptors on standard error
        // while it waits: a redirection of its own would add one (the shell
        // keeps a copy of what it redirects), and the last command keeps it
        // from becoming the other.
        p.start("/bin/sh", {"-c", "p=$$; /bin/sh -c \"ls -l /proc/$p/fd >&2\"; true"});
        QVERIFY2(p.waitForStarted(), qPrintable(p.errorString()));
        // The program holds no end of the pipe: with this process's write
        // end closed, the read end sees the end at once.
        ::close(leak[1]);
        char c;
        QCOMPARE(::read(leak[0], &c, 1), ssize_t(0));
        QVERIFY(p.waitForFinished());
        ::close(leak[0]);
        ::close(file);

        const QString listing = QString::fromLocal8Bit(p.readAllStandardError());
        QMap<int, QString> held;
        static const QRegularExpression entry(" (\\d+) -> (.*)$");
        for (const QString &line : listing.split('\n', Qt::SkipEmptyParts))
            if (const auto m = entry.match(line); m.hasMatch())
                held.insert(m.captured(1).toInt(), m.captured(2));
        QVERIFY2(held.keys() == QList<int>({0, 1, 2}), qPrintable(listing));
        QCOMPARE(held[0], QString("/dev/null"));
        QVERIFY2(held[2].startsWith("pipe:"), qPrintable(listing));
        if (mode == int(QProcess::MergedChannels))
            QCOMPARE(held[1], held[2]);
        else
            QCOMPARE(held[1], QString("/dev/null"));
    }

    void endsWhenItsStarterDies()
    {
        // This process takes in what its children leave orphaned, so the
        // program the starter started can be waited for here, and its end
        // told. Where that is refused (qemu-user refuses it), the orphan goes
        // to the system's first process and is watched in /proc instead: a
        // sleep of 300 s that ends within seconds was ended.
        const bool takesOrphans = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
        const auto notTakingOrphans = qScopeGuard([&] {
            if (takesOrphans)
                ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(StarterVariable, "/bin/sleep");
        TChildProcess starter;
        starter.setProcessEnvironment(env);
        starter.setProcessChannelMode(QProcess::MergedChannels);
        StartBuilt(starter, QCoreApplication::applicationFilePath());
        QVERIFY2(starter.waitForStarted(), qPrintable(starter.errorString()));

        QByteArray said;
        static const QRegularExpression started("started (\\d+)");
        QRegularExpressionMatch m;
        QVERIFY2(QTest::qWaitFor(
                     [&]() {
                         said += starter.readAll();
                         m = started.match(QString::fromLocal8Bit(said));
                         return m.hasMatch();
                     },
                     10000 * EmulatorSlowdown),
                 said.constData());
        const auto sleeper = pid_t(m.captured(1).toLongLong());
        QVERIFY(sleeper > 0);
        QCOMPARE(::kill(sleeper, 0), 0);

        // The starter dies without a word; its sleep of 300 s goes with it.
        starter.kill();
        QVERIFY(starter.waitForFinished());
        if (!takesOrphans) {
            QVERIFY2(QTest::qWaitFor([&]() { return EndedElsewhere(sleeper); }, 10000),
                     "the started program outlived its starter");
            return;
        }
        int status = 0;
        QVERIFY2(WaitForEnd(sleeper, 10000, status), "the started program outlived its starter");
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGKILL);
    }
};

int main(int argc, char *argv[])
{
    if (const char *program = std::getenv(StarterVariable))
        return RunAsStarter(program);
    QCoreApplication app(argc, argv);
    TestChildProcess test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_childprocess.moc"
