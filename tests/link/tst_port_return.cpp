// The built program when its device goes away and comes back on the same
// path: a bridge's pty link that is pointed at a new pty, as udev points
// /dev/serial/by-id/... at an adapter plugged in again.
#include "devsim/Program.h"
#include "devsim/PtyBus.h"
#include <QtTest>
#include <memory>

using namespace DevSim;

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
            QCOMPARE(bus->LineBaud(), baud);
            // The link goes on: the next keep-alive follows one period later.
            QVERIFY(bus->WaitForFrames("[LINK]", 2, 46 * 50 + 1500));
        }
        QVERIFY(program.Running());
        // Nothing was chosen anew: the settings still name the link.
        program.Stop();
        QVERIFY(program.Settings().contains("UsbPort=" + link.Path()));
    }
};

QTEST_MAIN(TestPortReturn)
#include "tst_port_return.moc"
