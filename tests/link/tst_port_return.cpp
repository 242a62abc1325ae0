// The built program when its device goes away and comes back on the same
// path: a bridge's pty link that is pointed at a new pty, as udev points
// /dev/serial/by-id/... at an adapter plugged in again.
#include "devsim/Program.h"
#include "devsim/PtyBus.h"
#include <QtTest>
#include <memory>
#include <vector>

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
        // The lowest free number goes first; the others made on the way
        // (numbers that other tests freed meanwhile) are given back.
        std::unique_ptr<TPtyBus> rival;
        std::vector<std::unique_ptr<TPtyBus>> others;
        QElapsedTimer taking;
        taking.start();
        while (!rival && taking.elapsed() < 10000) {
            auto pty = std::make_unique<TPtyBus>();
            if (pty->IsOpen() && pty->SlavePath() == path)
                rival = std::move(pty);
            else if (pty->IsOpen() && others.size() < 64)
                others.push_back(std::move(pty));
            else {
                others.clear();
                QTest::qWait(20);
            }
        }
        others.clear();
        QVERIFY2(rival, qPrintable(path + " was not free again within 10 s"));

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
};

QTEST_MAIN(TestPortReturn)
#include "tst_port_return.moc"
