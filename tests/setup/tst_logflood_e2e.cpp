// The built program while a relay driver repeats its "masks written" reply
// at the bus's rate: the relay dialog logs each one, and a minute of it
// must not grow the program's resident memory once the log is full.
#include "devsim/Program.h"
#include "devsim/PtyBus.h"
#include <QtTest>

using namespace DevSim;

namespace {
constexpr int BusRate = 240;
constexpr int WarmUpMs = 15000;
constexpr int MeasuredMs = 60000;
constexpr qint64 AllowedGrowthKb = 1024;
} // namespace

class TestLogFloodE2E : public QObject
{
    Q_OBJECT
private slots:
    void aMinuteOfRepliesDoesNotGrowMemory()
    {
        TPtyBus bus;
        TProgram program("[Comm]\nUsbPort=" + bus.SlavePath() + "\n");
        QVERIFY(program.Started());
        QVERIFY2(bus.WaitForFrames("[LINK]", 1, 5000), qPrintable(program.ErrorOutput()));

        const int replies = (WarmUpMs + MeasuredMs) / 1000 * BusRate + BusRate;
        bus.StartFlood("[TA7R0031H00M]", replies, BusRate);
        // Warm-up: the log fills its 500 lines in about 2 s; the rest lets
        // the allocator and the text layout settle.
        QTest::qWait(WarmUpMs);
        const qint64 before = program.RssKb();
        QVERIFY(before > 0);
        bus.ClearFrames();
        QTest::qWait(MeasuredMs);
        const qint64 after = program.RssKb();
        QVERIFY(bus.Flooding());
        QVERIFY(program.Running());
        qInfo("resident memory %lld kB before the minute, %lld kB after: %+lld kB", before, after, after - before);
        QVERIFY2(after - before < AllowedGrowthKb,
                 qPrintable(QString("grew by %1 kB in a minute").arg(after - before)));
        // The link went on meanwhile.
        QVERIFY(bus.FramesStartingWith("[LINK]").size() >= MeasuredMs / (46 * 50) - 1);
    }
};

QTEST_MAIN(TestLogFloodE2E)
#include "tst_logflood_e2e.moc"
