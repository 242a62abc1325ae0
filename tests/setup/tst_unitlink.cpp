// The unit link shared by the device dialogs: LED colours and time-out, the
// poll countdown to the tick, the hold counter, the unit arrows and the log.
#include "app/Forms.h"
#include "link/Comm.h"
#include "platform/TLed.h"
#include "setup/UnitLink.h"
#include "support/RecordingPort.h"
#include "support/TestSupport.h"
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Requests takes everything the recording port has captured and keeps only frames starting with
// "[R". Each call therefore also clears the capture, so a bare call discards earlier output before
// a count.
QByteArrayList Requests(RecordingPort *port)
{
    QByteArrayList out;
    for (const QByteArray &f : port->TakeWritten())
        if (f.startsWith("[R"))
            out.append(f);
    return out;
}
} // namespace

class TestUnitLink : public QObject
{
    Q_OBJECT
    RecordingPort *Port = nullptr;

private slots:
    // Each test starts from an empty ini and a new station whose comm form writes into a fresh
    // RecordingPort. Timer1 is stopped so the test steps the link itself with explicit calls.
    void init()
    {
        TestSupport::WriteIni("");
        TestSupport::CreateStation();
        Port = new RecordingPort;
        fmComm->SetSerialPort(Port);
        fmComm->Timer1.stop();
    }
    // The station is destroyed before the ini is removed, and Port is only reset to null after the
    // station it was handed to is gone.
    void cleanup()
    {
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
        Port = nullptr;
    }

    // Disconnected shows 0x0000FF, the red the timeout test expects, and leaves the preset timeout
    // of 17 as it was. The three live states all reload the timeout to 300.
    void stateColoursAndTimeout_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("timeout");
        QTest::newRow("disconnected") << int(lsDisconnected) << 0x0000FF << 17;
        QTest::newRow("connecting") << int(lsConnecting) << 0x00FFFF << 300;
        QTest::newRow("updating") << int(lsUpdating) << 0xFFFF00 << 300;
        QTest::newRow("connected") << int(lsConnected) << 0x00FF00 << 300;
    }
    void stateColoursAndTimeout()
    {
        QFETCH(int, state);
        QFETCH(int, colour);
        QFETCH(int, timeout);
        TLed led;
        // The LED starts at an unrelated colour, so each row proves that SetState wrote the colour
        // itself.
        led.setColor(0x123456);
        TUnitLink link(&led, 23);
        // Presetting 17 shows whether SetState reloads the timeout (to 300) or leaves it alone
        // (disconnected).
        link.LinkTimeout = 17;
        link.SetState(TLinkState(state));
        QCOMPARE(led.Color(), TColor(colour));
        QCOMPARE(int(link.LinkState), state);
        QCOMPARE(link.LinkTimeout, timeout);
    }

    // SetState returns true only when it moves into lsConnected from a different state. Repeating
    // lsConnected returns false, and so does entering any other state. A null LED is accepted.
    void entersConnectedOnlyFromAnotherState()
    {
        TUnitLink link(nullptr, 23);
        QVERIFY(link.SetState(lsConnected));
        QVERIFY(!link.SetState(lsConnected));
        QVERIFY(!link.SetState(lsUpdating));
        QVERIFY(link.SetState(lsConnected));
        QVERIFY(!link.SetState(lsDisconnected));
        QVERIFY(link.SetState(lsConnected));
    }

    // 300 ticks of silence are counted out; the tick after them turns the
    // LED red, and every later tick sets the state again.
    void timeoutOnItsTick()
    {
        TLed led;
        TUnitLink link(&led, 23);
        link.SetState(lsConnected);
        for (int t = 1; t <= 300; ++t) {
            link.Tick(0x31);
            QCOMPARE(led.Color(), TColor(0x00FF00));
        }
        // After 300 silent ticks the counter is exactly 0 and the LED is still green; the expiry
        // itself lands on tick 301.
        QCOMPARE(link.LinkTimeout, 0);
        link.Tick(0x31);
        QCOMPARE(led.Color(), TColor(0x0000FF));
        QCOMPARE(link.LinkState, lsDisconnected);
        // Repainting the LED proves that tick 302 writes the disconnected colour again instead of
        // stopping once expired.
        led.setColor(0x111111);
        link.Tick(0x31);
        QCOMPARE(led.Color(), TColor(0x0000FF));
    }

    // The poll period is reload + 1 ticks, and the first poll goes out on tick 1. With reload 23
    // that gives ticks 1, 25, 49 and 73, and the next poll, at 97, falls outside the 80-tick loop.
    // The frame carries the Tick address as two hex digits, "31" for 0x31.
    void pollPeriod_data()
    {
        QTest::addColumn<int>("reload");
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QList<int>>("ticks");
        QTest::newRow("every 24 ticks") << 23 << 0x31 << QByteArray("[R31T03H00]\r") << QList<int>{1, 25, 49, 73};
        QTest::newRow("every 25 ticks") << 24 << 0x25 << QByteArray("[R25T03H00]\r") << QList<int>{1, 26, 51, 76};
    }
    void pollPeriod()
    {
        QFETCH(int, reload);
        QFETCH(int, address);
        QFETCH(QByteArray, frame);
        QFETCH(QList<int>, ticks);
        TUnitLink link(nullptr, reload);
        // This drops anything the constructor wrote, so only frames sent by Tick are counted.
        Requests(Port);
        QList<int> at;
        for (int t = 1; t <= 80; ++t) {
            link.Tick(std::uint8_t(address));
            const QByteArrayList sent = Requests(Port);
            for (const QByteArray &f : sent) {
                QCOMPARE(f, frame);
                at.append(t);
            }
        }
        QCOMPARE(at, ticks);
    }

    // The first poll goes out on tick 1. PollNow then makes the very next tick poll, with that
    // tick's address 0x32, and restarts the countdown: 23 quiet ticks follow, then a poll on the
    // 24th.
    void pollNowPollsOnTheNextTick()
    {
        TUnitLink link(nullptr, 23);
        link.Tick(0x31);
        link.Tick(0x31);
        Requests(Port);
        link.PollNow();
        link.Tick(0x32);
        QCOMPARE(Requests(Port), QByteArrayList{"[R32T03H00]\r"});
        for (int t = 0; t < 23; ++t)
            link.Tick(0x32);
        QVERIFY(Requests(Port).isEmpty());
        link.Tick(0x32);
        QCOMPARE(Requests(Port).size(), 1);
    }

    // HeldLong turns true on the tenth tick after Press. The eleventh tick resets HoldTicks to 0,
    // and a fresh Press reads as not held.
    void holdCountsTenTicks()
    {
        TUnitLink link(nullptr, 23);
        link.Press();
        for (int t = 1; t <= 9; ++t) {
            link.Tick(0x31);
            QVERIFY2(!link.HeldLong(), qPrintable(QString("tick %1").arg(t)));
        }
        link.Tick(0x31);
        QVERIFY(link.HeldLong());
        link.Tick(0x31);
        QCOMPARE(link.HoldTicks, 0);
        link.Press();
        QVERIFY(!link.HeldLong());
    }

    // Units run from 1 to 5, and unit 5 is captioned "RX". StepUnit clamps at both ends and
    // returns whether the unit changed.
    void unitArrows_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("caption");
        QTest::newRow("up from 1") << 1 << int(btNext) << 2 << "2";
        QTest::newRow("up to RX") << 4 << int(btNext) << 5 << "RX";
        QTest::newRow("stops at 5") << 5 << int(btNext) << 5 << "RX";
        QTest::newRow("down from RX") << 5 << int(btPrev) << 4 << "4";
        QTest::newRow("stops at 1") << 1 << int(btPrev) << 1 << "1";
    }
    void unitArrows()
    {
        QFETCH(int, from);
        QFETCH(int, button);
        QFETCH(int, to);
        QFETCH(QString, caption);
        std::int32_t unit = from;
        QCOMPARE(UnitLink::StepUnit(unit, TUDBtnType(button)), from != to);
        QCOMPARE(int(unit), to);
        QCOMPARE(UnitLink::UnitCaption(unit), caption);
    }

    // Each Log call adds its text as a new line, with no trailing newline in the plain text.
    void logAppendsLines()
    {
        QPlainTextEdit memo;
        UnitLink::Log(&memo, "Config updated");
        UnitLink::Log(&memo, "Defaults loaded");
        QCOMPARE(memo.toPlainText(), QString("Config updated\nDefaults loaded"));
    }
};

QTEST_MAIN(TestUnitLink)
#include "tst_unitlink.moc"
