// Band, switch, relay and radio-antenna reports handed to the dispatch as
// packets, checked on the model, the presence flags and the display.
#include "console/tst_poll_fixture.h"
#include "ui_TfmMain.h"
#include <QtTest>

using namespace PollFixture;

// Each test starts a station with its own settings text and checks the model and the display after
// a packet is handled.
class TestStatus : public QObject
{
    Q_OBJECT
private slots:
    // Stops the station after every test and row, so each Start begins with fresh state.
    void cleanup() { Stop(); }

    // --- band reports ---

    void bandReportFamilies_data()
    {
        // Each row sends the same band report from a different source address. The two flags say
        // which presence flag that address must set.
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("yg8");
        QTest::addColumn<bool>("zn8");
        QTest::newRow("YG-8 0x18") << 0x18 << true << false;
        QTest::newRow("YG-8 0x1F") << 0x1F << true << false;
        QTest::newRow("ZN-8 0xE8") << 0xE8 << false << true;
        QTest::newRow("ZN-8 0xED") << 0xED << false << true;
        QTest::newRow("HW-8 family") << 0x12 << false << false;
        QTest::newRow("a switch") << 0x21 << false << false;
    }
    void bandReportFamilies()
    {
        // Any sender changes the band; only two families count as heard.
        QFETCH(int, source);
        QFETCH(bool, yg8);
        QFETCH(bool, zn8);
        // Band 5 is looked up under DefaultAntennas-40, so the report must select antenna 4, whose
        // mask bit is 1 << 3 = 0x08.
        Start("[Main]\nDefaultAntennas-40=4\n");
        // Type 0x13 is a band report. Its two bytes are the radio, 2, and the band, 5.
        Deliver(0x13, std::uint8_t(source), {2, 5});
        const TRadioState &R = fmMain->Radios[2];
        QCOMPARE(R.RadioBand, 5);
        QCOMPARE(R.Band, 5);
        QCOMPARE(R.CurAntenna, 4);
        QCOMPARE(R.AntennaMask, 0x08);
        // A band report rearms the band timeout at 200 and the heard family's timeout at 300. A
        // source of neither family leaves both presence timeouts at 0.
        QCOMPARE(fmMain->BandTimeout[2], 200);
        QCOMPARE(YG8Present[2], yg8);
        QCOMPARE(ZN8Present[2], zn8);
        QCOMPARE(fmMain->YG8Timeout[2], yg8 ? 300 : 0);
        QCOMPARE(fmMain->ZN8Timeout[2], zn8 ? 300 : 0);
        // Only the radio named in the report is touched.
        for (int r : {1, 3, 4}) {
            QVERIFY(!YG8Present[r] && !ZN8Present[r]);
            QCOMPARE(fmMain->Radios[r].RadioBand, 0);
        }
    }

    void bandReportRepeatedOnlyRefreshes()
    {
        // ShowBandChange=0 keeps the report from changing the current radio.
        Start("[Main]\nShowBandChange=0\n");
        Deliver(0x13, 0x11, {1, 7});
        TRadioState &R = fmMain->Radios[1];
        // Every field the first report set is now altered by hand. A repeat of the same band must
        // leave all of them as they are.
        R.Auto = false;
        R.CurAntenna = 5;
        R.AntennaMask = 0x10;
        // Lowered so that the refresh back to 200 can be seen.
        fmMain->BandTimeout[1] = 50;
        fmMain->PollPause = 17;
        // Radio 1's button gets a scheme that no redraw would give it, as a mark that the repeat
        // redraws nothing.
        SetScheme(U()->btnRadio1, SchemeYellow);

        // Same radio and band, now from source 0x1A. Only YG-8 presence and the timeouts are
        // renewed.
        Deliver(0x13, 0x1A, {1, 7});
        QVERIFY(YG8Present[1]);
        QCOMPARE(fmMain->YG8Timeout[1], 300);
        QCOMPARE(fmMain->BandTimeout[1], 200);
        QVERIFY(!R.Auto);
        QCOMPARE(R.CurAntenna, 5);
        QCOMPARE(R.AntennaMask, 0x10);
        // A repeated band does not restart the poll cycle. A band that differs from Band does,
        // setting PollPause to 0, as bandReportWithoutAuto shows.
        QCOMPARE(fmMain->PollPause, 17);
        QVERIFY(HasScheme(U()->btnRadio1, SchemeYellow));
    }

    void bandReportOfNoBand()
    {
        // Band 7 is looked up under DefaultAntennas-20, which gives the 0x02 mask for antenna 2
        // checked below.
        Start("[Main]\nDefaultAntennas-20=2\n");
        Deliver(0x13, 0x11, {1, 7});
        TRadioState &R = fmMain->Radios[1];
        QCOMPARE(R.AntennaMask, 0x02);
        fmMain->BandTimeout[1] = 50;

        // Band 0 means no band. The model is cleared to zero, while the band timeout is not
        // rearmed and keeps its 50.
        Deliver(0x13, 0x11, {1, 0});
        QCOMPARE(fmMain->BandTimeout[1], 50);
        QCOMPARE(R.RadioBand, 0);
        QCOMPARE(R.Band, 0);
        QCOMPARE(R.CurAntenna, 0);
        QCOMPARE(R.AntennaMask, 0);
        // With no band reported, no band button is lit.
        for (TBCPanel *t : fmMain->BandBtn)
            QVERIFY(HasScheme(t, SchemeNormal));
        // Other radios without a band do not make this one clash.
        QVERIFY(HasScheme(U()->btnRadio1, SchemeRadioSelected));
    }

    void bandReportWithoutAuto()
    {
        // With AutoBandChange=0 the report is recorded as the radio's band, but the chosen band
        // and antenna stay as they were set.
        Start("[Main]\nAutoBandChange=0\nDefaultAntennas-20=2\n");
        TRadioState &R = fmMain->Radios[1];
        R.Auto = false;
        R.Band = 9;
        R.CurAntenna = 6;
        R.AntennaMask = 0x20;
        fmMain->PollPause = 9;
        Deliver(0x13, 0x11, {1, 7});
        // RadioBand follows the report while Band keeps 9, so the two can differ.
        QCOMPARE(R.RadioBand, 7);
        QVERIFY(!R.Auto);
        QCOMPARE(R.Band, 9);
        QCOMPARE(R.CurAntenna, 6);
        QCOMPARE(R.AntennaMask, 0x20);
        // The report still restarts the poll cycle, although the chosen band did not change.
        QCOMPARE(fmMain->PollPause, 0);
        // The band row shows what the radio reports, sky blue off Auto.
        QVERIFY(HasScheme(U()->btn20, SchemeSkyBlue));
        QVERIFY(HasScheme(U()->btn15, SchemeNormal));
        QVERIFY(HasScheme(U()->btnRadio1, SchemeRadioSelected));
    }

    void bandReportInMacroMode()
    {
        Start("[Main]\nMacroMode=1\nShowBandChange=0\n");
        TRadioState &R = fmMain->Radios[2];
        // Macro mode keeps an antenna and a mask per band. Band 9's are stored before radio 2
        // reports it.
        R.BandAntenna[9] = 3;
        R.BandMask[9] = 0x06;
        Deliver(0x13, 0x11, {2, 9});
        QCOMPARE(R.Band, 9);
        QCOMPARE(R.CurAntenna, 3);
        QCOMPARE(R.AntennaMask, 0x06);
        // A band the radio never chose on gives macro 1.
        Deliver(0x13, 0x11, {2, 4});
        // Nothing is stored for band 4, so antenna 1 with mask 0x01 is chosen.
        QCOMPARE(R.CurAntenna, 1);
        QCOMPARE(R.AntennaMask, 0x01);
    }

    void bandReportRestartsTheCycle()
    {
        // Macro mode, the current radio without a band: no redraw restarts
        // the cycle, the report itself does.
        Start("[Main]\nMacroMode=1\nShowBandChange=0\n");
        // PollPause going from 9 to 0 shows the restart.
        fmMain->PollPause = 9;
        Deliver(0x13, 0x11, {2, 5});
        QCOMPARE(fmMain->PollPause, 0);
    }

    void bandReportSelectsTheReportingRadio()
    {
        // Switch_3=3 puts radio 3 on switch 3, so selecting radio 3 must also make switch 3
        // current.
        Start("[Device]\nSwitch_3=3\n");
        QCOMPARE(CurRadio, 1);
        // Radio 3 reports band 11. With default settings the reporting radio becomes current, and
        // btn10 lights green for it.
        Deliver(0x13, 0x11, {3, 11});
        QCOMPARE(CurRadio, 3);
        QCOMPARE(CurrentSwitch, 3);
        QVERIFY(HasScheme(U()->btnRadio3, SchemeRadioSelected));
        QVERIFY(HasScheme(U()->btnRadio1, SchemeNormal));
        QVERIFY(HasScheme(U()->btn10, SchemeGreen));
    }

    void bandReportWithoutShowChangeKeepsTheCurrentRadio()
    {
        Start("[Main]\nShowBandChange=0\n");
        // With ShowBandChange=0 the model takes band 11 for radio 3, but neither the current radio
        // nor the display changes.
        Deliver(0x13, 0x11, {3, 11});
        QCOMPARE(CurRadio, 1);
        QCOMPARE(fmMain->Radios[3].Band, 11);
        QVERIFY(HasScheme(U()->btnRadio3, SchemeNormal));
        QVERIFY(HasScheme(U()->btn10, SchemeNormal));
    }

    void twoRadiosOnOneBand()
    {
        Start("[Main]\nShowBandChange=0\n");
        // Radio 2 is not current, so its band alone draws no clash.
        Deliver(0x13, 0x11, {2, 6});
        QVERIFY(HasScheme(U()->btnRadio2, SchemeNormal));
        // Radio 1, the current one, joins band 6. Its button and the band's button turn red, while
        // radio 2's stays normal.
        Deliver(0x13, 0x11, {1, 6});
        QVERIFY(HasScheme(U()->btnRadio1, SchemeRed));
        QVERIFY(HasScheme(U()->btnRadio2, SchemeNormal));
        QVERIFY(HasScheme(U()->btn30, SchemeRed));
    }

    void hiddenRadioOnTheSameBandDoesNotClash()
    {
        // Radio2=0 hides radio 2. Its band is then set directly to 6, which would clash if hidden
        // radios counted.
        Start("[Main]\nShowBandChange=0\nRadio2=0\n");
        fmMain->Radios[2].RadioBand = 6;
        Deliver(0x13, 0x11, {1, 6});
        QVERIFY(HasScheme(U()->btnRadio1, SchemeRadioSelected));
        // There is no clash, so band 6's button shows green, as for a lone radio.
        QVERIFY(HasScheme(U()->btn30, SchemeGreen));
    }

    void bandReportsDropped_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QByteArray>("data");
        // These rows must be dropped whole: a hidden radio, radio numbers outside 1 to 4, and data
        // shorter than radio plus band.
        QTest::newRow("hidden radio") << "[Main]\nRadio3=0\n" << QByteArray("\x03\x05", 2);
        QTest::newRow("radio 0") << "" << QByteArray("\x00\x05", 2);
        QTest::newRow("radio 5") << "" << QByteArray("\x05\x05", 2);
        QTest::newRow("radio 255") << "" << QByteArray("\xFF\x05", 2);
        QTest::newRow("one byte") << "" << QByteArray("\x03", 1);
        QTest::newRow("no data") << "" << QByteArray();
    }
    void bandReportsDropped()
    {
        QFETCH(QString, ini);
        QFETCH(QByteArray, data);
        Start(ini);
        // Any accepted band report would reset this value to 0.
        fmMain->PollPause = 9;
        // The packet is built empty and then given raw bytes, so the rows can send any length,
        // including none.
        TNetPacket p = Packet(0x13, 0x19, {});
        p.Data = data;
        fmMain->HandlePacket(p);
        // No radio may be marked heard or get a band, the current radio stays 1, and the cycle is
        // not restarted.
        for (int r = 1; r <= 4; ++r) {
            QVERIFY(!YG8Present[r]);
            QCOMPARE(fmMain->YG8Timeout[r], 0);
            QCOMPARE(fmMain->BandTimeout[r], 0);
            QCOMPARE(fmMain->Radios[r].RadioBand, 0);
        }
        QCOMPARE(CurRadio, 1);
        QCOMPARE(fmMain->PollPause, 9);
    }

    void bandBeyondTheTable_data()
    {
        // Band numbers past the model's table: 13, 14 and 255.
        QTest::addColumn<int>("band");
        QTest::newRow("13") << 13;
        QTest::newRow("14") << 14;
        QTest::newRow("255") << 255;
    }
    void bandBeyondTheTable()
    {
        // The device is heard, but the band is none the model knows.
        QFETCH(int, band);
        Start("");
        Deliver(0x13, 0x10, {2, 3}); // radio 2 on band 3 first
        fmMain->PollPause = 9;
        // A ZN-8 source reports the out-of-range band. Its presence is renewed, but RadioBand and
        // Band keep 3 and PollPause keeps 9.
        Deliver(0x13, 0xE9, {2, band});
        QVERIFY(ZN8Present[2]);
        QCOMPARE(fmMain->ZN8Timeout[2], 300);
        const TRadioState &R = fmMain->Radios[2];
        QCOMPARE(R.RadioBand, 3);
        QCOMPARE(R.Band, 3);
        QCOMPARE(fmMain->PollPause, 9);
        QCOMPARE(CurRadio, 2);
    }

    // --- switch status ---

    void switchStatus_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QList<int>>("words"); // the eight words after the report
        // Each word's value before the report, 0x11 times its index plus one. A word still equal
        // to it was not written.
        const QList<int> before{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
        // Words 0 to 3 hold a first value per radio and words 4 to 7 a second. Four bytes carry
        // radios 1 and 2: first values into words 0 and 1, then second values into words 4 and 5.
        QTest::newRow("four bytes: radios 1 and 2")
            << 0x22 << QByteArray("\x01\x02\x04\x08", 4) << true << QList<int>{1, 2, 0x33, 0x44, 4, 8, 0x77, 0x88};
        // 0xEE in a radio's first byte leaves both its words as they were, here words 0 and 4.
        // Radio 2 is still written.
        QTest::newRow("0xEE for radio 1") << 0x22 << QByteArray("\xEE\x02\x04\x08", 4) << true
                                          << QList<int>{0x11, 2, 0x33, 0x44, 0x55, 8, 0x77, 0x88};
        QTest::newRow("0xEE for radio 2") << 0x22 << QByteArray("\x01\xEE\x04\x08", 4) << true
                                          << QList<int>{1, 0x22, 0x33, 0x44, 4, 0x66, 0x77, 0x88};
        // Seven bytes are too few for radios 3 and 4, which need all of bytes 4 to 7, so only
        // radios 1 and 2 are written.
        QTest::newRow("seven bytes: radios 1 and 2") << 0x22 << QByteArray("\x01\x02\x04\x08\x10\x20\x40", 7) << true
                                                     << QList<int>{1, 2, 0x33, 0x44, 4, 8, 0x77, 0x88};
        // Bytes 4 to 7 fill radios 3 and 4 the same way: 0x10 and 0x20 into words 2 and 3, then
        // 0x40 and 0x80 into words 6 and 7.
        QTest::newRow("eight bytes") << 0x22 << QByteArray("\x01\x02\x04\x08\x10\x20\x40\x80", 8) << true
                                     << QList<int>{1, 2, 0x10, 0x20, 4, 8, 0x40, 0x80};
        // For radios 3 and 4 the skip mark is 0xFF. Radio 3's words 2 and 6 keep their old values,
        // and the ninth byte is ignored.
        QTest::newRow("0xFF for radio 3") << 0x22 << QByteArray("\x01\x02\x04\x08\xFF\x20\x40\x80\x99", 9) << true
                                          << QList<int>{1, 2, 0x33, 0x20, 4, 8, 0x77, 0x80};
        QTest::newRow("0xFF for radio 4") << 0x22 << QByteArray("\x01\x02\x04\x08\x10\xFF\x40\x80", 8) << true
                                          << QList<int>{1, 2, 0x10, 0x44, 4, 8, 0x40, 0x88};
        // 0xEE has no special meaning in radio 3's byte and is stored as a value.
        QTest::newRow("0xEE is data for radio 3") << 0x22 << QByteArray("\x01\x02\x04\x08\xEE\x20\x40\x80", 8) << true
                                                  << QList<int>{1, 2, 0xEE, 0x20, 4, 8, 0x40, 0x80};
        // With fewer than four bytes, or a source outside the accepted units, the switch is
        // neither marked heard nor written.
        QTest::newRow("three bytes") << 0x22 << QByteArray("\x01\x02\x04", 3) << false << before;
        QTest::newRow("unit 0") << 0x20 << QByteArray("\x01\x02\x04\x08", 4) << false << before;
        QTest::newRow("unit 5") << 0x25 << QByteArray("\x01\x02\x04\x08", 4) << false << before;
        QTest::newRow("unit 7") << 0x2F << QByteArray("\x01\x02\x04\x08", 4) << false << before;
    }
    void switchStatus()
    {
        QFETCH(int, source);
        QFETCH(QByteArray, data);
        QFETCH(bool, present);
        QFETCH(QList<int>, words);
        Start("");
        for (int s = 1; s <= 4; ++s)
            for (int w = 0; w <= 7; ++w)
                fmMain->SwitchStatus[s][w] = std::uint16_t(0x11 * (w + 1));
        TNetPacket p = Packet(0x18, std::uint8_t(source), {});
        p.Data = data;
        fmMain->HandlePacket(p);
        QCOMPARE(SwitchPresent[2], present);
        QCOMPARE(fmMain->SwitchTimeout[2], present ? 300 : 0);
        for (int w = 0; w <= 7; ++w)
            QCOMPARE(int(fmMain->SwitchStatus[2][w]), words[w]);
        // Only switch 2 may be touched.
        for (int s : {1, 3, 4}) {
            QVERIFY(!SwitchPresent[s]);
            QCOMPARE(fmMain->SwitchStatus[s][0], 0x11);
        }
    }

    void switchStatusDisplay_data()
    {
        QTest::addColumn<bool>("macro");
        QTest::addColumn<int>("monitor");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("leds");  // per LED: g green, r red, - grey
        QTest::addColumn<QString>("tiles"); // per tile: G green, r red, - normal, * untouched
        // 0x05 sets bits 0 and 2 of radio 1's first word, which are antennas 1 and 3. The LEDs
        // light green only when switch 1 is monitored, while the tiles show the selection either
        // way.
        QTest::newRow("selection, monitored") << false << 1 << QByteArray("\x05\x00\x00\x00", 4) << "g-g-----"
                                              << "G-G-----";
        QTest::newRow("selection, not monitored") << false << 2 << QByteArray("\x05\x00\x00\x00", 4) << "--------"
                                                  << "G-G-----";
        // 0x82 in byte 2, radio 1's second word, marks antennas 2 and 8. Both show red, and the
        // selection of 1 and 3 is not drawn.
        QTest::newRow("two conflicts") << false << 1 << QByteArray("\x05\x00\x82\x00", 4) << "-r-----r"
                                       << "-r-----r";
        // In Macro mode the LEDs still show the selection, but the antenna tiles are left alone,
        // so the orange set before delivery remains.
        QTest::newRow("Macro mode, no conflict") << true << 1 << QByteArray("\x05\x00\x00\x00", 4) << "g-g-----"
                                                 << "********";
        // In Macro mode a conflict bit turns antenna 1 red on both rows and leaves antenna 3's LED
        // grey.
        QTest::newRow("Macro mode, conflict") << true << 1 << QByteArray("\x05\x00\x01\x00", 4) << "r-------"
                                              << "r-------";
    }
    void switchStatusDisplay()
    {
        QFETCH(bool, macro);
        QFETCH(int, monitor);
        QFETCH(QByteArray, data);
        QFETCH(QString, leds);
        QFETCH(QString, tiles);
        Start(QString("[Main]\nMacroMode=%1\nMonitorSwitch=%2\n").arg(macro ? 1 : 0).arg(monitor));
        // The report never sets orange, so a tile still orange after delivery was not drawn.
        for (TBCPanel *t : fmMain->AntBtn)
            SetScheme(t, SchemeOrange);
        TNetPacket p = Packet(0x18, 0x21, {});
        p.Data = data;
        fmMain->HandlePacket(p);
        for (int i = 1; i <= 8; ++i) {
            const QChar l = leds[i - 1];
            // The letters g, r and - map to the TColor values the LEDs are compared with.
            const TColor want = l == 'g' ? 0x008000 : l == 'r' ? 0x0000FF : 0x808080;
            QCOMPARE(fmMain->LedAnt[i]->Color(), want);
            const QChar t = tiles[i - 1];
            const TGradient &scheme = t == 'G'   ? SchemeGreen
                                      : t == 'r' ? SchemeRed
                                      : t == '*' ? SchemeOrange
                                                 : SchemeNormal;
            // The failure message names the tile that differs.
            QVERIFY2(HasScheme(fmMain->AntBtn[i], scheme), qPrintable(QString::number(i)));
        }
    }

    void statusOfAnotherSwitchDrawsNothing_data()
    {
        QTest::addColumn<int>("monitor");
        QTest::newRow("the other switch monitored") << 2;
        QTest::newRow("the current switch monitored") << 1;
    }
    void statusOfAnotherSwitchDrawsNothing()
    {
        // Radio 1 is on switch 1; switch 2 reports.
        QFETCH(int, monitor);
        // Both rows must end the same way: with radio 1 on switch 1, a report from switch 2 is
        // never drawn, whether it is monitored or not.
        Start(QString("[Main]\nMonitorSwitch=%1\n").arg(monitor));
        Deliver(0x18, 0x21, {0x05, 0, 0, 0}); // something of its own to draw
        // Marks that any drawing would change.
        for (int i = 1; i <= 8; ++i) {
            // Red LEDs and orange tiles on all eight, which the report must not replace.
            fmMain->LedAnt[i]->setColor(0x0000FF);
            SetScheme(fmMain->AntBtn[i], SchemeOrange);
        }
        // 0x0A would select antennas 2 and 4 on switch 2. It is stored as word 0 but not shown.
        Deliver(0x18, 0x22, {0x0A, 0, 0, 0});
        QVERIFY(SwitchPresent[2]);
        QCOMPARE(fmMain->SwitchStatus[2][0], 0x0A);
        QString wrong;
        // If the row no longer holds the marks, SwitchRowShows tells through wrong which LED or
        // tile differs.
        QVERIFY2(SwitchRowShows("rrrrrrrr", "OOOOOOOO", &wrong), qPrintable(wrong));
    }

    // --- relay status ---

    void relayStatus_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("unit"); // 0: nothing stored
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("lit"); // LEDs of unit 1 (shown) lit, as a mask
        // The relay bytes form one 16-bit state, high byte first: 01 00 is 0x0100, bit 1 << 8,
        // which is relay 9.
        QTest::newRow("relay 9") << 0x31 << QByteArray("\x01\x00", 2) << 1 << 0x0100 << 0x0100;
        // 80 01 is 0x8001, relays 16 and 1. The third byte is not read.
        QTest::newRow("relays 1 and 16") << 0x31 << QByteArray("\x80\x01\x55", 3) << 1 << 0x8001 << 0x8001;
        // Source 0x32 is unit 2, which is stored and timed, but the LEDs show unit 1 only.
        QTest::newRow("unit 2 is not shown") << 0x32 << QByteArray("\xFF\xFF", 2) << 2 << 0xFFFF << 0;
        // Only the low digit of the source picks the unit, so 0xC3 stores into unit 3.
        QTest::newRow("any family") << 0xC3 << QByteArray("\x00\x04", 2) << 3 << 0x0004 << 0;
        // Data shorter than two bytes, or a unit outside 1 to 4, stores nothing and arms no
        // timeout.
        QTest::newRow("one byte") << 0x31 << QByteArray("\x01", 1) << 0 << 0 << 0;
        QTest::newRow("unit 0") << 0x30 << QByteArray("\x01\x00", 2) << 0 << 0 << 0;
        QTest::newRow("unit 5") << 0x35 << QByteArray("\x01\x00", 2) << 0 << 0 << 0;
    }
    void relayStatus()
    {
        QFETCH(int, source);
        QFETCH(QByteArray, data);
        QFETCH(int, unit);
        QFETCH(int, state);
        QFETCH(int, lit);
        Start("");
        TNetPacket p = Packet(0xC1, std::uint8_t(source), {});
        p.Data = data;
        fmMain->HandlePacket(p);
        for (int u = 1; u <= 4; ++u) {
            // Only the named unit holds a state and a 300 timeout. Every other unit keeps 0.
            QCOMPARE(int(fmMain->RelayState[u]), u == unit ? state : 0);
            QCOMPARE(fmMain->RelayTimeout[u], u == unit ? 300 : 0);
        }
        // LED i is compared with 0x00FFFF when bit i-1 of lit is set, and with 0x808080 otherwise.
        for (int i = 1; i <= 16; ++i)
            QCOMPARE(fmMain->LedRelay[i]->Color(), TColor((lit & (1 << (i - 1))) ? 0x00FFFF : 0x808080));
    }

    // --- radio antenna report ---

    void radioAntennaReport_data()
    {
        QTest::addColumn<bool>("macro");
        QTest::addColumn<int>("type3"); // device type of radios 3 and 4
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("presentRadio"); // 0: none
        QTest::addColumn<int>("word");         // switch 1's word for the radio, -1: untouched
        // The data is the radio, a middle byte and the antenna. Antenna 4 becomes bit 1 << 3 =
        // 0x08 in switch 1's word for radio 3, and the radio's second word is cleared.
        QTest::newRow("radio 3 antenna 4") << false << 2 << QByteArray("\x03\x00\x04", 3) << 3 << 0x08;
        QTest::newRow("radio 4 antenna 8") << false << 2 << QByteArray("\x04\x00\x08", 3) << 4 << 0x80;
        // The middle byte, 09 here, and a fourth byte leave the result the same as in the other
        // rows.
        QTest::newRow("radio 4 antenna 1") << false << 2 << QByteArray("\x04\x09\x01\x07", 4) << 4 << 0x01;
        // Antenna 0, or 9, which lies past the eight, writes 0.
        QTest::newRow("radio 3 no antenna") << false << 2 << QByteArray("\x03\x00\x00", 3) << 3 << 0;
        QTest::newRow("radio 3 antenna 9") << false << 2 << QByteArray("\x03\x00\x09", 3) << 3 << 0;
        // With Type_3=1 the radio is marked heard, but its switch words are not written.
        QTest::newRow("radio 3 not an HW-8") << false << 1 << QByteArray("\x03\x00\x04", 3) << 3 << -1;
        // Radios 1 and 2 are marked heard, but their switch words are not written, even though
        // they are type 2 as well.
        QTest::newRow("radio 1 only heard") << false << 2 << QByteArray("\x01\x00\x04", 3) << 1 << -1;
        QTest::newRow("radio 2 only heard") << false << 2 << QByteArray("\x02\x00\x04", 3) << 2 << -1;
        // In Macro mode the report is dropped entirely: nothing is marked heard and nothing is
        // written.
        QTest::newRow("Macro mode") << true << 2 << QByteArray("\x03\x00\x04", 3) << 0 << -1;
        // Data that is too short, or a radio outside 1 to 4, is dropped.
        QTest::newRow("two bytes") << false << 2 << QByteArray("\x03\x00", 2) << 0 << -1;
        QTest::newRow("radio 0") << false << 2 << QByteArray("\x00\x00\x04", 3) << 0 << -1;
        QTest::newRow("radio 5") << false << 2 << QByteArray("\x05\x00\x04", 3) << 0 << -1;
    }
    void radioAntennaReport()
    {
        QFETCH(bool, macro);
        QFETCH(int, type3);
        QFETCH(QByteArray, data);
        QFETCH(int, presentRadio);
        QFETCH(int, word);
        // Type_1 and Type_2 are 2 in every row, while radios 3 and 4 take the row's type.
        Start(QString("[Main]\nMacroMode=%1\n[Device]\nType_1=2\nType_2=2\nType_3=%2\nType_4=%2\n")
                  .arg(macro ? 1 : 0)
                  .arg(type3));
        // Every word of switch 1 is set to 0x33, which marks what the report did not write.
        for (int w = 0; w <= 7; ++w)
            fmMain->SwitchStatus[1][w] = 0x33;
        TNetPacket p = Packet(0xC6, 0x11, {});
        p.Data = data;
        fmMain->HandlePacket(p);
        for (int r = 1; r <= 4; ++r) {
            QCOMPARE(HW8Present[r], r == presentRadio);
            QCOMPARE(fmMain->HW8Timeout[r], r == presentRadio ? 300 : 0);
            const bool written = r == presentRadio && word >= 0;
            // Word r-1 takes the antenna mask and word 4+r-1 is cleared. A radio that was not
            // written keeps 0x33 in both.
            QCOMPARE(int(fmMain->SwitchStatus[1][r - 1]), written ? word : 0x33);
            QCOMPARE(int(fmMain->SwitchStatus[1][4 + r - 1]), written ? 0 : 0x33);
        }
    }

    void radioAntennaReportIsShown()
    {
        // Radio 3 is current and on switch 1, which is monitored.
        Start("[Device]\nType_3=2\nSwitch_3=1\n");
        // Tapping radio 3's button makes it current before the report arrives.
        Tap(U()->btnRadio3);
        // Antenna 6 is reported, so LED 6 and tile 6 turn green while LED 5 stays grey.
        Deliver(0xC6, 0x11, {3, 0, 6});
        QCOMPARE(fmMain->LedAnt[6]->Color(), TColor(0x008000));
        QCOMPARE(fmMain->LedAnt[5]->Color(), TColor(0x808080));
        QVERIFY(HasScheme(fmMain->AntBtn[6], SchemeGreen));
    }
};

QTEST_MAIN(TestStatus)
#include "tst_status.moc"
