// The whole station in process, on the real serial layer, while a unit on
// the pseudo-terminal bus repeats one reply at the bus's rate for minutes:
// the universal controller's "channels written" shows one notice that
// closes 1.75 s after the last reply, nothing nests once per reply, no
// reply is lost and the keep-alive goes on throughout.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "devsim/PtyBus.h"
#include "link/Comm.h"
#include "prompts/Notifier.h"
#include "support/TestSupport.h"
#include "ui_TfmNotifier.h"
#include <QApplication>
#include <QThread>
#include <QtTest>
#include <memory>

using namespace DevSim;

namespace {
// Lines a second that the bus carries of such a reply.
constexpr int BusRate = 240;
constexpr int KeepAliveMs = 46 * 50;
} // namespace

class TestFloodsPty : public QObject
{
    Q_OBJECT
    std::unique_ptr<TPtyBus> Bus;

private slots:
    void init()
    {
        Bus = std::make_unique<TPtyBus>();
        QVERIFY(Bus->IsOpen());
        TestSupport::WriteIni("[Comm]\nUsbPort=" + Bus->SlavePath() + "\n");
        TestSupport::CreateStation();
        QVERIFY(fmComm->Serial()->Active());
        QVERIFY(Bus->WaitForFrames("[LINK]", 1, 5000));
    }
    void cleanup()
    {
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
        Bus.reset();
    }

    void channelsWrittenRepeatedShowsOneNotice()
    {
        // 20,000 replies at the bus rate: about 83 s. The first asks for the
        // notice, every later one arrives while it is shown.
        constexpr int Replies = 20000;
        int seen = 0;
        int deepestLoop = 0;
        qint64 lastAt = -1;
        fmComm->PacketSink = [&](const TNetPacket &p) {
            const bool reply = p.Cmd == 0x3B && p.Source == 0xD1;
            if (reply) {
                ++seen;
                deepestLoop = qMax(deepestLoop, QThread::currentThread()->loopLevel());
                if (seen == Replies)
                    lastAt = Bus->Now();
            }
            // The first reply's handling returns only when the notice has
            // closed: every later one is handled inside the notice's loop.
            fmMain->HandlePacket(p);
        };
        int ticksAfterLast = 0;
        qint64 closedAt = -1;
        // The notice's timer stops when it closes, so this counts exactly
        // the ticks from the last reply to the close.
        connect(&fmNotifier->Timer1, &QTimer::timeout, this, [&]() {
            if (lastAt >= 0)
                ++ticksAfterLast;
        });
        connect(fmNotifier, &QDialog::finished, this, [&]() { closedAt = Bus->Now(); });

        Bus->ClearFrames();
        const qint64 start = Bus->Now();
        Bus->StartFlood("[T3BR00D1H00M]", Replies, BusRate);
        const int expectedMs = Replies * 1000 / BusRate;
        QVERIFY(QTest::qWaitFor([&]() { return closedAt >= 0; }, expectedMs + 20000));

        QCOMPARE(seen, Replies);
        QVERIFY2(lastAt - start >= expectedMs - 1000,
                 qPrintable(QString("the flood took %1 ms, not the bus rate").arg(lastAt - start)));
        // The notice's own modal loop is the only one the replies run in.
        QVERIFY2(deepestLoop <= 1, qPrintable(QString("%1 nested loops").arg(deepestLoop)));
        // Seven ticks after the last reply, counted from it: 1.75 s.
        QCOMPARE(ticksAfterLast, 7);
        const qint64 closedAfter = closedAt - lastAt;
        // Not sooner (the countdown starts again with the last reply); later
        // only by what a loaded machine adds.
        QVERIFY2(closedAfter >= 1700 && closedAfter <= 4000, qPrintable(QString("%1 ms").arg(closedAfter)));
        QVERIFY(!fmNotifier->isVisible());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(fmNotifier->ui->Label1->text(), QString("Channel configuration updated"));

        // Keep-alives throughout: no gap much beyond one period.
        const QList<TFrame> keepAlives = Bus->FramesStartingWith("[LINK]");
        qint64 previous = start;
        int during = 0;
        for (const TFrame &f : keepAlives) {
            if (f.AtMs > lastAt)
                break;
            QVERIFY2(
                f.AtMs - previous <= KeepAliveMs + 1000,
                qPrintable(QString("no keep-alive for %1 ms at %2 ms").arg(f.AtMs - previous).arg(f.AtMs - start)));
            previous = f.AtMs;
            ++during;
        }
        QVERIFY2(lastAt - previous <= KeepAliveMs + 1000, "the keep-alive stopped during the flood");
        QVERIFY(during >= expectedMs / KeepAliveMs - 1);
    }
};

QTEST_MAIN(TestFloodsPty)
#include "tst_floods_pty.moc"
