// The built program when its device goes away and comes back on the same
// path: a bridge's pty link that is pointed at a new pty, as udev points
// /dev/serial/by-id/... at an adapter plugged in again.
#include "devsim/ChildProcess.h"
#include "devsim/Program.h"
#include "devsim/PtyBus.h"
#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

using namespace DevSim;

namespace {

// A pseudo-terminal with the given slave path, once the kernel hands that
// number out again: the lowest free number goes first, and the others made
// on the way (numbers other tests freed meanwhile) are given back. Another
// test run beside this one may hold the number for a while: its e2e runs
// last some seconds each.
std::unique_ptr<TPtyBus> TakePtyNumber(const QString &path)
{
    std::vector<std::unique_ptr<TPtyBus>> others;
    QElapsedTimer taking;
    taking.start();
    while (taking.elapsed() < 30000) {
        auto pty = std::make_unique<TPtyBus>();
        if (pty->IsOpen() && pty->SlavePath() == path)
            return pty;
        if (pty->IsOpen() && others.size() < 64) {
            others.push_back(std::move(pty));
        } else {
            others.clear();
            QTest::qWait(20);
        }
    }
    return {};
}

} // namespace

class TestPortReturn : public QObject
{
    Q_OBJECT
private slots:
    void keepAlivesResumeOnTheNewPty_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("baud");
        QTest::newRow("normal") << QString() << 57600;
        QTest::newRow("legacy") << QString("Legacy=1\n") << 9600;
    }
    void keepAlivesResumeOnTheNewPty()
    {
        QFETCH(QString, extra);
        QFETCH(int, baud);
        auto bus = std::make_unique<TPtyBus>();
        TPortLink link;
        QVERIFY(link.PointAt(*bus));
        TProgram program("[Comm]\nUsbPort=" + link.Path() + "\n" + extra);
        QVERIFY(program.Started());
        QVERIFY2(bus->WaitForFrames("[LINK]", 1, 5000), qPrintable(program.ErrorOutput()));

        // Twice: the second return shows the first left nothing behind.
        for (int round = 1; round <= 2; ++round) {
            // The path goes with the device, as a USB node does; it names
            // nothing while the program tries it.
            link.Remove();
            bus->Vanish();
            QTRY_VERIFY_WITH_TIMEOUT(program.ErrorOutput().count("lost") == round, 3000);
            // A few tries fail meanwhile.
            QTest::qWait(2300);

            bus = std::make_unique<TPtyBus>();
            QVERIFY(bus->IsOpen());
            QVERIFY(link.PointAt(*bus));
            const qint64 back = bus->Now();
            QVERIFY2(bus->WaitForFrames("[LINK]", 1, 3500),
                     qPrintable(
                         QString("round %1: no keep-alive on the new pty\n%2").arg(round).arg(program.ErrorOutput())));
            const qint64 after = bus->FramesStartingWith("[LINK]").first().AtMs - back;
            QVERIFY2(after <= 3500, qPrintable(QString("round %1: %2 ms").arg(round).arg(after)));
            qInfo("round %d: keep-alive on the new pty %lld ms after the path named it", round, after);
            QCOMPARE(bus->LineBaud(), baud);
            // The link goes on: the next keep-alive follows one period later.
            QVERIFY(bus->WaitForFrames("[LINK]", 2, 46 * 50 + 1500));
        }
        QVERIFY(program.Running());
        // Nothing was chosen anew: the settings still name the link.
        program.Stop();
        QVERIFY(program.Settings().contains("UsbPort=" + link.Path()));
    }

    void kernelNameIsLeftToTheOperator()
    {
        // Given as /dev/pts/N, as a new user types it. Once it hangs up, the
        // kernel hands N to the next pseudo-terminal any program makes; the
        // console must not write to that one.
        auto bus = std::make_unique<TPtyBus>();
        QVERIFY(bus->IsOpen());
        const QString path = bus->SlavePath();
        TProgram program("[Comm]\nUsbPort=" + path + "\n");
        QVERIFY(program.Started());
        QVERIFY2(bus->WaitForFrames("[LINK]", 1, 5000), qPrintable(program.ErrorOutput()));

        bus->Vanish();
        // The number is free once the program has closed its side.
        QTRY_VERIFY_WITH_TIMEOUT(program.ErrorOutput().contains("lost"), 3000);
        const std::unique_ptr<TPtyBus> rival = TakePtyNumber(path);
        QVERIFY2(rival, qPrintable(path + " was not free again within 30 s"));

        // Four tries' time, had it been tried every second.
        if (rival->WaitForFrames("", 1, 4000))
            QFAIL(qPrintable("the console wrote to the rival: " + rival->Frames().first().Text));
        QVERIFY(program.Running());
        QVERIFY2(program.ErrorOutput().contains(path + " names whichever device comes next"),
                 qPrintable(program.ErrorOutput()));
        program.Stop();
        // Chosen once, kept for the next start as before.
        QVERIFY(program.Settings().contains("UsbPort=" + path));
    }

    void linkLeftBehindIsLeftAlone()
    {
        // A bridge made the link and went; the link stays, and the next
        // program that asks for a pseudo-terminal gets the number it names.
        // That one hears nothing; the bridge started again makes the link
        // anew, and the device behind it is taken again.
        auto bus = std::make_unique<TPtyBus>();
        TPortLink link;
        QVERIFY(link.PointAt(*bus));
        const QString number = bus->SlavePath();
        TProgram program("[Comm]\nUsbPort=" + link.Path() + "\n");
        QVERIFY(program.Started());
        QVERIFY2(bus->WaitForFrames("[LINK]", 1, 5000), qPrintable(program.ErrorOutput()));

        bus->Vanish();
        QTRY_VERIFY_WITH_TIMEOUT(program.ErrorOutput().contains("lost"), 3000);
        const std::unique_ptr<TPtyBus> rival = TakePtyNumber(number);
        QVERIFY2(rival, qPrintable(number + " was not free again within 30 s"));
        QCOMPARE(QFileInfo(link.Path()).canonicalFilePath(), number);

        if (rival->WaitForFrames("", 1, 4000))
            QFAIL(qPrintable("the console wrote to the rival: " + rival->Frames().first().Text));
        // Not even opened: its line settings are its own still.
        QCOMPARE(rival->LineBaud(), 1200);
        QCOMPARE(program.ErrorOutput().count("was not made again since its device went"), 1);

        auto again = std::make_unique<TPtyBus>();
        QVERIFY(link.PointAt(*again));
        QVERIFY2(again->WaitForFrames("[LINK]", 1, 3500), qPrintable(program.ErrorOutput()));
        QVERIFY(rival->Frames().isEmpty());
        QVERIFY(program.Running());
    }

    void ownTerminalIsNeverOpened_data()
    {
        QTest::addColumn<bool>("byItsName"); // /dev/pts/N rather than /dev/tty
        QTest::newRow("/dev/tty") << false;
        QTest::newRow("the terminal by its own name") << true;
    }
    void ownTerminalIsNeverOpened()
    {
        // Started from a terminal: a pty of the test's, made the program's
        // controlling terminal and its standard input, as a shell does.
        QFETCH(bool, byItsName);
        TPtyBus terminal;
        QVERIFY(terminal.IsOpen());
        const QByteArray slave = QFile::encodeName(terminal.SlavePath());
        const QString port = byItsName ? terminal.SlavePath() : QString("/dev/tty");
        TProgram program("[Comm]\nUsbPort=" + port + "\n", {}, [slave]() {
            ::setsid();
            const int fd = ::open(slave.constData(), O_RDWR);
            if (fd < 0)
                return;
            ::ioctl(fd, TIOCSCTTY, 0);
            ::dup2(fd, STDIN_FILENO);
            if (fd != STDIN_FILENO)
                ::close(fd);
        });
        QVERIFY(program.Started());
        // Keep-alives every 2.3 s would have come by now.
        if (terminal.WaitForFrames("", 1, 4000))
            QFAIL(qPrintable("the console wrote to its own terminal: " + terminal.Frames().first().Text));
        QCOMPARE(terminal.LineBaud(), 1200);
        QVERIFY(program.Running());
        const QString said = program.ErrorOutput();
        QCOMPARE(said.count(port + " is the program's own terminal, not a serial port; not opened"), 1);
        program.Stop();
        // The operator's file is left as it was.
        QVERIFY(program.Settings().contains("UsbPort=" + port));
    }

    void refusedReturnStaysCheap()
    {
        // The link is made again, but to what is no serial port: looked at
        // once a second, told once, never opened, and cheap.
        auto bus = std::make_unique<TPtyBus>();
        TPortLink link;
        QVERIFY(link.PointAt(*bus));
        TProgram program("[Comm]\nUsbPort=" + link.Path() + "\n");
        QVERIFY(program.Started());
        QVERIFY2(bus->WaitForFrames("[LINK]", 1, 5000), qPrintable(program.ErrorOutput()));
        link.Remove();
        bus->Vanish();
        QTRY_VERIFY_WITH_TIMEOUT(program.ErrorOutput().contains("lost"), 3000);
        // Made again, beside and renamed over, as a bridge makes it.
        const QByteArray path = QFile::encodeName(link.Path()), fresh = path + ".new";
        QVERIFY(::symlink("/dev/ptmx", fresh.constData()) == 0);
        QVERIFY(::rename(fresh.constData(), path.constData()) == 0);
        QTRY_VERIFY_WITH_TIMEOUT(program.ErrorOutput().contains("not a serial port"), 3000);
        const QString first = program.ErrorOutput();
        const int ms = qEnvironmentVariableIsSet("TOLVENAR_LOST_PORT_MS")
                           ? qEnvironmentVariableIntValue("TOLVENAR_LOST_PORT_MS")
                           : 8000;
        const qint64 cpuBefore = program.CpuMs();
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(ms);
        const qint64 cpu = program.CpuMs() - cpuBefore;
        const qint64 elapsed = clock.elapsed();
        qInfo("%lld ms of processor time in %lld ms with the port refused (%.2f %%)", cpu, elapsed,
              100.0 * double(cpu) / double(elapsed));
        QVERIFY(program.Running());
        // Nothing more said after the first lines.
        QCOMPARE(program.ErrorOutput(), first);
        QCOMPARE(first.count("is a pseudo-terminal master, not a serial port; not opened"), 1);
        // A busy loop would take the whole processor; the console idles.
        QVERIFY2(cpu * 10 < elapsed, qPrintable(QString("%1 ms of processor time in %2 ms").arg(cpu).arg(elapsed)));
    }
    void staleLinkAtStartIsNotOpened()
    {
        // A bridge made the link and was killed; another program got the
        // pseudo-terminal number since. The console started on that link
        // finds a link older than the terminal it leads to.
        auto bus = std::make_unique<TPtyBus>();
        TPortLink link;
        QVERIFY(link.PointAt(*bus));
        const QString number = bus->SlavePath();
        bus->Vanish();
        // The next node of that number is made on a later tick of the clock.
        QTest::qWait(30);
        const std::unique_ptr<TPtyBus> rival = TakePtyNumber(number);
        QVERIFY2(rival, qPrintable(number + " was not free again within 30 s"));
        QCOMPARE(QFileInfo(link.Path()).canonicalFilePath(), number);

        TProgram program("[Comm]\nUsbPort=" + link.Path() + "\n");
        QVERIFY(program.Started());
        // Keep-alives every 2.3 s would have come by now.
        if (rival->WaitForFrames("", 1, 4000))
            QFAIL(qPrintable("the console wrote to the rival: " + rival->Frames().first().Text));
        QCOMPARE(rival->LineBaud(), 1200);
        QVERIFY(program.Running());
        QCOMPARE(program.ErrorOutput().count(link.Path() +
                                             " is a link older than the pseudo-terminal it leads to, not a serial "
                                             "port; not opened"),
                 1);
        program.Stop();
        QVERIFY(program.Settings().contains("UsbPort=" + link.Path()));
    }

    void anotherSessionsTerminalIsNeverOpened_data()
    {
        QTest::addColumn<bool>("throughALink");
        QTest::newRow("by its name") << false;
        QTest::newRow("through a link made after it") << true;
    }
    void anotherSessionsTerminalIsNeverOpened()
    {
        // A shell in another terminal window: a process in a session of its
        // own with the pseudo-terminal as its controlling terminal.
        QFETCH(bool, throughALink);
        TPtyBus shell;
        QVERIFY(shell.IsOpen());
        const QByteArray slave = QFile::encodeName(shell.SlavePath());
        struct stat node {
        };
        QVERIFY(::stat(slave.constData(), &node) == 0);
        TChildProcess holder;
        holder.setChildProcessModifier([slave]() {
            ::setsid();
            const int fd = ::open(slave.constData(), O_RDWR);
            if (fd >= 0)
                ::ioctl(fd, TIOCSCTTY, 0);
        });
        holder.start("/bin/sleep", {"60"});
        QVERIFY(holder.waitForStarted(5000));
        const auto stopHolder = qScopeGuard([&holder] {
            holder.kill();
            holder.waitForFinished(5000);
        });
        // The terminal field of its stat, in the kernel's encoding.
        const unsigned sub = minor(node.st_rdev);
        const QByteArray tty = QByteArray::number((sub & 0xff) | (major(node.st_rdev) << 8) | ((sub & ~0xffu) << 12));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&]() {
                QFile stat(QString("/proc/%1/stat").arg(holder.processId()));
                if (!stat.open(QIODevice::ReadOnly))
                    return false;
                const QByteArray text = stat.readAll();
                const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
                return f.size() > 4 && f[4] == tty;
            }(),
            5000);

        TPortLink link;
        if (throughALink)
            QVERIFY(link.PointAt(shell));
        const QString port = throughALink ? link.Path() : shell.SlavePath();
        TProgram program("[Comm]\nUsbPort=" + port + "\n");
        QVERIFY(program.Started());
        if (shell.WaitForFrames("", 1, 4000))
            QFAIL(qPrintable("the console wrote to the shell's terminal: " + shell.Frames().first().Text));
        QCOMPARE(shell.LineBaud(), 1200);
        QVERIFY(program.Running());
        QCOMPARE(
            program.ErrorOutput().count(port + " is the terminal of a running session, not a serial port; not opened"),
            1);
        program.Stop();
        QVERIFY(program.Settings().contains("UsbPort=" + port));
    }
};

QTEST_MAIN(TestPortReturn)
#include "tst_port_return.moc"
