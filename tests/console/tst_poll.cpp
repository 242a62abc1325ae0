// The main timer, one call per tick: the poll cycle and its restart, the
// requests of each device type to the character, the Macro-mode broadcast,
// the immediate send after an antenna tap and every time-out on its tick.
#include "console/tst_poll_fixture.h"
#include "setup/present.h"
#include "ui_TfmMain.h"
#include <QElapsedTimer>
#include <QtTest>

using namespace PollFixture;

namespace {
// Four radios, each on its own switch, each switch heard.
const char *const FourSwitches = "[Device]\n"
                                 "Type_1=1\nSwitch_1=1\n"
                                 "Type_2=1\nSwitch_2=2\n"
                                 "Type_3=1\nSwitch_3=3\n"
                                 "Type_4=1\nSwitch_4=4\n";

void HearSwitches()
{
    for (int s = 1; s <= 4; ++s)
        Deliver(0x18, std::uint8_t(0x20 + s), {0xEE, 0xEE, 0, 0});
}

QByteArray SwitchFrame(int sw, int radio, int mask)
{
    QByteArray data = "00000000";
    const QByteArray m = QByteArray::number(mask, 16).rightJustified(2, '0').toUpper();
    data.replace((radio - 1) * 2, 2, m);
    return "[R2" + QByteArray::number(sw) + "T11H" + data + "]\r";
}
} // namespace

class TestPoll : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Stop(); }

    void nothingBeforeTheApplicationIsReady()
    {
        Start(FourSwitches);
        HearSwitches();
        AppReady = false;
        const auto ticks = Ticks(40);
        AppReady = true;
        for (const QByteArrayList &t : ticks)
            QVERIFY(t.isEmpty());
        QCOMPARE(fmMain->PollSeq, 0);
        QCOMPARE(fmMain->PollPause, 0);
        QCOMPARE(fmMain->SwitchTimeout[1], 300);
    }

    void cycleOfThirtyOneTicks()
    {
        Start(FourSwitches);
        for (int r = 1; r <= 4; ++r)
            fmMain->Radios[r].AntennaMask = std::uint16_t(1u << r);
        HearSwitches();
        const auto ticks = Ticks(80);

        // The first active tick is step 1; radio 1 comes with the restart on
        // the 13th; then every radio once every 31 ticks.
        QCOMPARE(TicksOf(ticks, SwitchFrame(2, 2, 0x04)), (QList<int>{1, 14, 45, 76}));
        QCOMPARE(TicksOf(ticks, SwitchFrame(3, 3, 0x08)), (QList<int>{2, 15, 46, 77}));
        QCOMPARE(TicksOf(ticks, SwitchFrame(4, 4, 0x10)), (QList<int>{3, 16, 47, 78}));
        QCOMPARE(TicksOf(ticks, SwitchFrame(1, 1, 0x02)), (QList<int>{13, 44, 75}));
        int total = 0;
        for (const QByteArrayList &t : ticks) {
            QVERIFY(t.size() <= 1);
            total += int(t.size());
        }
        QCOMPARE(total, 15);
    }

    void stepSequence()
    {
        // PollSeq after each tick: 1..12, the restart to 0 with a pause of
        // 30 during which it counts to 30 (step 15 inside), then 0 again.
        Start("");
        QList<int> seq, pause;
        for (int i = 0; i < 13 + 31 + 1; ++i) {
            fmMain->Timer1Timer();
            seq.append(fmMain->PollSeq);
            pause.append(fmMain->PollPause);
        }
        for (int k = 1; k <= 12; ++k) {
            QCOMPARE(seq[k - 1], k);
            QCOMPARE(pause[k - 1], 0);
        }
        QCOMPARE(seq[12], 0);
        QCOMPARE(pause[12], 30);
        for (int k = 1; k <= 30; ++k) {
            QCOMPARE(seq[12 + k], k);
            QCOMPARE(pause[12 + k], 30 - k);
        }
        QCOMPARE(seq[43], 0);
        QCOMPARE(pause[43], 30);
        QCOMPARE(seq[44], 1);
    }

    void devicesDetectedAtStepFifteen()
    {
        Start("");
        auto *led = fmPresent->findChild<TLed *>("ledSW_3");
        QVERIFY(led);
        Ticks(13); // the first restart
        SwitchPresent[3] = true;
        const TColor before = led->Color();
        Ticks(14);
        QCOMPARE(fmMain->PollSeq, 14);
        QCOMPARE(led->Color(), before);
        Ticks(1);
        QCOMPARE(led->Color(), TColor(0xB5E4FF));

        // A cycle restarted before its step 15 brings no refresh.
        SwitchPresent[3] = false;
        Ticks(16); // restart at PollSeq 31 and on to step 0
        QCOMPARE(fmMain->PollSeq, 0);
        Ticks(10);
        fmMain->PollPause = 0;
        Ticks(3); // 11, 12, then the restart
        QCOMPARE(fmMain->PollSeq, 0);
        Ticks(14);
        QCOMPARE(led->Color(), TColor(0xB5E4FF));
        Ticks(1);
        QCOMPARE(led->Color(), TColor(0x808080));
    }

    void restartAfterATap_data()
    {
        QTest::addColumn<int>("tapAt");
        QTest::addColumn<int>("ticksToRadio1");
        QTest::newRow("at step 0") << 0 << 13;
        QTest::newRow("at step 5") << 5 << 8;
        QTest::newRow("at step 11") << 11 << 2;
        QTest::newRow("at step 12") << 12 << 1;
        QTest::newRow("in the pause") << 20 << 1;
    }
    void restartAfterATap()
    {
        QFETCH(int, tapAt);
        QFETCH(int, ticksToRadio1);
        Start(FourSwitches);
        HearSwitches();
        Ticks(13); // the first restart
        while (fmMain->PollSeq != tapAt)
            fmMain->Timer1Timer();
        Requests();

        Tap(U()->btnAntenna6); // radio 1, Direct mode: nothing is sent at once
        QVERIFY(Requests().isEmpty());
        QCOMPARE(fmMain->PollPause, 0);

        const auto ticks = Ticks(ticksToRadio1);
        QCOMPARE(TicksOf(ticks, SwitchFrame(1, 1, 0x20)), QList<int>{ticksToRadio1});
        // The steps still ahead in the cycle run as usual.
        if (tapAt == 0)
            QCOMPARE(TicksOf(ticks, SwitchFrame(2, 2, 0)), QList<int>{1});
    }

    void switchFrames_data()
    {
        QTest::addColumn<QList<int>>("taps"); // antenna numbers; 0 toggles multi-select
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("antenna 3") << QList<int>{3} << QByteArray("[R22T11H00000400]\r");
        QTest::newRow("antennas 1 and 3") << QList<int>{3, 0, 1} << QByteArray("[R22T11H00000500]\r");
        QTest::newRow("antenna 8") << QList<int>{8} << QByteArray("[R22T11H00008000]\r");
    }
    void switchFrames()
    {
        // Radio 3 on switch 2: its byte is the third of four.
        QFETCH(QList<int>, taps);
        QFETCH(QByteArray, frame);
        Start("[Device]\nType_3=1\nSwitch_3=2\n");
        Deliver(0x18, 0x22, {0xEE, 0xEE, 0, 0});
        Tap(U()->btnRadio3);
        for (int a : taps)
            Tap(a == 0 ? U()->btnMultiSelect : fmMain->AntBtn[a]);
        Ticks(13);
        while (fmMain->PollSeq != 1)
            fmMain->Timer1Timer();
        QCOMPARE(Ticks(1).first(), QByteArrayList{frame});
    }

    void radioSideFrames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("unitId");
        QTest::addColumn<int>("sw");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QByteArray>("frame");
        // Type 2 goes by the radio's switch number, 3 and 5 by the unit.
        QTest::newRow("HW-8") << 2 << 6 << 3 << 0x05 << QByteArray("[R13T35H0205]\r");
        QTest::newRow("ZN-8") << 3 << 6 << 3 << 0x05 << QByteArray("[REET35H0205]\r");
        QTest::newRow("ZN-8 address wraps") << 3 << 0x20 << 1 << 0x80 << QByteArray("[R08T35H0280]\r");
        QTest::newRow("YG-8 two antennas") << 5 << 2 << 3 << 0x05 << QByteArray("[R1AT35H0200]\r");
        QTest::newRow("YG-8 antenna 8") << 5 << 2 << 3 << 0x80 << QByteArray("[R1AT35H0208]\r");
        QTest::newRow("YG-8 antenna 1") << 5 << 2 << 3 << 0x01 << QByteArray("[R1AT35H0201]\r");
    }
    void radioSideFrames()
    {
        QFETCH(int, type);
        QFETCH(int, unitId);
        QFETCH(int, sw);
        QFETCH(int, mask);
        QFETCH(QByteArray, frame);
        Start(QString("[Device]\nType_2=%1\nUnitId_2=%2\nSwitch_2=%3\n").arg(type).arg(unitId).arg(sw));
        // Each family is heard for radio 2 by its own report.
        if (type == 2)
            Deliver(0xC6, 0x13, {2, 0, 1});
        else
            Deliver(0x13, type == 3 ? 0xEE : 0x1A, {2, 0});
        fmMain->Radios[2].AntennaMask = std::uint16_t(mask);
        QCOMPARE(Ticks(1).first(), QByteArrayList{frame});
    }

    void noRequestToADeviceNotHeard_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("sw");
        QTest::addColumn<bool>("allPresent");
        QTest::newRow("switch not heard") << 1 << 2 << false;
        QTest::newRow("HW-8 not heard") << 2 << 1 << false;
        QTest::newRow("ZN-8 not heard") << 3 << 1 << false;
        QTest::newRow("YG-8 not heard") << 5 << 1 << false;
        QTest::newRow("no device") << 0 << 1 << true;
        QTest::newRow("JT-28") << 4 << 1 << true;
        QTest::newRow("unknown type") << 7 << 1 << true;
        QTest::newRow("switch 5") << 1 << 5 << true;
        QTest::newRow("switch 0") << 1 << 0 << true;
        QTest::newRow("switch -1") << 1 << -1 << true;
    }
    void noRequestToADeviceNotHeard()
    {
        QFETCH(int, type);
        QFETCH(int, sw);
        QFETCH(bool, allPresent);
        QString ini = "[Device]\n";
        for (int r = 1; r <= 4; ++r)
            ini += QString("Type_%1=%2\nSwitch_%1=%3\n").arg(r).arg(type).arg(sw);
        Start(ini);
        // Some other switch is heard, but not the radios' own.
        Deliver(0x18, sw == 2 ? 0x23 : 0x22, {0, 0, 0, 0});
        if (allPresent) {
            SwitchPresent.Fill(true);
            HW8Present.Fill(true);
            ZN8Present.Fill(true);
            YG8Present.Fill(true);
        }
        for (int r = 1; r <= 4; ++r)
            fmMain->Radios[r].AntennaMask = 1;
        for (const QByteArrayList &t : Ticks(45))
            QVERIFY2(t.isEmpty(), t.isEmpty() ? "" : t.first().constData());
    }

    void switchTimedOutIsNoLongerPolled()
    {
        Start("[Device]\nType_3=1\nSwitch_3=2\n");
        fmMain->Radios[3].AntennaMask = 0x04;
        Deliver(0x18, 0x22, {0xEE, 0xEE, 0, 0});
        const auto ticks = Ticks(360);
        // Step 2 of every cycle until the switch falls silent at tick 299.
        QCOMPARE(TicksOf(ticks, SwitchFrame(2, 3, 0x04)),
                 (QList<int>{2, 15, 46, 77, 108, 139, 170, 201, 232, 263, 294}));
    }

    void deviceFallingSilentOnItsPollTick_data()
    {
        QTest::addColumn<int>("type"); // radio 2's device, on switch 2
        QTest::addColumn<int>("unitId");
        QTest::addColumn<int>("cmd"); // the report that makes the device heard
        QTest::addColumn<int>("source");
        QTest::addColumn<QList<int>>("data");
        QTest::addColumn<int>("silentAfter"); // ticks from the report to its fall
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("switch") << 1 << 0 << 0x18 << 0x22 << QList<int>{0xEE, 0xEE, 0, 0} << 299
                                << QByteArray("[R22T11H00040000]\r");
        QTest::newRow("HW-8") << 2 << 0 << 0xC6 << 0x13 << QList<int>{2, 0, 1} << 301 << QByteArray("[R12T35H0204]\r");
        QTest::newRow("ZN-8") << 3 << 6 << 0x13 << 0xEE << QList<int>{2, 0} << 301 << QByteArray("[REET35H0204]\r");
        QTest::newRow("YG-8") << 5 << 2 << 0x13 << 0x1A << QList<int>{2, 0} << 301 << QByteArray("[R1AT35H0203]\r");
    }
    void deviceFallingSilentOnItsPollTick()
    {
        // The poll step comes before the time-outs of the same tick, so a
        // device whose presence falls on its radio's poll tick still gets
        // that request.
        QFETCH(int, type);
        QFETCH(int, unitId);
        QFETCH(int, cmd);
        QFETCH(int, source);
        QFETCH(QList<int>, data);
        QFETCH(int, silentAfter);
        QFETCH(QByteArray, frame);
        Start(QString("[Device]\nType_2=%1\nUnitId_2=%2\nSwitch_2=2\n").arg(type).arg(unitId));
        fmMain->Radios[2].AntennaMask = 0x04;
        // Radio 2 is polled on ticks 1, 14, 45, ... (every 31 from 14); the
        // device falls silent on such a tick.
        const int lastPoll = 14 + 31 * 10;
        const int reportAt = lastPoll - silentAfter;
        Ticks(reportAt);
        TNetPacket p = Packet(std::uint8_t(cmd), std::uint8_t(source), {});
        for (int b : data)
            p.Data.append(char(b));
        fmMain->HandlePacket(p);
        const auto ticks = Ticks(silentAfter + 31 + 1);

        QList<int> polls;
        for (int t = 14; t <= lastPoll; t += 31)
            if (t > reportAt)
                polls.append(t - reportAt);
        QCOMPARE(TicksOf(ticks, frame), polls);
        QVERIFY(!(SwitchPresent[2] || HW8Present[2] || ZN8Present[2] || YG8Present[2]));
    }

    void macroBroadcast()
    {
        Start("[Main]\nMacroMode=1\nRadio2=0\n");
        TRadioState &r1 = fmMain->Radios[1];
        r1.Band = 7;
        r1.AntennaMask = 0x104; // only the low byte travels
        r1.RxAntenna = 3;
        r1.Controller1 = ckRxAntennas;
        r1.PresetMask = 0x105;
        // Radio 2 is hidden: its bytes stay zero whatever it holds.
        TRadioState &r2 = fmMain->Radios[2];
        r2.Band = 5;
        r2.AntennaMask = 2;
        r2.RxAntenna = 1;
        r2.Controller2 = ckRxAntennas;
        r2.PresetMask = 1;
        // Radio 3: a band outside 1 to 12 goes as 0.
        TRadioState &r3 = fmMain->Radios[3];
        r3.Band = 13;
        r3.AntennaMask = 0x80;
        r3.RxAntenna = 4;
        r3.Controller2 = ckRxAntennas;
        r3.PresetMask = 0x80;
        // Radio 4: no receive-antenna controller, so no receive antenna.
        TRadioState &r4 = fmMain->Radios[4];
        r4.Band = 12;
        r4.AntennaMask = 0x10;
        r4.RxAntenna = 5;
        r4.Controller1 = ckSal;
        r4.Controller2 = ckPreamp;
        r4.PresetMask = 0x02;

        const auto ticks = Ticks(50);
        const QByteArray cmd20 = "[RFAT14H07040000030000000500]\r";
        const QByteArray cmd21 = "[RFAT15H00800C10040000008002]\r";
        QCOMPARE(TicksOf(ticks, cmd21), (QList<int>{1, 14, 45}));
        QCOMPARE(TicksOf(ticks, cmd20), (QList<int>{13, 44}));
        int total = 0;
        for (const QByteArrayList &t : ticks)
            total += int(t.size());
        QCOMPARE(total, 5); // steps 2 and 3 send nothing in Macro mode
    }

    void broadcastNeedsMacroModeAndStep()
    {
        Start("");
        fmMain->PollSeq = 0;
        fmMain->BroadcastMacroState();
        QVERIFY(Requests().isEmpty());
        MacroMode = true;
        fmMain->PollSeq = 2;
        fmMain->BroadcastMacroState();
        QVERIFY(Requests().isEmpty());
        fmMain->PollSeq = 1;
        fmMain->BroadcastMacroState();
        QCOMPARE(Requests(), QByteArrayList{"[RFAT15H00000000000000000000]\r"});
    }

    void immediateSendAfterATap_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("reply");
        QTest::newRow("HW-8 awaits 198") << 2 << QByteArray("[R12T35H0104]\r") << 0xC6;
        QTest::newRow("ZN-8 awaits 205") << 3 << QByteArray("[REBT35H0104]\r") << 0xCD;
        QTest::newRow("YG-8 awaits 195") << 5 << QByteArray("[R1BT35H0103]\r") << 0xC3;
    }
    void immediateSendAfterATap()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, frame);
        QFETCH(int, reply);
        Start(QString("[Device]\nType_1=%1\nUnitId_1=3\nSwitch_1=2\n").arg(type));
        HW8Present[1] = ZN8Present[1] = YG8Present[1] = true;
        Requests();

        // Answered from inside the wait, so the request is written once.
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(TapAnswering(fmMain->AntBtn[3], 0x12, "0100"), reply);
        QVERIFY(clock.elapsed() < 1000);
        QCOMPARE(Requests(), QByteArrayList{frame});
    }

    void noImmediateSendToASwitchOrUnheardDevice_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("heard");
        QTest::newRow("switch heard") << 1 << true;
        QTest::newRow("HW-8 not heard") << 2 << false;
        QTest::newRow("ZN-8 not heard") << 3 << false;
        QTest::newRow("YG-8 not heard") << 5 << false;
        QTest::newRow("JT-28") << 4 << true;
    }
    void noImmediateSendToASwitchOrUnheardDevice()
    {
        QFETCH(int, type);
        QFETCH(bool, heard);
        Start(QString("[Device]\nType_1=%1\n").arg(type));
        if (heard) {
            SwitchPresent.Fill(true);
            HW8Present.Fill(true);
            ZN8Present.Fill(true);
            YG8Present.Fill(true);
        }
        Tap(fmMain->AntBtn[2]);
        QVERIFY(Requests().isEmpty());
        QCOMPARE(fmMain->Radios[1].AntennaMask, 0x02);
    }

    void holdCounterRunsDown()
    {
        Start("");
        emit U()->btnAntenna1->OnMouseDown(U()->btnAntenna1);
        QCOMPARE(fmMain->HoldCounter, 10);
        Ticks(9);
        QCOMPARE(fmMain->HoldCounter, 1);
        Ticks(1);
        QCOMPARE(fmMain->HoldCounter, 0);
        Ticks(1);
        QCOMPARE(fmMain->HoldCounter, 0);
    }

    void switchTimeout()
    {
        // Radio 1 on switch 1, which is also the monitored switch.
        Start("[Device]\nType_1=1\nSwitch_1=1\n");
        Deliver(0x18, 0x21, {0x06, 0x01, 0, 0x02, 0x10, 0x20, 0x40, 0x80});
        QCOMPARE(fmMain->LedAnt[2]->Color(), TColor(0x008000));
        QVERIFY(HasScheme(fmMain->AntBtn[3], SchemeGreen));
        Ticks(298);
        QVERIFY(SwitchPresent[1]);
        QCOMPARE(fmMain->SwitchStatus[1][0], 0x06);
        QCOMPARE(fmMain->SwitchTimeout[1], 2);
        Ticks(1);
        QVERIFY(!SwitchPresent[1]);
        for (int w = 0; w <= 7; ++w)
            QCOMPARE(fmMain->SwitchStatus[1][w], 0);
        QCOMPARE(fmMain->LedAnt[2]->Color(), TColor(0x808080));
        QVERIFY(HasScheme(fmMain->AntBtn[3], SchemeNormal));
        Ticks(5);
        QCOMPARE(fmMain->SwitchTimeout[1], 0);
        // Cleared once: a flag set by hand afterwards stays.
        SwitchPresent[1] = true;
        Ticks(3);
        QVERIFY(SwitchPresent[1]);
    }

    void switchTimeoutRedrawsTheMonitoredSwitch_data()
    {
        QTest::addColumn<int>("radioSwitch"); // radio 1's switch; switch 1 is monitored
        QTest::addColumn<int>("liveSwitch");  // still reporting; 0: none
        QTest::addColumn<QString>("leds");    // after switch 2 falls silent
        QTest::addColumn<QString>("tiles");
        // The monitored switch is redrawn from its own status, which wipes
        // the marks.
        QTest::newRow("another switch falls silent") << 1 << 1 << "-gg-----"
                                                     << "-GG-----";
        // The silent current switch is redrawn too, from its cleared
        // status: its selection leaves the tiles; the row of the monitored
        // switch, which is not the current radio's, keeps its marks.
        QTest::newRow("the current switch falls silent") << 2 << 0 << "----r---"
                                                         << "--------";
    }
    void switchTimeoutRedrawsTheMonitoredSwitch()
    {
        QFETCH(int, radioSwitch);
        QFETCH(int, liveSwitch);
        QFETCH(QString, leds);
        QFETCH(QString, tiles);
        Start(QString("[Main]\nMonitorSwitch=1\n[Device]\nType_1=1\nSwitch_1=%1\n").arg(radioSwitch));
        Deliver(0x18, 0x22, {0x06, 0, 0, 0});
        Ticks(100);
        if (liveSwitch)
            Deliver(0x18, std::uint8_t(0x20 + liveSwitch), {0x06, 0, 0, 0});
        Ticks(198);
        // Marks that only a redraw removes.
        fmMain->LedAnt[5]->setColor(0x0000FF);
        SetScheme(fmMain->AntBtn[5], SchemeOrange);
        Ticks(1);
        QVERIFY(!SwitchPresent[2]);
        QString wrong;
        QVERIFY2(SwitchRowShows(leds, tiles, &wrong), qPrintable(wrong));
    }

    void relayTimeout()
    {
        Start("");
        Deliver(0xC1, 0x31, {0x80, 0x01});
        Deliver(0xC1, 0x32, {0x00, 0x02});
        QCOMPARE(fmMain->LedRelay[16]->Color(), TColor(0x00FFFF));
        Ticks(298);
        QCOMPARE(fmMain->RelayState[1], 0x8001);
        Ticks(1);
        QCOMPARE(fmMain->RelayState[1], 0);
        QCOMPARE(fmMain->RelayState[2], 0);
        QCOMPARE(fmMain->LedRelay[16]->Color(), TColor(0x808080));
        QCOMPARE(fmMain->LedRelay[1]->Color(), TColor(0x808080));
    }

    void radioSidePresence_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("family"); // 2 HW-8, 3 ZN-8, 5 YG-8
        QTest::newRow("HW-8") << 0xC6 << 0x11 << 2;
        QTest::newRow("ZN-8") << 0x13 << 0xE9 << 3;
        QTest::newRow("YG-8") << 0x13 << 0x19 << 5;
    }
    void radioSidePresence()
    {
        QFETCH(int, cmd);
        QFETCH(int, source);
        QFETCH(int, family);
        Start("");
        TDevicePresent &flags = family == 2 ? HW8Present : family == 3 ? ZN8Present : YG8Present;
        Deliver(std::uint8_t(cmd), std::uint8_t(source), {2, 0, 0});
        QVERIFY(flags[2]);
        Ticks(300);
        QVERIFY(flags[2]);
        Ticks(1);
        QVERIFY(!flags[2]);
        // And again on every later tick while no report comes.
        flags[2] = true;
        Ticks(1);
        QVERIFY(!flags[2]);
        // A report in time keeps it.
        Deliver(std::uint8_t(cmd), std::uint8_t(source), {2, 0, 0});
        Ticks(250);
        Deliver(std::uint8_t(cmd), std::uint8_t(source), {2, 0, 0});
        Ticks(300);
        QVERIFY(flags[2]);
    }

    void bandTimeout_data()
    {
        QTest::addColumn<bool>("autoOn");
        QTest::addColumn<int>("radio");
        QTest::newRow("current radio in Auto") << true << 1;
        QTest::newRow("current radio not in Auto") << false << 1;
        QTest::newRow("other radio in Auto") << true << 2;
    }
    void bandTimeout()
    {
        QFETCH(bool, autoOn);
        QFETCH(int, radio);
        Start(QString("[Main]\nDefaultAntennas-20=3\nShowBandChange=0\nAutoBandChange=%1\n").arg(autoOn ? 1 : 0));
        TRadioState &R = fmMain->Radios[radio];
        R.Auto = autoOn;
        if (!autoOn) {
            R.Band = 9;
            R.CurAntenna = 5;
            R.AntennaMask = 0x10;
        }
        Deliver(0x13, 0x11, {radio, 7});
        QCOMPARE(R.RadioBand, 7);
        if (radio == 1)
            QVERIFY(HasScheme(U()->btn20, autoOn ? SchemeGreen : SchemeSkyBlue));
        if (radio == CurRadio) {
            Ticks(198);
        } else {
            // The current radio reports a band of its own meanwhile, whose
            // tile the other radio's time-out must leave lit.
            Ticks(100);
            Deliver(0x13, 0x11, {CurRadio, 9});
            QVERIFY(HasScheme(fmMain->BandBtn[9], SchemeGreen));
            Ticks(98);
        }
        QCOMPARE(R.RadioBand, 7);
        Ticks(1);
        QCOMPARE(R.RadioBand, 0);
        if (autoOn) {
            QCOMPARE(R.Band, 0);
            QCOMPARE(R.CurAntenna, 0);
            QCOMPARE(R.AntennaMask, 0);
        } else {
            QCOMPARE(R.Band, 9);
            QCOMPARE(R.CurAntenna, 5);
            QCOMPARE(R.AntennaMask, 0x10);
        }
        for (int b = 1; b <= 12; ++b)
            QVERIFY(HasScheme(fmMain->BandBtn[b], radio != CurRadio && b == 9 ? SchemeGreen : SchemeNormal));
        QCOMPARE(fmMain->BandTimeout[radio], 1);
        Ticks(3);
        QCOMPARE(fmMain->BandTimeout[radio], 0);
    }

    void bandTimeoutEmptiesThePoll()
    {
        // A radio in Auto whose band report times out sends an empty
        // selection from then on.
        Start("[Main]\nDefaultAntennas-20=3\n[Device]\nType_1=1\nSwitch_1=1\n");
        Deliver(0x13, 0x11, {1, 7});
        Deliver(0x18, 0x21, {0xEE, 0xEE, 0, 0});
        const auto ticks = Ticks(260);
        const QList<int> full = TicksOf(ticks, SwitchFrame(1, 1, 0x04));
        const QList<int> empty = TicksOf(ticks, SwitchFrame(1, 1, 0));
        // Tick 199 polls before the band times out later in the same tick.
        QCOMPARE(full, (QList<int>{13, 44, 75, 106, 137, 168, 199}));
        QCOMPARE(empty, QList<int>{230});
    }
};

QTEST_MAIN(TestPoll)
#include "tst_poll.moc"
