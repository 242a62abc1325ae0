// The operator's actions on the main window and what they leave in the
// station model and on the tiles.
#include "console/StationHelpers.h"
#include "link/Comm.h"
#include "platform/TIniFile.h"
#include "prompts/Input.h"
#include "prompts/Keyboard.h"
#include "support/PromptAnswer.h"
#include "support/RecordingPort.h"
#include "ui_TfmMain.h"
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace StationHelpers;
using TestSupport::AnswerPrompt;
using TestSupport::TPromptWatch;

namespace {
// findChild returns null when no tile has that object name.
TBCPanel *Tile(const char *name)
{
    return fmMain->findChild<TBCPanel *>(name);
}

// Emits only the click, with no press before it. Used for tiles whose handlers do not depend on a
// press.
void Click(TBCPanel *t)
{
    emit t->OnClick(t);
}

// A press held past the hold time: the main timer has counted the press
// down to 0 by the time the click comes.
// `pause` is put into the poll pause just before the click, so a test can
// tell whether the click redrew the panel (which restarts the cycle).
void HeldTap(TBCPanel *t, int pause = 7)
{
    emit t->OnMouseDown(t);
    // The press starts the hold count at 10.
    QCOMPARE(fmMain->HoldCounter, 10);
    // Ten calls of the timer handler count the hold down to 0, so the click that follows is
    // handled as a long hold.
    for (int tick = 0; tick < 10; ++tick)
        fmMain->Timer1Timer();
    fmMain->PollPause = pause;
    emit t->OnClick(t);
}
} // namespace

// Most tests start from a near-empty settings file and drive the window through the tile signals,
// then check the radio state, the tile colours and, where it matters, the poll pause.
class TestMainSelect : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    void radioSelection()
    {
        // Radio 2 is on switch 3, whose antenna 1 is named "Beverage". Selecting radio 2 must
        // redraw the tiles from switch 3's names.
        Start("[Device]\nSwitch_2=3\n[Switch-3]\nAntenna-1=Beverage\n");
        Cur().Band = 0;
        // Band 5 with Auto off should show the 40 m tile in sky blue and the Auto tile in red.
        fmMain->Radios[2].Band = 5;
        fmMain->Radios[2].Auto = false;
        fmMain->PollPause = 9;
        Click(U()->btnRadio2);
        QCOMPARE(CurRadio, 2);
        QCOMPARE(CurrentSwitch, 3);
        QVERIFY(HasScheme(U()->btnRadio2, SchemeRadioSelected));
        QVERIFY(HasScheme(U()->btnRadio1, SchemeNormal));
        QVERIFY(HasScheme(U()->btn40, SchemeSkyBlue));
        QVERIFY(HasScheme(U()->btnAuto, SchemeRed));
        QCOMPARE(U()->btnAntenna1->Caption(), QString("Beverage"));
        QCOMPARE(fmMain->PollPause, 0);
    }

    // Auto is turned on while the radio has reported no band. Band, antenna and mask stay 0, the
    // 20 m default is not applied, and no band tile is lit.
    void autoOnInDirectModeBeforeAnyBandReport()
    {
        Start("[Main]\nDefaultAntennas-20=3\n");
        Tap(U()->btnAntenna2); // turns Auto off
        QVERIFY(!Cur().Auto);
        Click(U()->btnAuto);
        QVERIFY(Cur().Auto);
        QVERIFY(HasScheme(U()->btnAuto, SchemeGreen));
        QCOMPARE(Cur().Band, 0);
        QCOMPARE(Cur().CurAntenna, 0);
        QCOMPARE(Cur().AntennaMask, 0);
        for (int b = 1; b <= 12; ++b)
            QVERIFY(HasScheme(fmMain->BandBtn[b], SchemeNormal));
    }

    void autoOnTakesReportedBandAndDefault_data()
    {
        QTest::addColumn<bool>("macroMode");
        QTest::addColumn<int>("antenna");
        QTest::addColumn<int>("mask");
        QTest::newRow("direct: default antenna of the band") << false << 3 << 4;
        QTest::newRow("macro: selection kept") << true << 6 << 0x20;
    }
    // RadioBand 7 is 20 m. Turning Auto on takes that band. In direct mode it applies the band's
    // default antenna 3, whose mask is 4 (bit 2). In macro mode it keeps antenna 6 and mask 0x20.
    void autoOnTakesReportedBandAndDefault()
    {
        QFETCH(bool, macroMode);
        QFETCH(int, antenna);
        QFETCH(int, mask);
        Start(QString("[Main]\nDefaultAntennas-20=3\nMacroMode=%1\n").arg(macroMode ? 1 : 0));
        Cur().Auto = false;
        Cur().RadioBand = 7;
        Cur().CurAntenna = 6;
        Cur().AntennaMask = 0x20;
        Click(U()->btnAuto);
        QCOMPARE(Cur().Band, 7);
        QCOMPARE(int(Cur().CurAntenna), antenna);
        QCOMPARE(int(Cur().AntennaMask), mask);
        QVERIFY(HasScheme(U()->btn20, SchemeGreen));
    }

    // Turning Auto off changes only the flag and the Auto tile's colour.
    void autoOffKeepsBandAndSelection()
    {
        Start("");
        Cur().Band = 4;
        Cur().CurAntenna = 2;
        Cur().AntennaMask = 2;
        Click(U()->btnAuto);
        QVERIFY(!Cur().Auto);
        QVERIFY(HasScheme(U()->btnAuto, SchemeRed));
        QCOMPARE(Cur().Band, 4);
        QCOMPARE(Cur().CurAntenna, 2);
        QCOMPARE(Cur().AntennaMask, 2);
    }

    // A band tap turns Auto off and restores that band's remembered antenna and mask. Band 9 is 15
    // m, with antenna 4 and mask 8 stored for it.
    void bandTile()
    {
        Start("");
        fmMain->Radios[3].RadioBand = 9; // radio 3 reports 15 m
        Cur().BandAntenna[9] = 4;
        Cur().BandMask[9] = 8;
        Click(U()->btn15);
        QVERIFY(!Cur().Auto);
        QVERIFY(HasScheme(U()->btnAuto, SchemeRed));
        QCOMPARE(Cur().Band, 9);
        QCOMPARE(Cur().CurAntenna, 4);
        QCOMPARE(Cur().AntennaMask, 8);
        QVERIFY(HasScheme(U()->btn15, SchemeRed)); // radio 3 is on it too
        // A hidden radio on the band does not count.
        TestSupport::DestroyStation();
        Start("[Main]\nRadio3=0\n");
        fmMain->Radios[3].RadioBand = 9;
        Click(U()->btn15);
        QVERIFY(HasScheme(U()->btn15, SchemeSkyBlue));
        // Tapping another band moves the highlight and clears the previous band tile.
        Click(U()->btn6);
        QVERIFY(HasScheme(U()->btn15, SchemeNormal));
        QVERIFY(HasScheme(U()->btn6, SchemeSkyBlue));
    }

    // Each band keeps its own last macro, and a band never chosen starts at macro 1. The mask is
    // bit n-1 of the macro number, so macro 3 gives 4 and macro 7 gives 0x40.
    void macroModeBandTileRestoresLastChoice()
    {
        Start("[Main]\nMacroMode=1\n");
        Click(U()->btn40);
        QCOMPARE(Cur().CurAntenna, 1); // never chosen on 40: macro 1
        QCOMPARE(Cur().AntennaMask, 1);
        Cur().Auto = true;
        Tap(U()->btnAntenna3);
        QVERIFY(Cur().Auto); // a macro tap leaves Auto alone
        Click(U()->btn20);
        QCOMPARE(Cur().CurAntenna, 1);
        Tap(U()->btnAntenna7);
        Click(U()->btn40);
        QCOMPARE(Cur().CurAntenna, 3);
        QCOMPARE(Cur().AntennaMask, 4);
        QVERIFY(HasScheme(U()->btnAntenna3, SchemeMacroOn));
        QVERIFY(HasScheme(U()->btnAntenna7, SchemeNormal));
        Click(U()->btn20);
        QCOMPARE(Cur().CurAntenna, 7);
        QCOMPARE(Cur().AntennaMask, 0x40);
    }

    // Direct mode remembers the choice per band the same way; without a
    // band there is nothing to remember it by.
    void directModeBandMemory()
    {
        Start("");
        Tap(U()->btnAntenna5);
        for (int b = 1; b <= 12; ++b)
            QCOMPARE(Cur().BandAntenna[b], 1);
        Click(U()->btn80);
        // Antenna 4 is stored for 80 m. Going to 10 m gives its untouched antenna 1, and coming
        // back gives antenna 4 with mask 8.
        Tap(U()->btnAntenna4);
        Click(U()->btn10);
        QCOMPARE(Cur().CurAntenna, 1);
        Click(U()->btn80);
        QCOMPARE(Cur().CurAntenna, 4);
        QCOMPARE(Cur().AntennaMask, 8);
    }

    // A direct-mode tap turns Auto off, selects the antenna with mask bit n-1, and resets the poll
    // pause as a redraw does.
    void antennaTapInDirectMode()
    {
        Start("");
        fmMain->PollPause = 7;
        Tap(U()->btnAntenna6);
        QVERIFY(!Cur().Auto);
        QVERIFY(HasScheme(U()->btnAuto, SchemeRed));
        QCOMPARE(Cur().CurAntenna, 6);
        QCOMPARE(Cur().AntennaMask, 0x20);
        QCOMPARE(fmMain->PollPause, 0);
    }

    // With multi-select on, a tap toggles that antenna's bit. The rows show that the bit of the
    // current antenna stays set when it is the only one set.
    void multiSelect_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<int>("after");
        QTest::newRow("only selected stays") << 0x04 << "btnAntenna3" << 0x04;
        QTest::newRow("another is added") << 0x04 << "btnAntenna1" << 0x05;
        QTest::newRow("one of several goes") << 0x05 << "btnAntenna3" << 0x01;
        QTest::newRow("eighth added") << 0x01 << "btnAntenna8" << 0x81;
    }
    void multiSelect()
    {
        QFETCH(int, before);
        QFETCH(QString, tile);
        QFETCH(int, after);
        Start("");
        Click(U()->btnMultiSelect);
        QVERIFY(fmMain->MultiSelect);
        QVERIFY(HasScheme(U()->btnMultiSelect, SchemeRed));
        Cur().CurAntenna = 3;
        Cur().AntennaMask = std::uint16_t(before);
        Tap(Tile(qPrintable(tile)));
        QCOMPARE(int(Cur().AntennaMask), after);
        // Toggling bits never moves the current antenna.
        QCOMPARE(Cur().CurAntenna, 3);
        Click(U()->btnMultiSelect);
        QVERIFY(!fmMain->MultiSelect);
        QVERIFY(HasScheme(U()->btnMultiSelect, SchemeNormal));
        QCOMPARE(int(Cur().AntennaMask), after); // turning it off keeps the selection
    }

    void holdAndCancelIsAShortTap()
    {
        // Radio 1 on an HW-8 that has been heard: a short tap sends at once.
        Start("[Switch-1]\nAntenna-4=Loop\n[Device]\nType_1=2\n");
        // The recording port stands in for the serial line. Marking radio 1's switch as present
        // with a running timeout lets the tap send at once.
        auto port = new RecordingPort;
        fmComm->SetSerialPort(port);
        HW8Present[1] = true;
        fmMain->HW8Timeout[1] = 300;
        fmMain->PollPause = 7;
        auto seen = AnswerPrompt("Ignored", mrCancel);
        // The reply is queued before the tap so that the send finds the answer it waits for.
        port->Queue("[TC6R0011H00M010004]\r"); // the awaited reply
        HeldTap(U()->btnAntenna4);
        // The packet is compared byte for byte, with its carriage return.
        QVERIFY(port->Written.contains("[R11T35H0108]\r"));
        QVERIFY(seen->Shown);
        QCOMPARE(seen->Prompt, QString("Enter name for switch #1 - Antenna #4:"));
        QCOMPARE(seen->Default, QString("Loop"));
        QCOMPARE(Cur().CurAntenna, 4);
        QCOMPARE(Cur().AntennaMask, 8);
        QCOMPARE(fmMain->PollPause, 0); // redrawn, as a short tap
        QCOMPARE(U()->btnAntenna4->Caption(), QString("Loop"));
        // Cancelling leaves the name unchanged, both on the tile and in the settings file.
        QCOMPARE(TIniFile(IniFileName).ReadString("Switch-1", "Antenna-4", "none"), QString("Loop"));
    }

    void holdAndConfirmStoresTheName()
    {
        Start("[Main]\nMonitorSwitch=2\n[Device]\nSwitch_1=2\nType_1=2\n");
        auto port = new RecordingPort;
        fmComm->SetSerialPort(port);
        HW8Present[1] = true;
        fmMain->HW8Timeout[1] = 300;
        // The monitored switch steps from 2 to 3 without being saved. The reload after confirming
        // the name therefore shows whether the settings were reread.
        Click(U()->btnSwitchAddr); // monitored switch 3, not saved
        fmMain->PollPause = 7;
        auto seen = AnswerPrompt("4-Square", mrOk);
        HeldTap(U()->btnAntenna2);
        // The check is worded as sending nothing at once, so any later send is outside what it
        // covers.
        QVERIFY2(!port->Written.contains("[R12T35H0102]\r"), "a confirmed name sends nothing at once");
        QVERIFY(seen->Shown);
        QCOMPARE(seen->Prompt, QString("Enter name for switch #2 - Antenna #2:"));
        QCOMPARE(TIniFile(IniFileName).ReadString("Switch-2", "Antenna-2", ""), QString("4-Square"));
        QCOMPARE(AntennaNames[2][2], QString("4-Square"));
        QCOMPARE(U()->btnAntenna2->Caption(), QString("4-Square"));
        // The selection is made, but neither redrawn nor sent at once.
        QCOMPARE(Cur().CurAntenna, 2);
        QCOMPARE(fmMain->PollPause, 7);
        // The reload took the saved monitored switch back.
        QCOMPARE(fmMain->MonitorSwitch, 2);
    }

    // Rows give settings under which a held tap opens no name prompt: macro mode, and switch
    // numbers 6 and 0.
    void noNamingWhereThereAreNoNames_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::newRow("macro mode") << "[Main]\nMacroMode=1\n";
        QTest::newRow("switch 6") << "[Device]\nSwitch_1=6\n";
        QTest::newRow("switch 0") << "[Device]\nSwitch_1=0\n";
    }
    void noNamingWhereThereAreNoNames()
    {
        QFETCH(QString, ini);
        Start(ini);
        Click(U()->btn20);
        TPromptWatch watch;
        HeldTap(U()->btnAntenna5);
        QVERIFY(!watch.Opened);
        // The held tap still selects antenna 5, with mask 0x10.
        QCOMPARE(Cur().CurAntenna, 5);
        QCOMPARE(Cur().AntennaMask, 0x10);
    }

    void switchOutsideNamedRangeShowsDefaultCaptions()
    {
        // Radio 2 is on switch 7. The tiles fall back to "Antenna n" captions, and a tap selects
        // the antenna without setting any controller kind.
        Start("[Device]\nSwitch_2=7\n[Switch-1]\nAntenna-1=Yagi\n");
        QCOMPARE(U()->btnAntenna1->Caption(), QString("Yagi"));
        Click(U()->btnRadio2);
        for (int a = 1; a <= 8; ++a)
            QCOMPARE(fmMain->AntBtn[a]->Caption(), "Antenna " + QString::number(a));
        Tap(U()->btnAntenna1);
        QCOMPARE(Cur().CurAntenna, 1);
        QCOMPARE(Cur().Controller1, 0);
    }

    // The first click on the relay button swaps from the switch LEDs to relay 1. Later clicks step
    // through relays 1 to 4 and wrap back to 1.
    void relayButtonSteps()
    {
        Start("");
        Click(U()->btnRelayAddr);
        QCOMPARE(fmMain->CurrentRelay, 1);
        QCOMPARE(U()->btnRelayAddr->Caption(), QString("VQ-16 #1"));
        QVERIFY(!U()->RelayLedPanel->isHidden());
        QVERIFY(U()->SwitchLedPanel->isHidden());
        QVERIFY(HasScheme(U()->btnRelayAddr, SchemeSkyBlue));
        QVERIFY(HasScheme(U()->btnSwitchAddr, SchemeNormal));
        for (int expected : {2, 3, 4, 1}) {
            Click(U()->btnRelayAddr);
            QCOMPARE(fmMain->CurrentRelay, expected);
            QCOMPARE(U()->btnRelayAddr->Caption(), "VQ-16 #" + QString::number(expected));
        }
        // Back to the switch row: the first tap only swaps.
        Click(U()->btnSwitchAddr);
        QCOMPARE(fmMain->MonitorSwitch, 1);
        QVERIFY(U()->RelayLedPanel->isHidden());
        QVERIFY(!U()->SwitchLedPanel->isHidden());
        QVERIFY(HasScheme(U()->btnSwitchAddr, SchemeSkyBlue));
        QVERIFY(HasScheme(U()->btnRelayAddr, SchemeNormal));
    }

    // Starting from monitored switch 1, each click steps to the next number. Number 5 is captioned
    // "RX Switch" and 6 turns on Auto Track.
    void switchButtonStepsToAutoTrack()
    {
        Start("[Device]\nSwitch_2=3\n");
        const QStringList captions = {"Switch #2", "Switch #3", "Switch #4", "RX Switch", "Auto Track"};
        for (int i = 0; i < captions.size(); ++i) {
            Click(U()->btnSwitchAddr);
            QCOMPARE(fmMain->MonitorSwitch, i + 2);
            QCOMPARE(U()->btnSwitchAddr->Caption(), captions[i]);
        }
        QVERIFY(fmMain->AutoTrack);
        QVERIFY(HasScheme(U()->btnSwitchAddr, SchemeGreen));
        // With tracking on, selecting radio 2 makes its switch 3 the monitored one. The next click
        // turns tracking off and steps on from 3 to 4.
        Click(U()->btnRadio2);
        QCOMPARE(fmMain->MonitorSwitch, 3);
        QCOMPARE(U()->btnSwitchAddr->Caption(), QString("Switch #3"));
        QVERIFY(fmMain->AutoTrack);
        Click(U()->btnSwitchAddr);
        QCOMPARE(fmMain->MonitorSwitch, 4);
        QVERIFY(!fmMain->AutoTrack);
        QVERIFY(HasScheme(U()->btnSwitchAddr, SchemeSkyBlue));
    }

    // Tracking follows radio 2 to switch 7, which has no caption, so "Auto Track" stays. Stepping
    // from 7 wraps to switch 1.
    void trackedSwitchOutsideTheStepsStepsToOne()
    {
        Start("[Device]\nSwitch_2=7\n");
        fmMain->MonitorSwitch = 5;
        Click(U()->btnSwitchAddr);
        QVERIFY(fmMain->AutoTrack);
        Click(U()->btnRadio2);
        QCOMPARE(fmMain->MonitorSwitch, 7);
        QCOMPARE(U()->btnSwitchAddr->Caption(), QString("Auto Track")); // no caption for 7
        Click(U()->btnSwitchAddr);
        QCOMPARE(fmMain->MonitorSwitch, 1);
        QCOMPARE(U()->btnSwitchAddr->Caption(), QString("Switch #1"));
    }

    // The preset panel starts hidden and opens in column 2 at PanelTop. Unnamed presets get the
    // "Preset n" caption.
    void presetsPanel()
    {
        Start("[Macros-Presets]\nName2=Contest\n");
        QVERIFY(U()->PresetPanel->isHidden());
        Click(U()->btnPresets);
        QVERIFY(!U()->PresetPanel->isHidden());
        QCOMPARE(U()->PresetPanel->pos(), QPoint(fmMain->PanelColumn2, fmMain->PanelTop));
        QVERIFY(HasScheme(U()->btnPresets, SchemeSkyBlue));
        QCOMPARE(U()->btnPreset1->Caption(), QString("Preset 1"));
        QCOMPARE(U()->btnPreset2->Caption(), QString("Contest"));
        Click(U()->btnPresets);
        QVERIFY(U()->PresetPanel->isHidden());
        QVERIFY(HasScheme(U()->btnPresets, SchemeNormal));
    }

    // Without multi-select, a preset tap sets the mask to that bit alone, and tapping the only lit
    // preset clears it. With multi-select on, taps add bits: presets 1 and 8 give 0x81.
    void presetTiles()
    {
        Start("");
        fmMain->PollPause = 5;
        Click(U()->btnPreset3);
        QCOMPARE(Cur().PresetMask, 0x04u);
        QCOMPARE(fmMain->PollPause, 0);
        Click(U()->btnPreset5); // replaces without multi-select
        QCOMPARE(Cur().PresetMask, 0x10u);
        QVERIFY(HasScheme(U()->btnPreset5, SchemePresetOn));
        QVERIFY(HasScheme(U()->btnPreset3, SchemeNormal));
        Click(U()->btnPreset5); // the only lit one goes dark too
        QCOMPARE(Cur().PresetMask, 0u);
        QVERIFY(HasScheme(U()->btnPreset5, SchemeNormal));
        Click(U()->btnMultiSelect);
        Click(U()->btnPreset1);
        Click(U()->btnPreset8);
        QCOMPARE(Cur().PresetMask, 0x81u);
        QVERIFY(HasScheme(U()->btnPreset1, SchemePresetOn));
        QVERIFY(HasScheme(U()->btnPreset8, SchemePresetOn));
        // Presets belong to the radio; the tiles show the last tap.
        Click(U()->btnRadio2);
        // Radio 2's own mask is empty, yet the tiles still show radio 1's last taps, because
        // selecting a radio does not redraw them.
        QCOMPARE(fmMain->Radios[2].PresetMask, 0u);
        QVERIFY(HasScheme(U()->btnPreset8, SchemePresetOn));
    }

    // Receive antennas are single-select. Tapping the lit one keeps it lit rather than clearing
    // it.
    void receiveAntennaTiles()
    {
        Start("");
        fmMain->PollPause = 5;
        Click(U()->btnRxAntenna2);
        QCOMPARE(Cur().RxAntenna, 2);
        QCOMPARE(fmMain->PollPause, 0);
        QVERIFY(HasScheme(U()->btnRxAntenna2, SchemeYellow));
        Click(U()->btnRxAntenna6);
        QCOMPARE(Cur().RxAntenna, 6);
        QVERIFY(HasScheme(U()->btnRxAntenna2, SchemeNormal));
        Click(U()->btnRxAntenna6); // the lit one stays lit
        QCOMPARE(Cur().RxAntenna, 6);
        QVERIFY(HasScheme(U()->btnRxAntenna6, SchemeYellow));
        QCOMPARE(U()->btnRxAntenna6->Caption(), QString("Antenna 6"));
    }
};

QTEST_MAIN(TestMainSelect)
#include "tst_mainselect.moc"
