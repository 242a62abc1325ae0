// The main window as the operator sees it: the layout, the bindings of its
// tiles, the packet dispatch and the link LED.
#include "console/StationHelpers.h"
#include "ui_TfmMain.h"
#include <QGroupBox>
#include <QtTest>

using namespace StationHelpers;

namespace {
// Checks the main window as designed and as running: two tables list every tile with its parent
// box, caption and Tag, and every group box with its title, geometry and hidden flag, and
// designLayout compares a bare TfmMain against them. The running tests use Start and the shared
// cleanup, send real mouse clicks to prove each tile reaches its handler, and feed packets to
// HandlePacket to check the link LED colours, the AppReady gate and that other commands change
// nothing. The last test saves a picture of the started window.
struct TTileRow {
    const char *Name;
    const char *Parent;
    // nullptr skips the caption check; the antenna and preset tiles use it.
    const char *Caption;
    // For panel tiles it is the value a tap sends (see tst_panels); antenna tiles hold one bit
    // each from 1 to 128, stacking tiles hold bit sums such as Top+Bot = 1 + 4 = 5, and band tiles
    // run from 1 (160) to 12 (6).
    int Tag;
};

// Every tile of the layout with the box it sits in, its caption and Tag.
const TTileRow LayoutTiles[] = {
    {"btnMultiSelect", "BandPanel", "Multi Select", 1},
    {"btnRadio1", "BandPanel", "Radio 1", 1},
    {"btnRadio2", "BandPanel", "Radio 2", 2},
    {"btnRadio3", "BandPanel", "Radio 3", 3},
    {"btnRadio4", "BandPanel", "Radio 4", 4},
    {"btnAuto", "BandPanel", "Auto", 1},
    {"btnPresets", "BandPanel", "Presets", 1},
    {"btn160", "BandPanel", "160", 1},
    {"btn80", "BandPanel", "80", 2},
    {"btn75", "BandPanel", "75", 3},
    {"btn60", "BandPanel", "60", 4},
    {"btn40", "BandPanel", "40", 5},
    {"btn30", "BandPanel", "30", 6},
    {"btn20", "BandPanel", "20", 7},
    {"btn17", "BandPanel", "17", 8},
    {"btn15", "BandPanel", "15", 9},
    {"btn12", "BandPanel", "12", 10},
    {"btn10", "BandPanel", "10", 11},
    {"btn6", "BandPanel", "6", 12},
    {"btnAntenna1", "gbAntennas", nullptr, 1},
    {"btnAntenna2", "gbAntennas", nullptr, 2},
    {"btnAntenna3", "gbAntennas", nullptr, 4},
    {"btnAntenna4", "gbAntennas", nullptr, 8},
    {"btnAntenna5", "gbAntennas", nullptr, 16},
    {"btnAntenna6", "gbAntennas", nullptr, 32},
    {"btnAntenna7", "gbAntennas", nullptr, 64},
    {"btnAntenna8", "gbAntennas", nullptr, 128},
    {"btnJT2Top", "JT2Panel", "Top", 1},
    {"btnJT2Bot", "JT2Panel", "Bot", 4},
    {"btnJT2All", "JT2Panel", "Both", 7},
    {"btnJT2Aux", "JT2Panel", "Aux", 49},
    {"btnJT2Phase", "JT2Panel", "Phase", 61},
    {"btnJT3Top", "JT3Panel", "Top", 1},
    {"btnJT3Mid", "JT3Panel", "Mid", 2},
    {"btnJT3Bot", "JT3Panel", "Bot", 4},
    {"btnJT3TopMid", "JT3Panel", "Top+Mid", 3},
    {"btnJT3TopBot", "JT3Panel", "Top+Bot", 5},
    {"btnJT3MidBot", "JT3Panel", "Mid+Bot", 6},
    {"btnJT3All", "JT3Panel", "All", 7},
    {"btnJT3Aux", "JT3Panel", "Aux", 49},
    {"btn4sqSW", "FourSquarePanel", "SW", 1},
    {"btn4sqNW", "FourSquarePanel", "NW", 2},
    {"btn4sqNE", "FourSquarePanel", "NE", 3},
    {"btn4sqSE", "FourSquarePanel", "SE", 4},
    {"btn4sqOmni", "FourSquarePanel", "Omni", 5},
    {"btnCT4sqSW", "CTFourSquarePanel", "SW", 1},
    {"btnCT4sqNW", "CTFourSquarePanel", "NW", 2},
    {"btnCT4sqNE", "CTFourSquarePanel", "NE", 3},
    {"btnCT4sqSE", "CTFourSquarePanel", "SE", 4},
    {"btnCTJT2Top", "CTJT2Panel", "Top", 1},
    {"btnCTJT2Bot", "CTJT2Panel", "Bot", 4},
    {"btnCTJT2All", "CTJT2Panel", "Both", 7},
    {"btnDVEast", "DVPanel", "East", 1},
    {"btnDVWest", "DVPanel", "West", 2},
    {"btnDVBroad", "DVPanel", "Broadside", 3},
    {"btnSalNorthEast", "SalPanel", "NE", 17},
    {"btnSalEast", "SalPanel", "E", 18},
    {"btnSalSouthEast", "SalPanel", "SE", 19},
    {"btnSalSouth", "SalPanel", "S", 20},
    {"btnSalSouthWest", "SalPanel", "SW", 21},
    {"btnSalWest", "SalPanel", "W", 22},
    {"btnSalNorthWest", "SalPanel", "NW", 23},
    {"btnSalNorth", "SalPanel", "N", 16},
    {"btnSalUni", "SalPanel", "Uni", 3},
    {"btnSalBi", "SalPanel", "Bi", 4},
    {"btnSalFlip", "SalPanel", "Flip", 5},
    {"btnRxAntenna1", "RxPanel", "Antenna 1", 1},
    {"btnRxAntenna2", "RxPanel", "Antenna 2", 2},
    {"btnRxAntenna3", "RxPanel", "Antenna 3", 3},
    {"btnRxAntenna4", "RxPanel", "Antenna 4", 4},
    {"btnRxAntenna5", "RxPanel", "Antenna 5", 5},
    {"btnRxAntenna6", "RxPanel", "Antenna 6", 6},
    {"btnRxAntenna7", "RxPanel", "Antenna 7", 7},
    {"btnRxAntenna8", "RxPanel", "Antenna 8", 8},
    {"btnPreset1", "PresetPanel", nullptr, 1},
    {"btnPreset2", "PresetPanel", nullptr, 2},
    {"btnPreset3", "PresetPanel", nullptr, 3},
    {"btnPreset4", "PresetPanel", nullptr, 4},
    {"btnPreset5", "PresetPanel", nullptr, 5},
    {"btnPreset6", "PresetPanel", nullptr, 6},
    {"btnPreset7", "PresetPanel", nullptr, 7},
    {"btnPreset8", "PresetPanel", nullptr, 8},
    {"btnSwitchAddr", "TfmMain", "Switch #1", 1},
    {"btnRelayAddr", "TfmMain", "VQ-16 #1", 1},
};

struct TBoxRow {
    const char *Name;
    const char *Title;
    QRect Geometry; // left and top of controller panels are free: -1
    bool Hidden;
};

// Only the antenna group, the apex loop and the four-square panel have a fixed left; the others
// share one slot whose left is not checked.
const TBoxRow LayoutBoxes[] = {
    {"gbAntennas", "Main Antennas    (Hold to set name)", {8, 172, 330, 314}, false},
    {"SalPanel", "Shared Apex Loop", {348, 172, 330, 314}, true},
    {"FourSquarePanel", "Four Square", {688, 172, 330, 314}, true},
    {"JT3Panel", "Torvane", {-1, 172, 330, 314}, true},
    {"JT2Panel", "Torvane II", {-1, 172, 330, 314}, true},
    {"CTFourSquarePanel", "Four Square", {-1, 172, 330, 314}, true},
    {"CTJT2Panel", "ComTek-Stack-2", {-1, 172, 330, 314}, true},
    {"DVPanel", "Dual Verticals", {-1, 172, 330, 314}, true},
    {"RxPanel", "RX Antennas", {-1, 172, 330, 314}, true},
    {"PresetPanel", "VQ-16 Presets", {-1, 172, 330, 314}, true},
};
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test so every Start begins without a station or a settings file.
    void cleanup()
    {
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    // The layout as designed, before the creation handler restyles it.
    void designLayout()
    {
        // Built directly, with no Start and no settings, so the geometry checked is the design
        // size the size classes scale from.
        TfmMain w;
        QCOMPARE(w.windowTitle(), QString("Tolvenar Control Center v5.0"));
        QCOMPARE(w.ui->BandPanel->geometry(), QRect(8, 4, 1011, 165));
        for (const TTileRow &row : LayoutTiles) {
            auto tile = w.findChild<TBCPanel *>(row.Name);
            QVERIFY2(tile, row.Name);
            // Checked by the parent's objectName, so a tile moved to another box fails even with
            // the right caption.
            QVERIFY2(tile->parent()->objectName() == row.Parent, row.Name);
            if (row.Caption)
                QVERIFY2(tile->Caption() == row.Caption, row.Name);
            QVERIFY2(tile->Tag() == row.Tag, row.Name);
            // Design fonts are at least 16 pixels; the 600 class later shrinks captions to 12.
            QVERIFY2(tile->FontHeight() >= 16, row.Name);
        }
        for (const TBoxRow &row : LayoutBoxes) {
            auto box = w.findChild<QGroupBox *>(row.Name);
            QVERIFY2(box && box->parent() == &w, row.Name);
            QCOMPARE(box->title(), QString(row.Title));
            QCOMPARE(box->isHidden(), row.Hidden);
            // -1 in the table skips the left edge; top and size are checked for every box.
            if (row.Geometry.x() >= 0)
                QCOMPARE(box->pos(), row.Geometry.topLeft());
            QCOMPARE(box->y(), row.Geometry.y());
            QCOMPARE(box->size(), row.Geometry.size());
        }
        QCOMPARE(w.ui->btnSwitchAddr->geometry(), QRect(8, 494, 117, 30));
        QCOMPARE(w.ui->SwitchLedPanel->geometry(), QRect(319, 494, 377, 30));
        QCOMPARE(w.ui->RelayLedPanel->geometry(), QRect(140, 494, 743, 30));
        QCOMPARE(w.ui->btnRelayAddr->geometry(), QRect(893, 494, 117, 30));
        QVERIFY(!w.ui->SwitchLedPanel->isHidden());
        QVERIFY(w.ui->RelayLedPanel->isHidden());
        // Eight antenna LEDs sit in the switch row and sixteen relay LEDs in the relay row, which
        // is hidden at design.
        for (int i = 1; i <= 8; ++i)
            QVERIFY(w.findChild<TLed *>("ledAnt" + QString::number(i))->parent() == w.ui->SwitchLedPanel);
        for (int i = 1; i <= 16; ++i)
            QVERIFY(w.findChild<TLed *>("ledRelay" + QString::number(i))->parent() == w.ui->RelayLedPanel);
        QVERIFY(w.ui->ledComm->parent() == w.ui->BandPanel);
        QVERIFY(w.ui->btnSetup->parent() == w.ui->BandPanel);
        // Every tile lies inside the box that holds it.
        for (TBCPanel *t : w.findChildren<TBCPanel *>())
            QVERIFY2(t->parentWidget()->rect().contains(t->geometry()), qPrintable(t->objectName()));
    }

    // Real mouse clicks reach the handlers the tiles are bound to.
    void tilesAreBound()
    {
        // AppWidth=1024 keeps the window at 100 percent, the layout as designed.
        Start("[Main]\nAppWidth=1024\n");
        fmMain->show();
        // Mouse events need a mapped window, hence the wait for exposure.
        QVERIFY(QTest::qWaitForWindowExposed(fmMain));
        QTest::mouseClick(U()->btnRadio3, Qt::LeftButton);
        QCOMPARE(CurRadio, 3);
        QTest::mouseClick(U()->btn17, Qt::LeftButton);
        QCOMPARE(Cur().Band, 8);
        // A press alone starts the hold count (HoldCounter 10) that the antenna group's title
        // offers for naming; the antenna is picked only on release.
        QTest::mousePress(U()->btnAntenna6, Qt::LeftButton);
        QCOMPARE(fmMain->HoldCounter, 10);
        QTest::mouseRelease(U()->btnAntenna6, Qt::LeftButton);
        QCOMPARE(Cur().CurAntenna, 6);
        QTest::mouseClick(U()->btnAuto, Qt::LeftButton);
        QVERIFY(Cur().Auto);
        QTest::mouseClick(U()->btnMultiSelect, Qt::LeftButton);
        QVERIFY(fmMain->MultiSelect);
        QTest::mouseClick(U()->btnPresets, Qt::LeftButton);
        QVERIFY(U()->PresetPanel->isVisible());
        QTest::mouseClick(U()->btnPreset4, Qt::LeftButton);
        // Preset 4 is bit 3 of the mask: 1 << 3 = 8.
        QCOMPARE(Cur().PresetMask, 8u);
        QTest::mouseClick(U()->btnRelayAddr, Qt::LeftButton);
        QVERIFY(U()->RelayLedPanel->isVisible());
        // After the relay tap the first switch tap brings the switch LED row into view;
        // MonitorSwitch reads 2 only after the second.
        QTest::mouseClick(U()->btnSwitchAddr, Qt::LeftButton);
        QVERIFY(U()->SwitchLedPanel->isVisible());
        QTest::mouseClick(U()->btnSwitchAddr, Qt::LeftButton);
        QCOMPARE(fmMain->MonitorSwitch, 2);
        // The RX panel is hidden at start, so it is shown by hand for the click to land.
        U()->RxPanel->show();
        QTest::mouseClick(U()->btnRxAntenna4, Qt::LeftButton);
        QCOMPARE(Cur().RxAntenna, 4);
        // The setup tile opens the menu; closing it re-reads the settings.
        bool menuShown = false;
        TestSupport::AnswerNextModal([&menuShown](QWidget *menu) {
            menuShown = true;
            static_cast<TForm *>(menu)->CloseWith(mrClose);
        });
        QTest::mouseClick(U()->btnSetup, Qt::LeftButton);
        QVERIFY(menuShown);
        // MonitorSwitch 2 was never saved, so the re-read brings back the default 1.
        QCOMPARE(fmMain->MonitorSwitch, 1);
    }

    void linkLed_data()
    {
        // States 0 to 3 in the first data byte each pick one colour; state 4, an empty payload and
        // any byte past the first leave the LED as it was.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("colour");
        QTest::newRow("disconnected") << QByteArray(1, 0) << 0x0000FF;
        QTest::newRow("connecting") << QByteArray(1, 1) << 0x00FFFF;
        QTest::newRow("updating") << QByteArray(1, 2) << 0xE09050;
        QTest::newRow("connected") << QByteArray(1, 3) << 0x00FF00;
        QTest::newRow("unknown state keeps it") << QByteArray(1, 4) << 0x123456;
        QTest::newRow("no state byte keeps it") << QByteArray() << 0x123456;
        QTest::newRow("only the first byte counts") << QByteArray("\x03\x00", 2) << 0x00FF00;
    }
    void linkLed()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, colour);
        Start("");
        // A colour no state produces, so an unchanged LED can be told from a set one.
        U()->ledComm->setColor(0x123456);
        TNetPacket p;
        p.Cmd = 1;
        p.Source = 0x42; // any source sets it, a bus device as well
        p.Data = data;
        fmMain->HandlePacket(p);
        QCOMPARE(U()->ledComm->Color(), TColor(colour));
    }

    void nothingBeforeTheStationIsReady()
    {
        Start("");
        // With AppReady cleared the packet is dropped; once it is set again the same packet turns
        // the LED to the connected colour.
        AppReady = false;
        U()->ledComm->setColor(0x123456);
        fmMain->HandlePacket(Packet(1, 0, {3}));
        QCOMPARE(U()->ledComm->Color(), TColor(0x123456));
        AppReady = true;
        fmMain->HandlePacket(Packet(1, 0, {3}));
        QCOMPARE(U()->ledComm->Color(), TColor(0x00FF00));
    }

    // The link LED keeps the layout's colour through the creation: the link
    // window's first report comes before the station is ready.
    void linkLedKeepsLayoutColourThroughCreation()
    {
        // Start has already run the creation, so the started window's LED is compared with a bare
        // window's design colour.
        Start("");
        TfmMain bare;
        QCOMPARE(U()->ledComm->Color(), bare.ui->ledComm->Color());
    }

    void unknownCommandChangesNothing()
    {
        Start("");
        U()->ledComm->setColor(0x123456);
        const TRadioState before = Cur();
        // None of these is command 1, and the payload's first byte 3 would mean connected under
        // command 1.
        for (int cmd : {0, 2, 17, 20, 53, 68, 0xFF})
            fmMain->HandlePacket(Packet(std::uint8_t(cmd), 0x21, {3, 3, 3, 3, 3, 3, 3, 3}));
        QCOMPARE(U()->ledComm->Color(), TColor(0x123456));
        QCOMPARE(Cur().Band, before.Band);
        QCOMPARE(Cur().AntennaMask, before.AntennaMask);
        // The antenna LEDs keep the start-up grey.
        for (int i = 1; i <= 8; ++i)
            QCOMPARE(fmMain->LedAnt[i]->Color(), TColor(0x808080));
    }

    // A picture of the started window to look at, at the design size.
    void screenshot()
    {
        // SHOT_WIDTH picks the size class of the picture, 1024 when unset; the names fill two
        // radios and two antennas, "/" hides antenna 6, and band 160 gets macro controllers.
        Start("[Main]\nAppWidth=" + qEnvironmentVariable("SHOT_WIDTH", "1024") +
              "\n[Names]\nRadio1=IC-7610\nRadio2=K3\n[Switch-1]\nAntenna-1=Yagi 20/15/10\n"
              "Antenna-2=Dipole 40\nAntenna-6=/\n[Macros-160]\nController1-2=2\nController2-2=4\n");
        fmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmMain));
        fmMain->HandlePacket(Packet(1, 0, {3}));
        Tap(U()->btnAntenna2);
        // Switch 1's first status byte is set by hand and passed to ShowSwitchStatus before the
        // picture is taken.
        fmMain->SwitchStatus[1][0] = 0x02;
        fmMain->ShowSwitchStatus(1);
        // Saved to the temp directory; the size check only proves a file was written.
        const QString path = QDir::tempPath() + "/tolvenar_main.png";
        QVERIFY(fmMain->grab().save(path));
        QVERIFY(QFileInfo(path).size() > 0);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
