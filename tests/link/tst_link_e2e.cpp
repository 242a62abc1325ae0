// The built program against the simulated device bus, seen only from
// outside: what it writes on the line, whether it keeps running, what it
// says on standard error and what its settings file holds.
#include "devsim/Program.h"
#include "devsim/PtyBus.h"
#include "devsim/SimDevices.h"
#include <QRegularExpression>
#include <QtTest>

using namespace DevSim;

namespace {

constexpr int KeepAliveMs = 46 * 50;

using Program = TProgram;

QString PortIni(const TPtyBus &bus, const QString &extra = {})
{
    return "[Comm]\nUsbPort=" + bus.SlavePath() + "\n" + extra;
}

// Everything on the line is a keep-alive or a well-formed request.
bool AllWellFormed(const TPtyBus &bus, QByteArray &bad)
{
    for (const TFrame &f : bus.Frames())
        if (f.Text != "[LINK]" && !ParseRequest(f.Text).Valid) {
            bad = f.Text;
            return false;
        }
    return true;
}

} // namespace

class TestLinkE2E : public QObject
{
    Q_OBJECT
private slots:
    void keepAlivePeriodByTheClock()
    {
        TPtyBus bus;
        QVERIFY(bus.IsOpen());
        Program program(PortIni(bus));
        QVERIFY(program.Started());
        // Ticks come late on a loaded machine, and some are lost; the wait
        // allows for half of them.
        QVERIFY2(bus.WaitForFrames("[LINK]", 8, 8 * KeepAliveMs * 2 + 4000), qPrintable(program.ErrorOutput()));
        const QList<TFrame> keepAlives = bus.FramesStartingWith("[LINK]");
        for (const TFrame &f : keepAlives)
            QCOMPARE(f.Text, QByteArray("[LINK]"));
        // The 46 ticks of a period are counted exactly on the running timer
        // in tst_link_pty; from outside only the clock can be read, and only
        // as loosely as a loaded machine needs: six periods are 276 ticks of
        // 50 ms. Late ticks only make them longer; the bus reading the first
        // one late makes them a little shorter. A timer of 45 ms or 75 ms
        // falls outside.
        const qint64 span = keepAlives[7].AtMs - keepAlives[1].AtMs;
        QVERIFY2(span >= 6 * KeepAliveMs * 9 / 10 && span <= 6 * KeepAliveMs * 3 / 2,
                 qPrintable(QString("six keep-alive periods took %1 ms").arg(span)));
        QByteArray bad;
        QVERIFY2(AllWellFormed(bus, bad), bad.constData());
        QVERIFY(program.Running());
    }

    void lineSettingsAtStart_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("baud");
        QTest::newRow("normal") << QString() << 57600;
        QTest::newRow("legacy") << QString("Legacy=1\n") << 9600;
    }
    void lineSettingsAtStart()
    {
        QFETCH(QString, extra);
        QFETCH(int, baud);
        TPtyBus bus;
        Program program(PortIni(bus, extra));
        QVERIFY(program.Started());
        QVERIFY2(bus.WaitForFrames("[LINK]", 1, 5000), qPrintable(program.ErrorOutput()));
        QCOMPARE(bus.LineBaud(), baud);
    }

    void survivesGarbageAndKeepsTalking()
    {
        TPtyBus bus;
        Program program(PortIni(bus));
        QVERIFY(program.Started());
        QVERIFY(bus.WaitForFrames("[LINK]", 1, 5000));
        bus.SendGarbage(50000, 11, true);
        bus.SendGarbage(20000, 12, false);
        bus.Send("\r");
        new TAntennaSwitch(&bus, 1);
        bus.SendPacket(24, 0x21, Payload({1, 2, 0, 0}));
        // Still on the line one period later.
        QVERIFY2(bus.WaitForFrames("[LINK]", 2, KeepAliveMs + 2000), qPrintable(program.ErrorOutput()));
        QVERIFY(program.Running());
        QByteArray bad;
        QVERIFY2(AllWellFormed(bus, bad), bad.constData());
    }

    void survivesAVanishedDevice()
    {
        // Named through a link that goes with the device, as a USB node goes
        // when the adapter is pulled: the program tries the path again each
        // second, and a pty number freed here is soon another test's.
        TPtyBus bus;
        TPortLink link;
        QVERIFY(link.PointAt(bus));
        Program program("[Comm]\nUsbPort=" + link.Path() + "\n");
        QVERIFY(program.Started());
        QVERIFY(bus.WaitForFrames("[LINK]", 1, 5000));
        QTest::qWait(200);
        link.Remove();
        bus.Vanish();
        const qint64 cpuBefore = program.CpuMs();
        QTest::qWait(1500);
        const qint64 cpuAfter = program.CpuMs();
        QVERIFY(program.Running());
        // A hung-up line must not leave the program spinning on it.
        QVERIFY2(cpuAfter - cpuBefore < 600,
                 qPrintable(QString("%1 ms of processor time in 1.5 s").arg(cpuAfter - cpuBefore)));
        QVERIFY2(program.ErrorOutput().contains("lost"), "the lost port is reported on standard error");
        program.Stop();
        // The saved port stays for the next start.
        QVERIFY(program.Settings().contains("UsbPort=" + link.Path()));
    }

    void savedPortMissing()
    {
        QTemporaryDir nowhere;
        const QString missing = nowhere.path() + "/ttyUSB9";
        Program program("[Comm]\nUsbPort=" + missing + "\n");
        QVERIFY(program.Started());
        QTRY_VERIFY_WITH_TIMEOUT(program.ErrorOutput().contains("cannot open serial port " + missing), 5000);
        // The line goes on to say why.
        const QRegularExpression why("cannot open serial port " + QRegularExpression::escape(missing) + ": *\\S");
        QVERIFY2(why.match(program.ErrorOutput()).hasMatch(), qPrintable(program.ErrorOutput()));
        QTest::qWait(300);
        QVERIFY(program.Running());
        program.Stop();
        QVERIFY(program.Settings().contains("UsbPort=" + missing));
    }
};

QTEST_MAIN(TestLinkE2E)
#include "tst_link_e2e.moc"
