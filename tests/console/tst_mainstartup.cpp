// Start-up of the station from its settings file, the settings reload and
// the close.
#include "console/StationHelpers.h"
#include "link/Comm.h"
#include "platform/TIniFile.h"
#include "support/RecordingPort.h"
#include "ui_TfmMain.h"
#include <QGroupBox>
#include <QtTest>

using namespace StationHelpers;

// Drives the main window's start-up from settings text and checks what it reads: the defaults, the
// size class that AppWidth picks and the scaling it applies, saved numbers with their allowed
// ranges, names and macro entries. Each test calls Start with the file's text before looking at
// fmMain, and cleanup destroys the station and removes the file after every test, so no test sees
// another's settings. Later tests change state by hand, re-read the file through LoadSettings or
// the setup menu, and check what the reload restores and what it keeps. The last ones check that
// Close writes settings back and shuts the link.
class TestMainStartup : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function, so a later test cannot pick up a window or settings an
    // earlier one left behind.
    void cleanup()
    {
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    void noSettingsFile()
    {
        Start("");
        QCOMPARE(fmMain->windowTitle(), QString("Tolvenar Control Center v5.0"));
        // Without a saved Left and Top the window opens at 50, 50.
        QCOMPARE(fmMain->pos(), QPoint(50, 50));
        QCOMPARE(AppWidth, 600);
        // AppWidth falls back to the 600 class, which scales the design to 58 percent, the same as
        // the 600 row of scaleBySizeClass.
        QCOMPARE(ScalePercent, 58);
        QVERIFY(!MacroMode);
        QCOMPARE(CurRadio, 1);
        QCOMPARE(CurrentSwitch, 1);
        QCOMPARE(fmMain->MonitorSwitch, 1);
        QCOMPARE(fmMain->CurrentRelay, 1);
        QVERIFY(fmMain->AutoBandChange);
        QVERIFY(fmMain->ShowBandChange);
        QVERIFY(!Touchscreen);
        for (int r = 1; r <= 4; ++r) {
            QVERIFY(!fmMain->RadioBtn[r]->isHidden());
            // Radio captions are "Radio N" until a [Names] entry replaces them, as
            // radio1HiddenIsStillSelected shows for radio 2.
            QCOMPARE(fmMain->RadioBtn[r]->Caption(), "Radio " + QString::number(r));
            QVERIFY(fmMain->VisibleRadios[r]);
            QCOMPARE(fmMain->Devices[r].Type, 0);
            QCOMPARE(fmMain->Devices[r].UnitId, 1);
            QCOMPARE(fmMain->Devices[r].Switch, 1);
            const TRadioState &R = fmMain->Radios[r];
            QVERIFY(R.Auto);
            QCOMPARE(R.Band, 0);
            QCOMPARE(R.CurAntenna, 0);
            // Spot checks of the per-band tables: index 7 is the 20 m band and 12 the 6 m band,
            // matching DefaultAntennas-20 and DefaultAntennas-6 in settingsValues.
            QCOMPARE(R.BandAntenna[7], 1);
            QCOMPARE(R.BandMask[12], 1);
        }
        // Radio 1 is current and Auto is on, so those tiles carry the selected and green schemes
        // while other radios stay normal.
        QVERIFY(HasScheme(U()->btnRadio1, SchemeRadioSelected));
        QVERIFY(HasScheme(U()->btnRadio2, SchemeNormal));
        QVERIFY(HasScheme(U()->btnAuto, SchemeGreen));
        for (int a = 1; a <= 8; ++a) {
            QCOMPARE(fmMain->AntBtn[a]->Caption(), "Antenna " + QString::number(a));
            QVERIFY(!fmMain->AntBtn[a]->isHidden());
            QCOMPARE(fmMain->LedAnt[a]->Color(), TColor(0x808080));
        }
        QCOMPARE(U()->gbAntennas->title(), QString("Main Antennas    (Hold to set name)"));
        QCOMPARE(U()->btnSwitchAddr->Caption(), QString("Switch #1"));
        QCOMPARE(U()->btnRelayAddr->Caption(), QString("VQ-16 #1"));
        // The switch address tile is highlighted and the relay one is not, in step with the switch
        // LED row shown and the relay LED row hidden below.
        QVERIFY(HasScheme(U()->btnSwitchAddr, SchemeSkyBlue));
        QVERIFY(HasScheme(U()->btnRelayAddr, SchemeNormal));
        // Everything beside the antenna group is hidden at start.
        for (QWidget *w : std::initializer_list<QWidget *>{
                 U()->SalPanel, U()->FourSquarePanel, U()->JT2Panel, U()->JT3Panel, U()->CTFourSquarePanel,
                 U()->CTJT2Panel, U()->DVPanel, U()->RxPanel, U()->PresetPanel, U()->RelayLedPanel})
            QVERIFY2(w->isHidden(), qPrintable(w->objectName()));
        // The switch LED row is the one panel outside the antenna group that is shown at start.
        QVERIFY(!U()->SwitchLedPanel->isHidden());
        QCOMPARE(fmMain->palette().color(QPalette::Window), ToQColor(0x333333));
        QCOMPARE(U()->gbAntennas->palette().color(QPalette::Window), ToQColor(0x333333));
        QVERIFY(fmMain->Timer1.interval() == 60);
        // Packets are handled only while AppReady is set (see nothingBeforeTheStationIsReady), so
        // start-up must leave it on.
        QVERIFY(AppReady);
    }

    void settingsFileName()
    {
        Start("");
        const QFileInfo exe(QCoreApplication::applicationFilePath());
        // The settings file sits beside the executable and is named after it: its absolute path
        // with ".ini" appended.
        QCOMPARE(IniFileName, exe.absoluteFilePath() + ".ini");
    }

    // The tested widths map 600, 800, 1024 and 1280 to 58, 78, 100 and 125 percent; 480 is a small
    // touch-screen class kept at 100, and text that is no number, or empty, gets the 600 class.
    void scaleBySizeClass_data()
    {
        QTest::addColumn<QString>("appWidth");
        QTest::addColumn<int>("percent");
        QTest::newRow("600") << "600" << 58;
        QTest::newRow("800") << "800" << 78;
        QTest::newRow("1024") << "1024" << 100;
        QTest::newRow("1280") << "1280" << 125;
        QTest::newRow("480 small touch screen") << "480" << 100;
        QTest::newRow("not a number") << "abc" << 58;
        QTest::newRow("empty") << "" << 58;
    }
    void scaleBySizeClass()
    {
        QFETCH(QString, appWidth);
        QFETCH(int, percent);
        // Only AppWidth is set; every other value keeps its default.
        Start("[Main]\nAppWidth=" + appWidth + "\n");
        QCOMPARE(ScalePercent, percent);
        // Scaled sizes may round either way, so a value passes within one pixel of design times
        // percent; at 58 percent the 1024 by 550 design must come out near 593.92 by 319, so 593
        // or 594 by 318 to 320.
        auto near = [percent](int scaled, int design) { return qAbs(scaled - design * percent / 100.0) <= 1.0; };
        QVERIFY2(near(fmMain->width(), 1024) && near(fmMain->height(), 550),
                 qPrintable(QString("%1x%2").arg(fmMain->width()).arg(fmMain->height())));
        QVERIFY(near(U()->BandPanel->width(), 1011));
        QVERIFY(near(U()->btnRelayAddr->x(), 893));
        // The panel places are read after scaling.
        QCOMPARE(fmMain->PanelColumn1, U()->SalPanel->x());
        QCOMPARE(fmMain->PanelColumn2, U()->FourSquarePanel->x());
        QCOMPARE(fmMain->PanelTop, U()->gbAntennas->y());
        // At 58 percent these land near 348 x 0.58 = 201.84, 688 x 0.58 = 399.04 and 172 x 0.58 =
        // 99.76.
        QVERIFY(near(fmMain->PanelColumn1, 348));
        QVERIFY(near(fmMain->PanelColumn2, 688));
        QVERIFY(near(fmMain->PanelTop, 172));
        // Panels placed after start-up use these stored places: the preset panel goes to column 2
        // at the panel top.
        QCOMPARE(U()->PresetPanel->pos(), QPoint(fmMain->PanelColumn2, fmMain->PanelTop));
    }

    void tileFontsFollowSizeClass_data()
    {
        QTest::addColumn<int>("appWidth");
        QTest::addColumn<int>("captionHeight");
        QTest::addColumn<int>("groupPoints");
        // The antenna group's long title takes the font one step smaller
        // where the group's stated width is too small for the class's.
        QTest::addColumn<int>("antennaGroupPoints");
        // At 600 the tiles get 12-pixel captions and group boxes 8 points, but the antenna group
        // drops to 7; at 1024 and 1280 it keeps the class size.
        QTest::newRow("600") << 600 << 12 << 8 << 7;
        QTest::newRow("1024") << 1024 << 18 << 12 << 12;
        QTest::newRow("1280") << 1280 << 22 << 14 << 14;
    }
    void tileFontsFollowSizeClass()
    {
        QFETCH(int, appWidth);
        QFETCH(int, captionHeight);
        QFETCH(int, groupPoints);
        QFETCH(int, antennaGroupPoints);
        Start("[Main]\nAppWidth=" + QString::number(appWidth) + "\n");
        QCOMPARE(U()->btnAntenna1->FontHeight(), captionHeight);
        QCOMPARE(U()->btnRadio2->FontHeight(), captionHeight);
        QCOMPARE(U()->gbAntennas->font().pointSize(), antennaGroupPoints);
        QCOMPARE(U()->PresetPanel->font().pointSize(), groupPoints);
    }

    void radio1HiddenIsStillSelected()
    {
        Start("[Main]\nRadio1=0\n[Names]\nRadio2=Elecraft\n");
        QVERIFY(U()->btnRadio1->isHidden());
        QVERIFY(!fmMain->VisibleRadios[1]);
        QVERIFY(fmMain->VisibleRadios[2]);
        // Hiding a radio does not move the selection: CurRadio stays 1 and its hidden tile keeps
        // the selected scheme.
        QCOMPARE(CurRadio, 1);
        QVERIFY(HasScheme(U()->btnRadio1, SchemeRadioSelected));
        QCOMPARE(U()->btnRadio2->Caption(), QString("Elecraft"));
    }

    // MonitorSwitch 6 and 0 read back as switch 1 with AutoTrack off, 5 is the RX switch with its
    // own caption and 3 is kept; CurrentRelay 4 is kept while 0 and 5 fall back to relay 1.
    void savedNumbersReadBack_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("monitor");
        QTest::addColumn<QString>("switchCaption");
        QTest::addColumn<int>("relay");
        QTest::newRow("auto track saved") << "MonitorSwitch=6\n" << 1 << "Switch #1" << 1;
        QTest::newRow("switch 0") << "MonitorSwitch=0\n" << 1 << "Switch #1" << 1;
        QTest::newRow("rx switch") << "MonitorSwitch=5\n" << 5 << "RX Switch" << 1;
        QTest::newRow("switch 3, relay 4") << "MonitorSwitch=3\nCurrentRelay=4\n" << 3 << "Switch #3" << 4;
        QTest::newRow("relay 0") << "CurrentRelay=0\n" << 1 << "Switch #1" << 1;
        QTest::newRow("relay 5") << "CurrentRelay=5\n" << 1 << "Switch #1" << 1;
    }
    void savedNumbersReadBack()
    {
        QFETCH(QString, ini);
        QFETCH(int, monitor);
        QFETCH(QString, switchCaption);
        QFETCH(int, relay);
        // The row's text goes under [Main], so each row holds bare key lines.
        Start("[Main]\n" + ini);
        QCOMPARE(fmMain->MonitorSwitch, monitor);
        QVERIFY(!fmMain->AutoTrack);
        QCOMPARE(U()->btnSwitchAddr->Caption(), switchCaption);
        QCOMPARE(fmMain->CurrentRelay, relay);
        QCOMPARE(U()->btnRelayAddr->Caption(), "VQ-16 #" + QString::number(relay));
    }

    void settingsValues()
    {
        // Each value is read by its own rule: Touchscreen=yes does not count as on, MacroMode=10
        // counts as on, and default antennas outside 1 to 8 read as 0.
        Start("[Main]\nTop=120\nLeft=33\nTouchscreen=yes\nMacroMode=10\nAutoBandChange=0\nShowBandChange=0\n"
              "DefaultAntennas-160=3\nDefaultAntennas-20=9\nDefaultAntennas-6=-1\n"
              "[Device]\nType_2=5\nUnitId_2=3\nSwitch_2=2\n"
              "[Switch-1]\nAntenna-2=\nAntenna-3=Beam\n[Switch-5]\nAntenna-8=Beverage NE\n");
        QCOMPARE(fmMain->pos(), QPoint(33, 120));
        QVERIFY(!Touchscreen);
        QVERIFY(MacroMode);
        QVERIFY(!fmMain->AutoBandChange);
        QVERIFY(!fmMain->ShowBandChange);
        QCOMPARE(fmMain->DefaultAntenna[1], 3);
        QCOMPARE(fmMain->DefaultAntenna[7], 0); // 9 is no antenna of a switch
        // The -1 saved for the 6 m band also reads as 0.
        QCOMPARE(fmMain->DefaultAntenna[12], 0);
        QCOMPARE(fmMain->Devices[2].Type, 5);
        QCOMPARE(fmMain->Devices[2].UnitId, 3);
        QCOMPARE(fmMain->Devices[2].Switch, 2);
        // An empty antenna name stays empty, unlike an empty macro name in the next test.
        QCOMPARE(AntennaNames[1][2], QString(""));
        QCOMPARE(AntennaNames[1][3], QString("Beam"));
        QCOMPARE(AntennaNames[5][8], QString("Beverage NE"));
        // Macro mode retitles the antenna group.
        QCOMPARE(U()->gbAntennas->title(), QString("Macros"));
    }

    void emptyMacroNameReadsAsDefault()
    {
        Start("[Macros-160]\nName3=\n");
        // Row 1 of MacroTable is the [Macros-160] section; in Direct mode an empty name reads as
        // "Antenna N".
        QCOMPARE(MacroTable[1][3].Name, QString("Antenna 3"));
    }

    // The reload brings the two saved numbers back and changes nothing else.
    void reloadReturnsToSavedMonitorSwitch()
    {
        // Only MonitorSwitch is saved; CurrentRelay has no saved value, so the reload takes it
        // back to 1.
        Start("[Main]\nMonitorSwitch=2\n");
        // One tap on the switch tile steps the monitor from 2 to 3, two on the relay tile step the
        // relay from 1 to 2, and the 40 m tile picks band 5.
        emit U()->btnSwitchAddr->OnClick(U()->btnSwitchAddr);
        emit U()->btnRelayAddr->OnClick(U()->btnRelayAddr);
        emit U()->btnRelayAddr->OnClick(U()->btnRelayAddr);
        QCOMPARE(fmMain->MonitorSwitch, 3);
        QCOMPARE(fmMain->CurrentRelay, 2);
        emit U()->btn40->OnClick(U()->btn40);
        fmMain->LoadSettings();
        QCOMPARE(fmMain->MonitorSwitch, 2);
        QCOMPARE(U()->btnSwitchAddr->Caption(), QString("Switch #2"));
        QCOMPARE(fmMain->CurrentRelay, 1);
        QCOMPARE(U()->btnRelayAddr->Caption(), QString("VQ-16 #1"));
        // Not a redraw: the relay row stays and the band stays.
        QVERIFY(!U()->RelayLedPanel->isHidden());
        QCOMPARE(Cur().Band, 5);
        QVERIFY(HasScheme(U()->btn40, SchemeSkyBlue));
    }

    void setupMenuThenMacroMode()
    {
        Start("");
        // The operator switches to Macro mode in the menu; the menu is
        // answered by writing what it would write and closing it.
        TestSupport::AnswerNextModal([](QWidget *menu) {
            TestSupport::WriteIni("[Main]\nMacroMode=1\nRadio3=0\n");
            static_cast<TForm *>(menu)->CloseWith(mrClose);
        });
        // The menu is shown modally; the answer set up above runs inside it, and once it closes
        // MacroMode and Radio3 are taken from what it wrote.
        fmMain->BtnSetupClick();
        QVERIFY(MacroMode);
        QCOMPARE(U()->gbAntennas->title(), QString("Macros"));
        QVERIFY(U()->btnRadio3->isHidden());
        QVERIFY(!fmMain->VisibleRadios[3]);
        // In Macro mode an unnamed macro reads as "Macro N"; row 5 is the 40 m band.
        QCOMPARE(MacroTable[5][2].Name, QString("Macro 2"));
        // The size class is fixed at start.
        QCOMPARE(ScalePercent, 58);
    }

    // The tiles keep standing for macros across a reload in Macro mode.
    void reloadInMacroModeKeepsMacroCaptions()
    {
        // Name3=/ hides the third tile while macros are shown, and Stack replaces the switch's
        // name Dipole on the second.
        Start("[Main]\nMacroMode=1\n[Macros-40]\nName2=Stack\nName3=/\n[Switch-1]\nAntenna-2=Dipole\n");
        // Picking 40 m shows the [Macros-40] entries on the antenna tiles.
        emit U()->btn40->OnClick(U()->btn40);
        QCOMPARE(U()->btnAntenna2->Caption(), QString("Stack"));
        TestSupport::WriteIni("[Main]\nMacroMode=1\n[Macros-40]\nName2=Stack 2\nName3=/\n"
                              "[Switch-1]\nAntenna-2=Dipole\n");
        fmMain->LoadSettings();
        QCOMPARE(U()->btnAntenna2->Caption(), QString("Stack 2"));
        // The "/" name keeps the tile hidden after the reload too.
        QVERIFY(U()->btnAntenna3->isHidden());
        // Back in Direct mode the switch's names return.
        TestSupport::WriteIni("[Switch-1]\nAntenna-2=Dipole\n");
        fmMain->LoadSettings();
        QCOMPARE(U()->btnAntenna2->Caption(), QString("Dipole"));
        QVERIFY(!U()->btnAntenna3->isHidden());
    }

    void closeSavesAndClosesLink()
    {
        // Switch_1=3 gives radio 1 switch 3, which Close saves as CurrentSwitch; MonitorSwitch 4
        // comes from the file unchanged.
        Start("[Main]\nMonitorSwitch=4\n[Device]\nSwitch_1=3\n");
        auto *port = new RecordingPort;
        fmComm->SetSerialPort(port);
        // The port is active once set, so the later check that it is not shows Close shut the
        // link.
        QVERIFY(port->Active());
        fmMain->show();
        fmMain->move(70, 80);
        emit U()->btnRelayAddr->OnClick(U()->btnRelayAddr);
        emit U()->btnRelayAddr->OnClick(U()->btnRelayAddr);
        // Close must finish the dialog exactly once and hide it.
        QSignalSpy finished(fmMain, &QDialog::finished);
        fmMain->Close();
        QCOMPARE(finished.count(), 1);
        QVERIFY(fmMain->isHidden());
        QVERIFY(!port->Active());
        TIniFile ini(IniFileName);
        // Left and Top are compared with where the window really is rather than with the 70, 80
        // asked for.
        QCOMPARE(ini.ReadInteger("Main", "Left", -1), fmMain->x());
        QCOMPARE(ini.ReadInteger("Main", "Top", -1), fmMain->y());
        QCOMPARE(ini.ReadInteger("Main", "CurrentSwitch", -1), 3);
        QCOMPARE(ini.ReadInteger("Main", "MonitorSwitch", -1), 4);
        QCOMPARE(ini.ReadInteger("Main", "CurrentRelay", -1), 2);
    }

    void escapeDoesNotCloseTheMainWindow()
    {
        Start("");
        fmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmMain));
        QSignalSpy finished(fmMain, &QDialog::finished);
        // Escape and Return are the keys a QDialog treats as reject and default accept; neither
        // may finish the main window.
        QTest::keyClick(fmMain, Qt::Key_Escape);
        QTest::keyClick(fmMain, Qt::Key_Return);
        QCOMPARE(finished.count(), 0);
        QVERIFY(fmMain->isVisible());
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot as a
// test.
QTEST_MAIN(TestMainStartup)
#include "tst_mainstartup.moc"
