// The drawing routines: antenna panel, controller panels, band row, switch
// LEDs and antenna colours, relay LEDs.
#include "console/StationHelpers.h"
#include "shared/BitHelpers.h"
#include "ui_TfmMain.h"
#include <QGroupBox>
#include <QtTest>

using namespace StationHelpers;

namespace {
// Lists the eight controller group boxes the drawing code can place. ShownPanels and every panel
// expectation in this file look only at these, so a panel left out here is neither counted nor
// checked.
QList<QGroupBox *> ControllerPanels()
{
    return {U()->SalPanel,          U()->FourSquarePanel, U()->JT3Panel, U()->JT2Panel,
            U()->CTFourSquarePanel, U()->CTJT2Panel,      U()->DVPanel,  U()->RxPanel};
}

// isHidden is used rather than isVisible because the window is never shown in these tests.
// isHidden reflects only explicit hide and show calls, which is what the drawing code sets. Names
// come back in ControllerPanels order, not in column order.
QStringList ShownPanels()
{
    QStringList shown;
    for (QGroupBox *g : ControllerPanels())
        if (!g->isHidden())
            shown << g->objectName();
    return shown;
}

// Macro mode on band 40 (page 5) with these macro definitions.
const char *MacroStation = "[Main]\nMacroMode=1\n"
                           "[Macros-40]\n"
                           "Name1=Both stacks\nController1-1=3\nAddress1-1=2\nController2-1=2\nAddress2-1=3\n"
                           "Name2=Plain\n"
                           "Name3=Preamp\nController1-3=9\nController2-3=10\n"
                           "Name4=Twice\nController1-4=4\nAddress1-4=1\nController2-4=4\nAddress2-4=4\n"
                           "Name5=Apex and RX\nController1-5=1\nController2-5=8\n"
                           "Name6=ComTek\nController1-6=6\nAddress1-6=3\nController2-6=5\nAddress2-6=2\n"
                           "Name7=Verticals\nController1-7=7\nAddress1-7=4\n";

// Puts the hold counter where a fresh press leaves it (HeldTap in the select tests checks a press
// gives 10). The click that follows is therefore taken as a short tap without emitting
// OnMouseDown.
void Select(TBCPanel *t)
{
    fmMain->HoldCounter = 10;
    emit t->OnClick(t);
}
} // namespace

// Each test builds its own station with Start. Anything a test changes in MacroTable, AntennaNames
// or the settings file lasts only until cleanup.
class TestMainDraw : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and after every data row. That is why each row
    // of a data-driven test starts from a fresh station and settings file.
    void cleanup()
    {
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    // Each row names a tile on page 5 and the group box expected in each column. An empty string
    // means that column shows no panel. The kinds come from the matching macro in MacroStation.
    void controllerPanelsFollowTheMacro_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("column1");
        QTest::addColumn<QString>("column2");
        // Macro 1 gives kind 3 with address 2 in column 1 and kind 2 with address 3 in column 2.
        // Kind 3 opens JT3Panel and kind 2 opens FourSquarePanel.
        QTest::newRow("stack and four-square") << "btnAntenna1"
                                               << "JT3Panel"
                                               << "FourSquarePanel";
        QTest::newRow("no controllers") << "btnAntenna2"
                                        << ""
                                        << "";
        // Macro 3 gives kinds 9 and 10 with no addresses. Neither kind has a panel, so both
        // columns stay empty.
        QTest::newRow("preamp and rotator open nothing") << "btnAntenna3"
                                                         << ""
                                                         << "";
        // Macro 4 names kind 4 in both columns. Only column 2 shows JT2Panel, and
        // panelUnitsAndTitles shows its unit comes from the second address (4), not the first (1).
        QTest::newRow("same kind twice ends in column 2") << "btnAntenna4"
                                                          << ""
                                                          << "JT2Panel";
        // Macro 5 gives kind 1 in column 1 and kind 8 in column 2.
        QTest::newRow("apex loop and receive antennas") << "btnAntenna5"
                                                        << "SalPanel"
                                                        << "RxPanel";
        // Macro 6 gives kind 6 (address 3) and kind 5 (address 2). Kind 6 opens the ComTek stack
        // panel and kind 5 opens the ComTek four-square panel.
        QTest::newRow("ComTek pair") << "btnAntenna6"
                                     << "CTJT2Panel"
                                     << "CTFourSquarePanel";
        // Macro 7 gives kind 7 with address 4 in column 1 only.
        QTest::newRow("verticals alone") << "btnAntenna7"
                                         << "DVPanel"
                                         << "";
    }
    void controllerPanelsFollowTheMacro()
    {
        QFETCH(QString, tile);
        QFETCH(QString, column1);
        QFETCH(QString, column2);
        // MacroMode=1 makes the antenna tiles show the macros of the selected band's page, so the
        // band tile is clicked before any macro tile.
        Start(MacroStation);
        emit U()->btn40->OnClick(U()->btn40);
        // Start from a macro that shows two panels, so hiding is seen too.
        Select(U()->btnAntenna1);
        // The tile is looked up by object name. A name missing from the layout would give a null
        // pointer here.
        Select(fmMain->findChild<TBCPanel *>(tile));
        QStringList expected;
        for (const QString &p : {column1, column2})
            if (!p.isEmpty())
                expected << p;
        QStringList shown = ShownPanels();
        // Both lists are sorted so the comparison ignores column order. Column placement is
        // checked separately through each panel's position.
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(shown, expected);
        if (!column1.isEmpty()) {
            auto p = fmMain->findChild<QGroupBox *>(column1);
            // A panel in column 1 sits at PanelColumn1 and at the top edge of the antenna group
            // box.
            QCOMPARE(p->pos(), QPoint(fmMain->PanelColumn1, U()->gbAntennas->y()));
        }
        if (!column2.isEmpty()) {
            auto p = fmMain->findChild<QGroupBox *>(column2);
            QCOMPARE(p->pos(), QPoint(fmMain->PanelColumn2, U()->gbAntennas->y()));
        }
        // The expected kinds are read back from the loaded page-5 entry that the tile's tag picks.
        // This checks that selecting the macro copies both kinds into the current radio.
        const TMacro &m = MacroTable[5][MaskToNum(std::uint8_t(fmMain->findChild<TBCPanel *>(tile)->Tag()))];
        QCOMPARE(Cur().Controller1, m.Controller1);
        QCOMPARE(Cur().Controller2, m.Controller2);
    }

    // The units come from the macro's address fields, and the titles carry the unit number after
    // the kind's name. Both are checked after each selection.
    void panelUnitsAndTitles()
    {
        Start(MacroStation);
        emit U()->btn40->OnClick(U()->btn40);
        Select(U()->btnAntenna1);
        // From macro 1: Address1-1=2 gives the unit for the JT3 panel, and Address2-1=3 gives the
        // unit for the four-square panel.
        QCOMPARE(fmMain->JT3Unit, 2);
        QCOMPARE(fmMain->FourSquareUnit, 3);
        QCOMPARE(U()->JT3Panel->title(), QString("Torvane #2"));
        QCOMPARE(U()->FourSquarePanel->title(), QString("Four Square #3"));
        // Macro 4 lists kind 4 twice with addresses 1 and 4. The unit ends as 4, the column 2
        // address.
        Select(U()->btnAntenna4);
        QCOMPARE(fmMain->JT2Unit, 4);
        QCOMPARE(U()->JT2Panel->title(), QString("Torvane II #4"));
        Select(U()->btnAntenna6);
        // Macro 6: the stack takes address 3 from column 1, and the four-square takes address 2
        // from column 2.
        QCOMPARE(U()->CTJT2Panel->title(), QString("ComTek Stack #3"));
        QCOMPARE(U()->CTFourSquarePanel->title(), QString("ComTek 4-Square #2"));
        Select(U()->btnAntenna7);
        QCOMPARE(U()->DVPanel->title(), QString("Dual Verticals #4"));
        // Titles stay with their units while the panels are hidden.
        QCOMPARE(U()->JT3Panel->title(), QString("Torvane #2"));
        QVERIFY(U()->JT3Panel->isHidden());
        // Macro 5 gives no addresses, and these two titles carry no unit number.
        Select(U()->btnAntenna5);
        QCOMPARE(U()->SalPanel->title(), QString("Shared Apex Loop"));
        QCOMPARE(U()->RxPanel->title(), QString("RX Antennas"));
    }

    // With multi-select on, taps add macros to the mask but leave the controller panels and kinds
    // of the first selection. The taps still reset the poll pause, as a redraw does.
    void multiSelectMovesNoPanel()
    {
        Start(MacroStation);
        emit U()->btn40->OnClick(U()->btn40);
        Select(U()->btnAntenna1);
        emit U()->btnMultiSelect->OnClick(U()->btnMultiSelect);
        // A non-zero pause is set so the test can see that the taps below set it back to 0.
        fmMain->PollPause = 4;
        Select(U()->btnAntenna5);
        Select(U()->btnAntenna2);
        QCOMPARE(ShownPanels(), QStringList({"FourSquarePanel", "JT3Panel"}));
        // 0x13 has bits 0, 1 and 4 set: macro 1 from the first selection plus the taps on tiles 5
        // and 2.
        QCOMPARE(Cur().AntennaMask, 0x13);
        QCOMPARE(Cur().Controller1, 3); // no current entry: the kinds stay
        QCOMPARE(fmMain->PollPause, 0);
        // Colours do follow the taps.
        QVERIFY(HasScheme(U()->btnAntenna5, SchemeMacroOn));
        QVERIFY(HasScheme(U()->btnAntenna2, SchemeMacroOn));
        QVERIFY(HasScheme(U()->btnAntenna3, SchemeNormal));
    }

    void emptyNameIsStoredAsSlashAndHidden()
    {
        // Page 20 names its second entry "/spare". The leading slash hides that tile, while
        // unnamed entries get a default caption.
        Start(QString(MacroStation) + "[Macros-20]\nName2=/spare\n");
        // The settings never give an empty macro name; the macro editor can.
        MacroTable[5][8].Name.clear();
        // Drawing page 5 meets the cleared name. The next check shows it is stored back as a
        // single slash, which hides the tile like any slash-led name.
        emit U()->btn40->OnClick(U()->btn40);
        QCOMPARE(MacroTable[5][8].Name, QString("/"));
        QVERIFY(U()->btnAntenna8->isHidden());
        QCOMPARE(U()->btnAntenna1->Caption(), QString("Both stacks"));
        emit U()->btn20->OnClick(U()->btn20);
        // On the 20 m page, tile 2 is hidden by its slash name, and tile 8 is shown with the
        // default caption built from its number.
        QVERIFY(U()->btnAntenna2->isHidden());
        QVERIFY(!U()->btnAntenna8->isHidden());
        QCOMPARE(U()->btnAntenna8->Caption(), QString("Macro 8"));
    }

    // In direct mode the tiles show switch names. An empty name becomes a slash, and any slash-led
    // name hides its tile.
    void directModeEmptyAntennaName()
    {
        // Radio 1 is on switch 1 here, so selecting it at start draws the names of the Switch-1
        // section.
        Start("[Switch-1]\nAntenna-3=\nAntenna-4=/unused\n");
        // Drawn at start through the radio selection.
        QCOMPARE(AntennaNames[1][3], QString("/"));
        QVERIFY(U()->btnAntenna3->isHidden());
        QVERIFY(U()->btnAntenna4->isHidden());
        QVERIFY(!U()->btnAntenna5->isHidden());
    }

    // When the radio has no band, RefreshAntennaPanel leaves captions, colours and panels as they
    // were. It also leaves the poll pause, so nothing counts as a redraw.
    void macroModeWithoutBandLeavesThePanel()
    {
        Start(MacroStation);
        emit U()->btn40->OnClick(U()->btn40);
        Select(U()->btnAntenna1);
        // Band 0 stands for no band in this model.
        Cur().Band = 0;
        fmMain->PollPause = 4;
        fmMain->RefreshAntennaPanel();
        QCOMPARE(U()->btnAntenna1->Caption(), QString("Both stacks"));
        QVERIFY(HasScheme(U()->btnAntenna1, SchemeNormal));
        QCOMPARE(ShownPanels().size(), 2);
        QCOMPARE(fmMain->PollPause, 4);
    }

    // Outside macro mode, the tile picks an entry by antenna number. Setting CurAntenna to 0 means
    // no entry, so the refresh hides every panel and zeroes both kinds.
    void noCurrentEntryHasNoControllers()
    {
        // Entry 1 names kinds 2 and 4, which opens two panels when antenna 1 is tapped.
        Start("[Macros-160]\nController1-1=2\nController2-1=4\n");
        fmMain->HoldCounter = 10;
        emit U()->btnAntenna1->OnClick(U()->btnAntenna1);
        QCOMPARE(ShownPanels().size(), 2);
        Cur().CurAntenna = 0;
        fmMain->RefreshAntennaPanel();
        QVERIFY(ShownPanels().isEmpty());
        QCOMPARE(Cur().Controller1, 0);
        QCOMPARE(Cur().Controller2, 0);
    }

    // Direct mode: the entries of switch s are those of page s.
    void directModeEntryIsOnTheSwitchPage()
    {
        // Radio 1 is on switch 2. The entry used for antenna 3 is therefore the one from the 80 m
        // section (kind 7, address 2), not the 160 m one (kind 2).
        Start("[Device]\nSwitch_1=2\n[Macros-160]\nController1-3=2\n[Macros-80]\nController1-3=7\nAddress1-3=2\n");
        fmMain->HoldCounter = 10;
        emit U()->btnAntenna3->OnClick(U()->btnAntenna3);
        QCOMPARE(ShownPanels(), QStringList({"DVPanel"}));
        QCOMPARE(fmMain->DVUnit, 2);
    }

    // Rows give the band drawn, the current radio's Auto state, the band radio 4 reports, and the
    // expected scheme name. Another visible radio on the same band turns the tile red even with
    // Auto on.
    void showBand_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<bool>("autoOn");
        QTest::addColumn<int>("otherRadioBand");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("auto") << 3 << true << 0 << "green";
        QTest::newRow("manual") << 3 << false << 0 << "sky blue";
        QTest::newRow("another radio on it") << 3 << true << 3 << "red";
        QTest::newRow("another radio elsewhere") << 3 << false << 4 << "sky blue";
    }
    // btn6 is coloured first, so the test also sees ShowBand clear the previously lit band tile.
    void showBand()
    {
        QFETCH(int, band);
        QFETCH(bool, autoOn);
        QFETCH(int, otherRadioBand);
        QFETCH(QString, scheme);
        Start("");
        Cur().Auto = autoOn;
        // Radio 4 stands in for any other radio. Its reported band decides the red case.
        fmMain->Radios[4].RadioBand = otherRadioBand;
        SetScheme(U()->btn6, SchemeGreen);
        fmMain->ShowBand(band);
        const TGradient expected = scheme == "green" ? SchemeGreen : scheme == "red" ? SchemeRed : SchemeSkyBlue;
        QVERIFY(HasScheme(fmMain->BandBtn[band], expected));
        QVERIFY(HasScheme(U()->btn6, SchemeNormal));
    }

    // Band 13 lies past the twelve band tiles. The tiles and poll pause stay as they were, so the
    // 80 m tile lit for band 2 stays lit. Band 0 clears every tile and resets the pause.
    void showBandOutsideTheBands()
    {
        Start("");
        fmMain->ShowBand(2);
        fmMain->PollPause = 4;
        fmMain->ShowBand(13);
        QVERIFY(HasScheme(U()->btn80, SchemeGreen));
        QCOMPARE(fmMain->PollPause, 4);
        fmMain->ShowBand(0);
        QVERIFY(HasScheme(U()->btn80, SchemeNormal));
        QCOMPARE(fmMain->PollPause, 0);
    }

    // Radio2=0 hides radio 2. A hidden radio, or the asking radio itself, does not count as
    // another radio on the band.
    void otherRadioOnBandCountsVisibleRadiosOnly()
    {
        Start("[Main]\nRadio2=0\n");
        fmMain->Radios[2].RadioBand = 6;
        fmMain->Radios[1].RadioBand = 6;
        // Radio 1 asks about band 6. Radio 2 is hidden and radio 1 is itself, so the answer is
        // false.
        QVERIFY(!fmMain->OtherRadioOnBand(1, 6));
        // Radio 3 asks about band 6, and the visible radio 1 on that band counts.
        QVERIFY(fmMain->OtherRadioOnBand(3, 6));
        fmMain->Radios[4].RadioBand = 6;
        QVERIFY(fmMain->OtherRadioOnBand(1, 6));
    }

    // Bit n-1 of each word stands for antenna n. For example, selection 0x05 marks antennas 1 and
    // 3. A non-zero conflict word draws only the conflicting antennas in red. In macro mode
    // without a conflict the tiles are left untouched and only the LEDs follow the selection.
    void switchStatus_data()
    {
        QTest::addColumn<bool>("macroMode");
        QTest::addColumn<bool>("autoOn");
        QTest::addColumn<int>("selection");
        QTest::addColumn<int>("conflict");
        QTest::addColumn<QString>("tiles"); // per antenna: n normal, r red, g green, b sky blue, - untouched
        QTest::addColumn<QString>("leds");  // per LED: . grey, r red, g green
        QTest::newRow("direct, manual") << false << false << 0x05 << 0 << "bnbnnnnn"
                                        << "g.g.....";
        QTest::newRow("direct, auto") << false << true << 0x80 << 0 << "nnnnnnng"
                                      << ".......g";
        QTest::newRow("two conflicts") << false << false << 0x01 << 0x06 << "nrrnnnnn"
                                       << ".rr.....";
        QTest::newRow("macro, no conflict") << true << true << 0x03 << 0 << "--------"
                                            << "gg......";
        QTest::newRow("macro, conflict") << true << true << 0x03 << 0x10 << "nnnnrnnn"
                                         << "....r...";
    }
    // Radio 2 is on switch 2, which is also the monitored switch, so tiles and LEDs are both drawn
    // from radio 2's words.
    void switchStatus()
    {
        QFETCH(bool, macroMode);
        QFETCH(bool, autoOn);
        QFETCH(int, selection);
        QFETCH(int, conflict);
        QFETCH(QString, tiles);
        QFETCH(QString, leds);
        Start(QString("[Main]\nMacroMode=%1\nMonitorSwitch=2\n[Device]\nSwitch_2=2\n").arg(int(macroMode)));
        emit U()->btnRadio2->OnClick(U()->btnRadio2);
        Cur().Auto = autoOn;
        // Marks that the routine must overwrite or keep.
        for (int i = 1; i <= 8; ++i) {
            // Yellow tiles and an odd LED colour mark what the routine did not touch. This is what
            // makes the '-' case in the rows checkable.
            SetScheme(fmMain->AntBtn[i], SchemeYellow);
            fmMain->LedAnt[i]->setColor(0x123456);
        }
        // Radio 2 reads word 1 for selection and word 5 for conflict. Radio 1 reads words 0 and 4,
        // which are filled with all bits below to catch a wrong index.
        fmMain->SwitchStatus[2][1] = std::uint16_t(selection);
        fmMain->SwitchStatus[2][5] = std::uint16_t(conflict);
        fmMain->SwitchStatus[2][0] = 0xFF; // radio 1's words are not drawn
        fmMain->SwitchStatus[2][4] = 0xFF;
        fmMain->ShowSwitchStatus(2);
        for (int i = 1; i <= 8; ++i) {
            const QChar t = tiles[i - 1];
            const TGradient expected = t == 'n'   ? SchemeNormal
                                       : t == 'r' ? SchemeRed
                                       : t == 'g' ? SchemeGreen
                                       : t == 'b' ? SchemeSkyBlue
                                                  : SchemeYellow;
            QVERIFY2(HasScheme(fmMain->AntBtn[i], expected), qPrintable(QString("tile %1").arg(i)));
            const QChar l = leds[i - 1];
            // The test maps red to 0x0000FF, green to 0x008000 and grey to 0x808080.
            const TColor colour = l == 'r' ? 0x0000FF : l == 'g' ? 0x008000 : 0x808080;
            QVERIFY2(fmMain->LedAnt[i]->Color() == colour, qPrintable(QString("LED %1").arg(i)));
        }
    }

    // Radio 1 is on switch 2 and switch 1 is not monitored. Status for switch 1 therefore draws
    // neither tiles nor LEDs, even though both switches report antenna 1.
    void switchStatusOfAnotherSwitchDrawsNothing()
    {
        Start("[Device]\nSwitch_1=2\n");
        fmMain->SwitchStatus[1][0] = 0x01;
        fmMain->SwitchStatus[2][0] = 0x01;
        fmMain->ShowSwitchStatus(1);
        QCOMPARE(fmMain->LedAnt[1]->Color(), TColor(0x808080));
        QVERIFY(HasScheme(U()->btnAntenna1, SchemeNormal));
    }

    // MonitorSwitch=5 shows the RX Switch caption. LEDs follow only the monitored switch, but the
    // tiles still follow radio 1's own switch 1.
    void unmonitoredSwitchLeavesTheLeds()
    {
        Start("[Main]\nMonitorSwitch=5\n");
        QCOMPARE(U()->btnSwitchAddr->Caption(), QString("RX Switch"));
        fmMain->LedAnt[3]->setColor(0x008000);
        fmMain->SwitchStatus[1][0] = 0x02;
        fmMain->ShowSwitchStatus(1);
        QCOMPARE(fmMain->LedAnt[3]->Color(), TColor(0x008000));
        QCOMPARE(fmMain->LedAnt[2]->Color(), TColor(0x808080));
        QVERIFY(HasScheme(U()->btnAntenna2, SchemeGreen)); // the tiles still show it
    }

    // Status is kept for switches 1 to 4; a radio on another switch number
    // has none to draw, and nothing reads past the table.
    void switchWithoutStatus_data()
    {
        QTest::addColumn<int>("sw");
        QTest::newRow("receive switch") << 5;
        QTest::newRow("switch 0") << 0;
        QTest::newRow("switch 9") << 9;
    }
    // The radio is put on switch 5, 0 or 9 and that switch is monitored. Drawing its status,
    // stepping the monitored switch and reselecting the radio must all leave LED 1 as set.
    void switchWithoutStatus()
    {
        QFETCH(int, sw);
        Start(QString("[Device]\nSwitch_1=%1\n").arg(sw));
        fmMain->MonitorSwitch = sw;
        fmMain->LedAnt[1]->setColor(0x008000);
        fmMain->ShowSwitchStatus(sw);
        emit U()->btnSwitchAddr->OnClick(U()->btnSwitchAddr);
        emit U()->btnRadio1->OnClick(U()->btnRadio1);
        QCOMPARE(fmMain->LedAnt[1]->Color(), TColor(0x008000));
    }

    // Bit n-1 of a relay word lights LED n in cyan. For example, 0x8001 lights LEDs 1 and 16.
    void relayLeds()
    {
        Start("");
        fmMain->RelayState[1] = 0x8001;
        fmMain->RelayState[2] = 0x0100;
        fmMain->ShowRelayLeds();
        for (int i = 1; i <= 16; ++i)
            QCOMPARE(fmMain->LedRelay[i]->Color(), TColor((i == 1 || i == 16) ? 0x00FFFF : 0x808080));
        // The first click swaps to relay 1, and the second steps to relay 2. Relay 2's word 0x0100
        // lights LED 9 only.
        emit U()->btnRelayAddr->OnClick(U()->btnRelayAddr);
        emit U()->btnRelayAddr->OnClick(U()->btnRelayAddr);
        QCOMPARE(fmMain->LedRelay[9]->Color(), TColor(0x00FFFF));
        QCOMPARE(fmMain->LedRelay[1]->Color(), TColor(0x808080));
    }

    // ShowAntennaNames does not show or hide a tile for an empty name; it only sets the empty
    // caption. A slash-led name hides the tile. Switch 6 has no names, so its tiles get default
    // captions and are shown.
    void showAntennaNamesKeepsVisibilityOfEmptyNames()
    {
        Start("");
        AntennaNames[3][1] = "";
        AntennaNames[3][2] = "/x";
        U()->btnAntenna1->hide();
        fmMain->ShowAntennaNames(3);
        QVERIFY(U()->btnAntenna1->isHidden());
        QCOMPARE(U()->btnAntenna1->Caption(), QString(""));
        QVERIFY(U()->btnAntenna2->isHidden());
        U()->btnAntenna1->show();
        fmMain->ShowAntennaNames(3);
        QVERIFY(!U()->btnAntenna1->isHidden());
        fmMain->ShowAntennaNames(6);
        QCOMPARE(U()->btnAntenna2->Caption(), QString("Antenna 2"));
        QVERIFY(!U()->btnAntenna2->isHidden());
    }
};

QTEST_MAIN(TestMainDraw)
#include "tst_maindraw.moc"
