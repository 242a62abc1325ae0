// The antenna-controller panels: what a tap sends, how reports light the
// tiles of the unit shown, the time-outs of each family, the stacking
// refresh and the shared apex loop.
#include "console/tst_poll_fixture.h"
#include "ui_TfmMain.h"
#include <QGroupBox>
#include <QtTest>

using namespace PollFixture;

namespace {
// Tests the six antenna-controller families and the shared apex loop through the poll fixture: a
// tap sends one request frame to the address of the unit on show, a status report is stored per
// unit and lights tiles only for that unit, units time out some 300 ticks after their last report,
// and the two stacking families re-send their stored request on their own period while present.
// The helpers map a family number to the matching per-unit arrays, unit, lit flag and panel of
// fmMain, so one data-driven test covers every family. PanelsShow checks all panel tiles at once
// against a "tile:scheme" list.
enum TFamily { fNone = -1, fJT2, fJT3, fFourSquare, fCTFourSquare, fCTJT2, fDV };

// Maps a family to its per-unit status array, indexed 1 to 4; the default branch serves fDV, and
// fNone, which no caller here passes.
TArray<std::uint16_t, 1, 4> &StatusOf(int f)
{
    switch (f) {
    case fJT2:
        return fmMain->JT2Status;
    case fJT3:
        return fmMain->JT3Status;
    case fFourSquare:
        return fmMain->FourSquareStatus;
    case fCTFourSquare:
        return fmMain->CTFourSquareStatus;
    case fCTJT2:
        return fmMain->CTJT2Status;
    default:
        return fmMain->DVStatus;
    }
}

// Same mapping for the time-out counters, which a report sets to 300 and the ticks count down.
TArray<std::int32_t, 1, 4> &TimeoutOf(int f)
{
    switch (f) {
    case fJT2:
        return fmMain->JT2Timeout;
    case fJT3:
        return fmMain->JT3Timeout;
    case fFourSquare:
        return fmMain->FourSquareTimeout;
    case fCTFourSquare:
        return fmMain->CTFourSquareTimeout;
    case fCTJT2:
        return fmMain->CTJT2Timeout;
    default:
        return fmMain->DVTimeout;
    }
}

// Same mapping for the request each unit keeps after a tap: slot u holds the Tag last sent to unit
// u, 0 when none.
TArray<std::int32_t, 1, 4> &RequestOf(int f)
{
    switch (f) {
    case fJT2:
        return fmMain->JT2Request;
    case fJT3:
        return fmMain->JT3Request;
    case fFourSquare:
        return fmMain->FourSquareRequest;
    case fCTFourSquare:
        return fmMain->CTFourSquareRequest;
    case fCTJT2:
        return fmMain->CTJT2Request;
    default:
        return fmMain->DVRequest;
    }
}

// Only the stacking and four-square families have presence flags.
bool PresentOf(int f, int u)
{
    switch (f) {
    case fJT2:
        return JT2Present[u];
    case fJT3:
        return JT3Present[u];
    case fFourSquare:
        return FourSquarePresent[u];
    default:
        // The ComTek and dual-vertical families always read as not present, so rows for them
        // expect false.
        return false;
    }
}

// Returned by reference so a test can set which unit a family's panel shows.
int &UnitOf(int f)
{
    switch (f) {
    case fJT2:
        return fmMain->JT2Unit;
    case fJT3:
        return fmMain->JT3Unit;
    case fFourSquare:
        return fmMain->FourSquareUnit;
    case fCTFourSquare:
        return fmMain->CTFourSquareUnit;
    case fCTJT2:
        return fmMain->CTJT2Unit;
    default:
        return fmMain->DVUnit;
    }
}

// A family's lit flag is set when its panel shows the unit's report and cleared when that unit
// times out.
bool LitOf(int f)
{
    switch (f) {
    case fJT2:
        return fmMain->JT2Lit;
    case fJT3:
        return fmMain->JT3Lit;
    case fFourSquare:
        return fmMain->FourSquareLit;
    case fCTFourSquare:
        return fmMain->CTFourSquareLit;
    case fCTJT2:
        return fmMain->CTJT2Lit;
    default:
        return fmMain->DVLit;
    }
}

QGroupBox *PanelOf(int f)
{
    switch (f) {
    case fJT2:
        return U()->JT2Panel;
    case fJT3:
        return U()->JT3Panel;
    case fFourSquare:
        return U()->FourSquarePanel;
    case fCTFourSquare:
        return U()->CTFourSquarePanel;
    case fCTJT2:
        return U()->CTJT2Panel;
    default:
        return U()->DVPanel;
    }
}

// Ends the whole run when the name is no tile, since every caller uses the result at once.
TBCPanel *Tile(const QString &name)
{
    auto *t = fmMain->findChild<TBCPanel *>(name);
    if (!t)
        qFatal("no tile %s", qPrintable(name));
    return t;
}

// Unknown names fall back to the normal scheme, the one every unlisted tile must carry.
const TGradient &SchemeNamed(const QString &s)
{
    if (s == "blue")
        return SchemeBlue;
    if (s == "yellow")
        return SchemeYellow;
    if (s == "green")
        return SchemeGreen;
    return SchemeNormal;
}

// Every tile of the six unit panels carries the scheme the list names
// ("tile:scheme,..."), every other tile the normal one.
bool PanelsShow(const QString &lit, QString *wrong)
{
    // Tile name to scheme name; an item without a colon maps to an empty name, which reads as
    // normal.
    QHash<QString, QString> want;
    for (const QString &item : lit.split(',', Qt::SkipEmptyParts))
        want.insert(item.section(':', 0, 0), item.section(':', 1, 1));
    // Walks every tile of the six unit panels, not the apex loop, and returns on the first
    // mismatch with its name.
    for (int f = fJT2; f <= fDV; ++f)
        for (TBCPanel *t : PanelOf(f)->findChildren<TBCPanel *>())
            if (!HasScheme(t, SchemeNamed(want.value(t->objectName(), "normal")))) {
                *wrong = t->objectName();
                return false;
            }
    return true;
}

// Puts unit 2 on show in four families, unit 3 for the ComTek stack and unit 1 for the dual
// verticals, so reports from other units must light nothing.
void ShowUnits()
{
    fmMain->JT2Unit = 2;
    fmMain->JT3Unit = 2;
    fmMain->FourSquareUnit = 2;
    fmMain->CTFourSquareUnit = 2;
    fmMain->CTJT2Unit = 3;
    fmMain->DVUnit = 1;
}
} // namespace

class TestPanels : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { Stop(); }

    // Each frame is "[R", the unit's address in hex, "T", the request command, "H", the tile's Tag
    // in hex, "]\r": two-antenna unit 2 is 0xB2, so Top (Tag 1) gives [RB2T44H01] and Aux (Tag 49
    // = 0x31) gives H31. The reply command is one above the request: 0x44 to 0x45, 0x40 to 0x41,
    // 0x48 to 0x49.
    void taps_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("reply");
        QTest::addColumn<int>("stored"); // the request kept for the unit; -1: none kept
        QTest::newRow("two-antenna Top, unit 2")
            << "btnJT2Top" << int(fJT2) << 2 << QByteArray("[RB2T44H01]\r") << 0x45 << 1;
        QTest::newRow("two-antenna Aux at design")
            << "btnJT2Aux" << int(fJT2) << 1 << QByteArray("[RB1T44H31]\r") << 0x45 << 49;
        QTest::newRow("two-antenna Phase at design")
            << "btnJT2Phase" << int(fJT2) << 4 << QByteArray("[RB4T44H3D]\r") << 0x45 << 61;
        QTest::newRow("three-antenna Top+Bot")
            << "btnJT3TopBot" << int(fJT3) << 3 << QByteArray("[R7BT44H05]\r") << 0x45 << 5;
        QTest::newRow("three-antenna Aux")
            << "btnJT3Aux" << int(fJT3) << 1 << QByteArray("[R79T44H31]\r") << 0x45 << 49;
        QTest::newRow("four-square Omni")
            << "btn4sqOmni" << int(fFourSquare) << 4 << QByteArray("[R74T40H05]\r") << 0x41 << 5;
        QTest::newRow("ComTek four-square SE")
            << "btnCT4sqSE" << int(fCTFourSquare) << 1 << QByteArray("[RC9T40H04]\r") << 0x41 << 4;
        QTest::newRow("ComTek stack Both")
            << "btnCTJT2All" << int(fCTJT2) << 2 << QByteArray("[RE2T44H07]\r") << 0x45 << 7;
        QTest::newRow("dual verticals Broadside")
            << "btnDVBroad" << int(fDV) << 3 << QByteArray("[R83T48H03]\r") << 0x49 << 3;
        // Units the tables do not hold are still sent to.
        QTest::newRow("two-antenna unit 5")
            << "btnJT2Bot" << int(fJT2) << 5 << QByteArray("[RB5T44H04]\r") << 0x45 << -1;
        // Addresses are a family base plus the unit, sent as one byte: 0xB0 + 5 = 0xB5, 0x70 + 6 =
        // 0x76, 0xE0 + 0 = 0xE0, 0x80 + 128 = 0x100 sent as 00, and 0x78 - 1 = 0x77.
        QTest::newRow("four-square unit 6")
            << "btn4sqNW" << int(fFourSquare) << 6 << QByteArray("[R76T40H02]\r") << 0x41 << -1;
        QTest::newRow("ComTek stack unit 0")
            << "btnCTJT2Top" << int(fCTJT2) << 0 << QByteArray("[RE0T44H01]\r") << 0x45 << -1;
        QTest::newRow("dual verticals unit 128")
            << "btnDVEast" << int(fDV) << 128 << QByteArray("[R00T48H01]\r") << 0x49 << -1;
        QTest::newRow("three-antenna unit -1")
            << "btnJT3All" << int(fJT3) << -1 << QByteArray("[R77T44H07]\r") << 0x45 << -1;
    }
    void taps()
    {
        QFETCH(QString, tile);
        QFETCH(int, family);
        QFETCH(int, unit);
        QFETCH(QByteArray, frame);
        QFETCH(int, reply);
        QFETCH(int, stored);
        Start("");
        // The tap goes to whichever unit the family's panel shows, even one outside 1 to 4.
        UnitOf(family) = unit;
        TBCPanel *t = Tile(tile);
        // Saved to compare after the tap.
        const TBCPanel::TGradientPart g1 = t->Gradient1, g2 = t->Gradient2;

        // Answered from inside the wait, from a source no panel takes, so
        // the link writes once and nothing is lit by the reply.
        QCOMPARE(TapAnswering(t, 0x00, "01"), reply);
        QCOMPARE(Requests(), QByteArrayList{frame});
        // Only slots 1 to 4 exist: the tapped unit's slot keeps the Tag, and a unit outside that
        // range leaves every slot at 0.
        for (int u = 1; u <= 4; ++u)
            QCOMPARE(RequestOf(family)[u], u == unit ? stored : 0);
        // A tap lights nothing: only a report does.
        QCOMPARE(t->Gradient1.StartColor, g1.StartColor);
        QCOMPARE(t->Gradient2.EndColor, g2.EndColor);
        // A tap restarts the stacking refresh countdowns at 48 and 52; the first re-send then
        // comes on tick 49 or 53 (see stackingRefresh).
        if (family == fJT2)
            QCOMPARE(fmMain->JT2RefreshCountdown, 48);
        if (family == fJT3)
            QCOMPARE(fmMain->JT3RefreshCountdown, 52);
    }

    // Rows give the packet, then the one unit slot expected to change (fNone when none) with its
    // status, presence and time-out, then the tiles lit. Reports are taken only from a family base
    // plus 1 to 4: 0xB0, 0xB5, 0x70, 0x75, 0xCD and 0x85 are dropped, as is 0x82 under command
    // 0x45, since 0x80 is the dual verticals' base.
    void statusReports_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("source");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("family"); // fNone: ignored by every family
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<QString>("lit");
        // Shown: two-antenna 2, three-antenna 2, four-square 2, ComTek
        // four-square 2, ComTek stack 3, dual verticals 1.
        QTest::newRow("two-antenna 0x0D") << 0x45 << 0xB2 << QByteArray("\x0D") << int(fJT2) << 2 << 0x0D << true << 300
                                          << "btnJT2Top:blue,btnJT2Bot:blue,btnJT2Aux:yellow";
        // 0x12 lights Phase alone.
        QTest::newRow("two-antenna phase")
            << 0x45 << 0xB2 << QByteArray("\x12") << int(fJT2) << 2 << 0x12 << true << 300 << "btnJT2Phase:yellow";
        QTest::newRow("two-antenna unit not shown")
            << 0x45 << 0xB3 << QByteArray("\x01") << int(fJT2) << 3 << 1 << true << 300 << "";
        QTest::newRow("two-antenna unit 0")
            << 0x45 << 0xB0 << QByteArray("\x01") << int(fNone) << 0 << 0 << false << 0 << "";
        QTest::newRow("two-antenna unit 5")
            << 0x45 << 0xB5 << QByteArray("\x01") << int(fNone) << 0 << 0 << false << 0 << "";
        // An empty payload is no report at all.
        QTest::newRow("two-antenna no data")
            << 0x45 << 0xB2 << QByteArray() << int(fNone) << 0 << 0 << false << 0 << "";
        QTest::newRow("three-antenna mid and aux") << 0x45 << 0x7A << QByteArray("\x0A") << int(fJT3) << 2 << 0x0A
                                                   << true << 300 << "btnJT3Mid:blue,btnJT3Aux:yellow";
        // Only the first byte counts for the stacking families.
        QTest::newRow("three-antenna all three") << 0x45 << 0x7A << QByteArray("\x07\x08") << int(fJT3) << 2 << 0x07
                                                 << true << 300 << "btnJT3Top:blue,btnJT3Mid:blue,btnJT3Bot:blue";
        // The report is kept, but the ComTek stack has no presence flag to set.
        QTest::newRow("ComTek stack unit 3") << 0x45 << 0xE3 << QByteArray("\x05") << int(fCTJT2) << 3 << 5 << false
                                             << 300 << "btnCTJT2Top:blue,btnCTJT2Bot:blue";
        QTest::newRow("ComTek stack unit 5")
            << 0x45 << 0xE5 << QByteArray("\x05") << int(fNone) << 0 << 0 << false << 0 << "";
        QTest::newRow("other family on 69")
            << 0x45 << 0x82 << QByteArray("\x01") << int(fNone) << 0 << 0 << false << 0 << "";
        QTest::newRow("four-square Omni")
            << 0x41 << 0x72 << QByteArray("\x05") << int(fFourSquare) << 2 << 5 << true << 300 << "btn4sqOmni:blue";
        // A unit not on show still stores status and time-out but lights nothing.
        QTest::newRow("four-square unit 3 stored")
            << 0x41 << 0x73 << QByteArray("\x05") << int(fFourSquare) << 3 << 5 << true << 300 << "";
        // With four bytes each four-square unit takes its own: unit 2 reads the second byte (0x02,
        // NW), unit 3 the third (0x04).
        QTest::newRow("four-square unit 2 of four") << 0x41 << 0x72 << QByteArray("\x01\x02\x04\x03")
                                                    << int(fFourSquare) << 2 << 2 << true << 300 << "btn4sqNW:blue";
        QTest::newRow("four-square unit 3 of four")
            << 0x41 << 0x73 << QByteArray("\x01\x02\x04\x03") << int(fFourSquare) << 3 << 4 << true << 300 << "";
        // An own byte of 6 or 0, or a payload of two bytes, stores no status and starts no
        // time-out, yet the unit is still marked present.
        QTest::newRow("four-square own byte 6")
            << 0x41 << 0x72 << QByteArray("\x01\x06\x04\x03\x01") << int(fFourSquare) << 2 << 0 << true << 0 << "";
        QTest::newRow("four-square own byte 0")
            << 0x41 << 0x74 << QByteArray("\x01\x02\x04\x00", 4) << int(fFourSquare) << 4 << 0 << true << 0 << "";
        QTest::newRow("four-square two bytes")
            << 0x41 << 0x72 << QByteArray("\x01\x02") << int(fFourSquare) << 2 << 0 << true << 0 << "";
        QTest::newRow("four-square from 0x70")
            << 0x41 << 0x70 << QByteArray("\x01") << int(fNone) << 0 << 0 << false << 0 << "";
        QTest::newRow("four-square from 0x75")
            << 0x41 << 0x75 << QByteArray("\x01") << int(fNone) << 0 << 0 << false << 0 << "";
        QTest::newRow("ComTek four-square NE")
            << 0x41 << 0xCA << QByteArray("\x03") << int(fCTFourSquare) << 2 << 3 << false << 300 << "btnCT4sqNE:blue";
        // The ComTek four-square keeps a 5 from its own byte but has no tile for it, as its tiles
        // run 1 to 4.
        QTest::newRow("ComTek four-square 5 of four")
            << 0x41 << 0xCA << QByteArray("\x01\x05\x03\x04") << int(fCTFourSquare) << 2 << 5 << false << 300 << "";
        QTest::newRow("ComTek four-square 0xCD")
            << 0x41 << 0xCD << QByteArray("\x01") << int(fNone) << 0 << 0 << false << 0 << "";
        QTest::newRow("dual verticals Broadside")
            << 0x49 << 0x81 << QByteArray("\x03") << int(fDV) << 1 << 3 << false << 300 << "btnDVBroad:blue";
        QTest::newRow("dual verticals 0x85")
            << 0x49 << 0x85 << QByteArray("\x01") << int(fNone) << 0 << 0 << false << 0 << "";
        QTest::newRow("dual verticals other family")
            << 0x49 << 0x91 << QByteArray("\x01") << int(fNone) << 0 << 0 << false << 0 << "";
    }
    void statusReports()
    {
        QFETCH(int, cmd);
        QFETCH(int, source);
        QFETCH(QByteArray, data);
        QFETCH(int, family);
        QFETCH(int, unit);
        QFETCH(int, status);
        QFETCH(bool, present);
        QFETCH(int, timeout);
        QFETCH(QString, lit);
        Start("");
        ShowUnits();
        // The packet is built empty and the row's bytes put in after, so rows can hold zero bytes
        // and empty payloads.
        TNetPacket p = Packet(std::uint8_t(cmd), std::uint8_t(source), {});
        p.Data = data;
        fmMain->HandlePacket(p);

        // Every slot of every family is checked, so a report that touches the wrong family or unit
        // fails.
        for (int f = fJT2; f <= fDV; ++f)
            for (int u = 1; u <= 4; ++u) {
                const bool it = f == family && u == unit;
                QCOMPARE(int(StatusOf(f)[u]), it ? status : 0);
                QCOMPARE(TimeoutOf(f)[u], it ? timeout : 0);
                QCOMPARE(PresentOf(f, u), it && present);
            }
        QString wrong;
        QVERIFY2(PanelsShow(lit, &wrong), qPrintable(wrong));
    }

    // A two-antenna report sets the Tags of Aux and Phase: 0x08 in the status gives Aux 48, its
    // absence 49; 0x10 gives Phase 50, its absence 51. 0x0D has only 0x08, 0x10 only 0x10, 0x18
    // both, 0x01 neither.
    void twoAntennaTags_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("aux");
        QTest::addColumn<int>("phase");
        QTest::newRow("0x0D") << 0x0D << 48 << 51;
        QTest::newRow("0x10") << 0x10 << 49 << 50;
        QTest::newRow("0x18") << 0x18 << 48 << 50;
        QTest::newRow("0x01") << 0x01 << 49 << 51;
    }
    void twoAntennaTags()
    {
        QFETCH(int, status);
        QFETCH(int, aux);
        QFETCH(int, phase);
        Start("");
        // 61 is Phase's design Tag before any report.
        QCOMPARE(U()->btnJT2Phase->Tag(), 61);
        Deliver(0x45, 0xB1, {status});
        // The same status from three-antenna unit 1 sets that family's Aux Tag alike.
        Deliver(0x45, 0x79, {status});
        QCOMPARE(U()->btnJT2Aux->Tag(), aux);
        QCOMPARE(U()->btnJT2Phase->Tag(), phase);
        QCOMPARE(U()->btnJT3Aux->Tag(), aux);
    }

    void repeatedReportRedrawsNothing()
    {
        Start("");
        ShowUnits();
        Deliver(0x45, 0xB2, {0x0D});
        // Recoloured by hand: a redraw would put it back to blue.
        SetScheme(U()->btnJT2Top, SchemeRed);
        // Set low to show the repeat still reloads the time-out to 300.
        fmMain->JT2Timeout[2] = 10;
        Deliver(0x45, 0xB2, {0x0D});
        QVERIFY(HasScheme(U()->btnJT2Top, SchemeRed));
        QCOMPARE(fmMain->JT2Timeout[2], 300);
        // A changed report redraws.
        Deliver(0x45, 0xB2, {0x04});
        QVERIFY(HasScheme(U()->btnJT2Top, SchemeNormal));
        QVERIFY(HasScheme(U()->btnJT2Bot, SchemeBlue));
    }

    // Two different reports in a row from the shown unit: the first one's tile must turn normal
    // again.
    void changedReportUnlightsTheOldTile_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("source"); // a unit that ShowUnits puts on show
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("litFirst");
        QTest::addColumn<int>("second");
        QTest::addColumn<QString>("litSecond");
        QTest::newRow("two-antenna") << 0x45 << 0xB2 << 0x01 << "btnJT2Top:blue" << 0x04 << "btnJT2Bot:blue";
        QTest::newRow("three-antenna") << 0x45 << 0x7A << 0x01 << "btnJT3Top:blue" << 0x02 << "btnJT3Mid:blue";
        QTest::newRow("four-square") << 0x41 << 0x72 << 1 << "btn4sqSW:blue" << 3 << "btn4sqNE:blue";
        QTest::newRow("ComTek four-square") << 0x41 << 0xCA << 2 << "btnCT4sqNW:blue" << 4 << "btnCT4sqSE:blue";
        QTest::newRow("ComTek stack") << 0x45 << 0xE3 << 0x01 << "btnCTJT2Top:blue" << 0x04 << "btnCTJT2Bot:blue";
        QTest::newRow("dual verticals") << 0x49 << 0x81 << 1 << "btnDVEast:blue" << 2 << "btnDVWest:blue";
    }
    void changedReportUnlightsTheOldTile()
    {
        QFETCH(int, cmd);
        QFETCH(int, source);
        QFETCH(int, first);
        QFETCH(QString, litFirst);
        QFETCH(int, second);
        QFETCH(QString, litSecond);
        Start("");
        ShowUnits();
        QString wrong;
        Deliver(std::uint8_t(cmd), std::uint8_t(source), {first});
        QVERIFY2(PanelsShow(litFirst, &wrong), qPrintable(wrong));
        Deliver(std::uint8_t(cmd), std::uint8_t(source), {second});
        QVERIFY2(PanelsShow(litSecond, &wrong), qPrintable(wrong));
    }

    void panelShowsTheMacroUnit()
    {
        // Direct mode: antenna 2 of switch 1 names the two-antenna unit 2
        // and the four-square unit 5.
        Start("");
        Deliver(0x45, 0xB2, {0x01});
        QVERIFY(!fmMain->JT2Lit); // unit 1 is shown
        // MacroTable[1][2] is band row 1, antenna 2; its two controller entries decide which
        // panels the antenna tap shows and which unit each shows.
        TMacro &e = MacroTable[1][2];
        e.Controller1 = ckJT2;
        e.Address1 = 2;
        e.Controller2 = ckFourSquare;
        e.Address2 = 5;
        Tap(fmMain->AntBtn[2]);
        QVERIFY(!U()->JT2Panel->isHidden());
        QVERIFY(!U()->FourSquarePanel->isHidden());
        QCOMPARE(fmMain->JT2Unit, 2);
        // Switching to unit 2 shows its stored report at once.
        QVERIFY(fmMain->JT2Lit);
        QVERIFY(HasScheme(U()->btnJT2Top, SchemeBlue));

        // Unit 5: nothing stored to show, nothing kept of a tap or a report.
        QCOMPARE(fmMain->FourSquareUnit, 5);
        QVERIFY(fmMain->FourSquareLit);
        QString wrong;
        // Only the two-antenna Top tile is lit; the four-square panel, on unit 5, shows nothing.
        QVERIFY2(PanelsShow("btnJT2Top:blue", &wrong), qPrintable(wrong));
        // Drains the frames sent so far, so only the tap's frame is compared.
        Requests();
        // The reply is queued before the tap, from source 0x00, so the tap's wait ends without any
        // panel taking it.
        Port->Queue(ReplyLine(0x41, 0x00, "01"));
        Tap(U()->btn4sqSW);
        QCOMPARE(Requests(), QByteArrayList{"[R75T40H01]\r"});
        // 0x75 is unit 5, outside 1 to 4, so the report is dropped.
        Deliver(0x41, 0x75, {0x01});
        for (int u = 1; u <= 4; ++u) {
            QCOMPARE(fmMain->FourSquareRequest[u], 0);
            QCOMPARE(fmMain->FourSquareStatus[u], 0);
            QVERIFY(!FourSquarePresent[u]);
        }
        QVERIFY2(PanelsShow("btnJT2Top:blue", &wrong), qPrintable(wrong));
    }

    void comTekAndDualVerticalsWaitForTheApplication()
    {
        Start("");
        fmMain->CTJT2Unit = 1;
        fmMain->DVUnit = 1;
        fmMain->CTJT2Status[1] = 1;
        fmMain->DVStatus[1] = 1;
        // With AppReady cleared both Show calls draw nothing and leave the lit flags off.
        AppReady = false;
        fmMain->ShowCTJT2Status(1);
        fmMain->ShowDVStatus(1);
        AppReady = true;
        QVERIFY(HasScheme(U()->btnCTJT2Top, SchemeNormal));
        QVERIFY(HasScheme(U()->btnDVEast, SchemeNormal));
        QVERIFY(!fmMain->CTJT2Lit && !fmMain->DVLit);
        // Called again once ready, they light the stored status 1 on both panels.
        fmMain->ShowCTJT2Status(1);
        fmMain->ShowDVStatus(1);
        QVERIFY(HasScheme(U()->btnCTJT2Top, SchemeBlue));
        QVERIFY(HasScheme(U()->btnDVEast, SchemeBlue));
    }

    void dualVerticalsKeepTheirDesignLook()
    {
        Start("");
        // The ComTek stack tiles have the same layout and are reset at
        // creation; the dual verticals are not.
        const TLook reset = LookOf(U()->btnCTJT2Top);
        const QList<TBCPanel *> tiles = U()->DVPanel->findChildren<TBCPanel *>();
        // Three dual-vertical tiles, none of them in the reset look before a show.
        QCOMPARE(tiles.size(), 3);
        for (TBCPanel *t : tiles)
            QVERIFY2(!(LookOf(t) == reset), qPrintable(t->objectName()));
        QVERIFY(!fmMain->DVLit);

        // Their first show resets them, even with nothing to light.
        fmMain->DVUnit = 1;
        // DVStatus[1] is still 0, yet the call sets DVLit and resets every tile.
        fmMain->ShowDVStatus(1);
        QVERIFY(fmMain->DVLit);
        for (TBCPanel *t : tiles)
            QVERIFY2(LookOf(t) == reset, qPrintable(t->objectName()));
    }

    // Each row: a family, the source address of its unit 1, the status to report and the tile it
    // lights.
    void unitTimeouts_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("tile");
        QTest::newRow("two-antenna") << int(fJT2) << 0xB1 << 0x04 << "btnJT2Bot";
        QTest::newRow("three-antenna") << int(fJT3) << 0x79 << 0x02 << "btnJT3Mid";
        QTest::newRow("four-square") << int(fFourSquare) << 0x71 << 0x03 << "btn4sqNE";
        QTest::newRow("ComTek stack") << int(fCTJT2) << 0xE1 << 0x01 << "btnCTJT2Top";
        QTest::newRow("ComTek four-square") << int(fCTFourSquare) << 0xC9 << 0x02 << "btnCT4sqNW";
        QTest::newRow("dual verticals") << int(fDV) << 0x81 << 0x02 << "btnDVWest";
    }
    void unitTimeouts()
    {
        QFETCH(int, family);
        QFETCH(int, source);
        QFETCH(int, value);
        QFETCH(QString, tile);
        Start("");
        UnitOf(family) = 1;
        // Report command per family: 0x41 for both four-squares, 0x49 for the dual verticals, 0x45
        // for the stacking families.
        const std::uint8_t cmd = family == fFourSquare || family == fCTFourSquare ? 0x41 : family == fDV ? 0x49 : 0x45;
        fmMain->HandlePacket(Packet(cmd, std::uint8_t(source), {value}));
        // Unit 2 of the same family falls silent as well, unseen.
        fmMain->HandlePacket(Packet(cmd, std::uint8_t(source + 1), {value}));
        QVERIFY(HasScheme(Tile(tile), SchemeBlue));

        // 298 ticks after the report unit 1 still holds its status and lit tile.
        Ticks(298);
        QCOMPARE(int(StatusOf(family)[1]), value);
        QVERIFY(HasScheme(Tile(tile), SchemeBlue));
        QVERIFY(LitOf(family));
        const bool hasPresence = family == fJT2 || family == fJT3 || family == fFourSquare;
        QCOMPARE(PresentOf(family, 1), hasPresence);

        // The 299th tick times out both units: status and presence cleared, the counter left at 1,
        // and the shown tile back to normal.
        Ticks(1);
        for (int u : {1, 2}) {
            QCOMPARE(int(StatusOf(family)[u]), 0);
            QVERIFY(!PresentOf(family, u));
            QCOMPARE(TimeoutOf(family)[u], 1);
        }
        QVERIFY(HasScheme(Tile(tile), SchemeNormal));
        QVERIFY(!LitOf(family));
        // Two more ticks leave the counter at 0.
        Ticks(2);
        QCOMPARE(TimeoutOf(family)[1], 0);
    }

    void timeOutOfAnUnlitPanelLeavesItsTiles_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("source");     // unit 1, the one shown
        QTest::addColumn<QString>("marked"); // a tile recoloured by hand; empty: none
        QTest::newRow("two-antenna") << int(fJT2) << 0xB1 << "btnJT2Top";
        QTest::newRow("three-antenna") << int(fJT3) << 0x79 << "btnJT3Mid";
        QTest::newRow("four-square") << int(fFourSquare) << 0x71 << "btn4sqNE";
        QTest::newRow("ComTek stack") << int(fCTJT2) << 0xE1 << "btnCTJT2Bot";
        QTest::newRow("ComTek four-square") << int(fCTFourSquare) << 0xC9 << "btnCT4sqSW";
        QTest::newRow("dual verticals") << int(fDV) << 0x81 << "btnDVWest";
        QTest::newRow("dual verticals at design") << int(fDV) << 0x81 << "";
    }
    void timeOutOfAnUnlitPanelLeavesItsTiles()
    {
        // A report of 0 equals the stored status: it reloads the time-out
        // but shows nothing, so the panel is not lit when the unit falls
        // silent, and the time-out leaves tiles the panel did not light.
        QFETCH(int, family);
        QFETCH(int, source);
        QFETCH(QString, marked);
        Start("");
        UnitOf(family) = 1;
        // Recolour a tile first, so a time-out that reset the panel would show as a change.
        if (!marked.isEmpty())
            SetScheme(Tile(marked), SchemeOrange);
        const QList<TBCPanel *> tiles = PanelOf(family)->findChildren<TBCPanel *>();
        QList<TLook> before;
        for (TBCPanel *t : tiles)
            before.append(LookOf(t));

        const std::uint8_t cmd = family == fFourSquare || family == fCTFourSquare ? 0x41 : family == fDV ? 0x49 : 0x45;
        fmMain->HandlePacket(Packet(cmd, std::uint8_t(source), {0}));
        QCOMPARE(TimeoutOf(family)[1], 300);
        QVERIFY(!LitOf(family));
        // After 299 ticks the unit has timed out, counter at 1 and not present, yet each tile
        // keeps its look.
        Ticks(299);
        QCOMPARE(TimeoutOf(family)[1], 1);
        QVERIFY(!PresentOf(family, 1));
        for (int i = 0; i < tiles.size(); ++i)
            QVERIFY2(LookOf(tiles[i]) == before[i], qPrintable(tiles[i]->objectName()));
    }

    void silentUnitNotShownLeavesThePanel()
    {
        Start("");
        Deliver(0x45, 0xB1, {0x01}); // shown
        Deliver(0x45, 0xB2, {0x04}); // not shown, silent from here
        // Unit 1 reports again at tick 150, so when tick 299 comes only unit 2, silent since tick
        // 0, times out.
        Ticks(150);
        Deliver(0x45, 0xB1, {0x01});
        Ticks(149);
        QCOMPARE(fmMain->JT2Status[2], 0);
        QVERIFY(!JT2Present[2]);
        QVERIFY(JT2Present[1]);
        QVERIFY(HasScheme(U()->btnJT2Top, SchemeBlue));
    }

    void auxTagOutlivesTheTimeout()
    {
        Start("");
        // 0x08 sets the Aux Tag to 48.
        Deliver(0x45, 0xB1, {0x08});
        QCOMPARE(U()->btnJT2Aux->Tag(), 48);
        // After the time-out the tile is normal again but keeps Tag 48.
        Ticks(299);
        QVERIFY(HasScheme(U()->btnJT2Aux, SchemeNormal));
        QCOMPARE(U()->btnJT2Aux->Tag(), 48);
        Requests();
        Port->Queue(ReplyLine(0x45, 0x00, "00"));
        Tap(U()->btnJT2Aux);
        // The tap sends Tag 48 as H30.
        QCOMPARE(Requests(), QByteArrayList{"[RB1T44H30]\r"});
    }

    void stackingRefresh()
    {
        Start("");
        fmMain->JT3Unit = 2;
        // Both units report, then each gets a tap; the reply the tap awaits
        // comes from the unit itself.
        Deliver(0x45, 0xB1, {0x01});
        Deliver(0x45, 0x7A, {0x01});
        Port->Queue(ReplyLine(0x45, 0xB1, "04"));
        Tap(U()->btnJT2Bot);
        Port->Queue(ReplyLine(0x45, 0x7A, "03"));
        Tap(U()->btnJT3TopMid);
        QCOMPARE(Requests(), (QByteArrayList{"[RB1T44H04]\r", "[R7AT44H03]\r"}));

        // Re-sent every 49 and every 53 ticks while the unit is present: it
        // falls silent 299 ticks after its last report.
        const auto ticks = Ticks(400);
        // Two-antenna: 49 x 1 to 6 = 49 to 294, the next (343) falls after the unit is silent;
        // three-antenna: 53 x 1 to 5 = 53 to 265, the next (318) too late; 6 + 5 = 11 frames in
        // 400 ticks.
        QCOMPARE(TicksOf(ticks, "[RB1T44H04]\r"), (QList<int>{49, 98, 147, 196, 245, 294}));
        QCOMPARE(TicksOf(ticks, "[R7AT44H03]\r"), (QList<int>{53, 106, 159, 212, 265}));
        int total = 0;
        for (const QByteArrayList &t : ticks)
            total += int(t.size());
        QCOMPARE(total, 11);
    }

    void noRefreshBeforeAReport()
    {
        Start("");
        // Replies come from 0x00, so neither unit has reported and neither is present.
        Port->Queue(ReplyLine(0x45, 0x00, "00"));
        Tap(U()->btnJT2Top);
        Port->Queue(ReplyLine(0x45, 0x00, "00"));
        Tap(U()->btnJT3Top);
        QCOMPARE(Requests().size(), 2);
        // No frame in 120 ticks, more than either period.
        for (const QByteArrayList &t : Ticks(120))
            QVERIFY(t.isEmpty());
        // The first report makes the next due refresh go out.
        Deliver(0x45, 0xB1, {0x01});
        // Forced to 0 so the refresh is due on the very next tick.
        fmMain->JT2RefreshCountdown = 0;
        QCOMPARE(Ticks(1).first(), QByteArrayList{"[RB1T44H01]\r"});
    }

    void refreshDuringTheWaitSendsTheNewRequest_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<int>("source"); // unit 1
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("two-antenna") << "btnJT2Bot" << 0xB1 << QByteArray("[RB1T44H04]\r");
        QTest::newRow("three-antenna") << "btnJT3Bot" << 0x79 << QByteArray("[R79T44H04]\r");
    }
    void refreshDuringTheWaitSendsTheNewRequest()
    {
        // A tick runs while the tap waits for its reply. The refresh is due
        // (the countdowns start at 0), so it sends the request the tap has
        // already stored.
        QFETCH(QString, tile);
        QFETCH(int, source);
        QFETCH(QByteArray, frame);
        Start("");
        Deliver(0x45, std::uint8_t(source), {0x01});
        QCOMPARE(fmMain->JT2RefreshCountdown, 0);
        QCOMPARE(fmMain->JT3RefreshCountdown, 0);
        Requests();
        // The extra action runs Timer1Timer inside the wait: the tap's frame goes out, then the
        // due refresh sends the same stored request again.
        QCOMPARE(TapAnswering(Tile(tile), std::uint8_t(source), "04", [] { fmMain->Timer1Timer(); }), 0x45);
        QCOMPARE(Requests(), (QByteArrayList{frame, frame}));
    }

    void refreshOnTheTickOfATimeOut_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<int>("source"); // unit 1
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("period");
        QTest::newRow("two-antenna") << "btnJT2Bot" << 0xB1 << QByteArray("[RB1T44H04]\r") << 49;
        QTest::newRow("three-antenna") << "btnJT3Bot" << 0x79 << QByteArray("[R79T44H04]\r") << 53;
    }
    void refreshOnTheTickOfATimeOut()
    {
        // A family's time-outs run before its refresh: a unit that falls
        // silent on a refresh tick is no longer present for that refresh.
        QFETCH(QString, tile);
        QFETCH(int, source);
        QFETCH(QByteArray, frame);
        QFETCH(int, period);
        Start("");
        Deliver(0x45, std::uint8_t(source), {0x01});
        QCOMPARE(TapAnswering(Tile(tile), 0x00, "00"), 0x45);
        Requests();

        // The last report comes 299 ticks before a refresh tick, so the
        // unit falls silent on that tick.
        const int silentAt = period * (299 / period + 1);
        // Two-antenna: 299 / 49 = 6, so silentAt = 49 x 7 = 343 and the refreshes expected are 49
        // to 294; three-antenna: 299 / 53 = 5, silentAt = 318, refreshes 53 to 265.
        QList<int> refreshes;
        for (int t = period; t < silentAt; t += period)
            refreshes.append(t);
        // Runs 44 (or 19) ticks first, so the report lands exactly 299 ticks before silentAt.
        Ticks(silentAt - 299);
        Deliver(0x45, std::uint8_t(source), {0x01});
        // Runs one period and one tick past silentAt; frame ticks are shifted to count from the
        // start, so the refresh due on silentAt must be absent from the list.
        const auto ticks = Ticks(299 + period + 1);
        QList<int> sent;
        for (int t : TicksOf(ticks, frame))
            sent.append(t + silentAt - 299);
        QCOMPARE(sent, refreshes);
    }

    void sharedApexLoop()
    {
        Start("");
        // Before any report from the loop's family, taps go to address 0.
        Tap(U()->btnSalNorth);
        QCOMPARE(Requests(), QByteArrayList{"[R00T4AH10]\r"});

        // A report carries two bytes, mode then direction, and its source becomes the loop's
        // address.
        Deliver(0x4B, 0x9B, {0x02, 0x03});
        QCOMPARE(fmMain->SalAddress, 0x9B);
        QVERIFY(SalPresent);
        QCOMPARE(fmMain->SalTimeout, 300);
        QCOMPARE(fmMain->SalMode, 2);
        QCOMPARE(fmMain->SalDirection, 3);
        QVERIFY(HasScheme(U()->btnSalBi, SchemeBlue));
        QVERIFY(HasScheme(U()->btnSalUni, SchemeNormal));
        // Directions 0 to 7 index SalDirBtn; direction 3 is the South tile.
        for (int d = 0; d <= 7; ++d)
            QVERIFY(HasScheme(fmMain->SalDirBtn[d], d == 3 ? SchemeGreen : SchemeNormal));
        QCOMPARE(fmMain->SalDirBtn[3], U()->btnSalSouth);
        Tap(U()->btnSalNorth);
        // The tap now goes to 0x9B with North's Tag 16 = 0x10.
        QCOMPARE(Requests(), QByteArrayList{"[R9BT4AH10]\r"});

        // Any source is a report; only the loop's family moves the address.
        Ticks(301);
        QVERIFY(!SalPresent);
        Deliver(0x4B, 0x10, {0x01, 0x07});
        QVERIFY(SalPresent);
        QCOMPARE(fmMain->SalTimeout, 300);
        QCOMPARE(fmMain->SalAddress, 0x9B);
        QVERIFY(HasScheme(U()->btnSalUni, SchemeBlue));
        QVERIFY(HasScheme(U()->btnSalBi, SchemeNormal));
        // Mode 1 lights Uni and direction 7 lights North.
        QVERIFY(HasScheme(U()->btnSalNorth, SchemeGreen));
        QVERIFY(HasScheme(U()->btnSalSouth, SchemeNormal));

        // Mode 3 and direction 8 leave the tiles as they are.
        Deliver(0x4B, 0xBF, {0x03, 0x08});
        QCOMPARE(fmMain->SalAddress, 0xBF);
        QCOMPARE(fmMain->SalMode, 3);
        QCOMPARE(fmMain->SalDirection, 8);
        QVERIFY(HasScheme(U()->btnSalUni, SchemeBlue));
        QVERIFY(HasScheme(U()->btnSalNorth, SchemeGreen));

        // One byte is no report at all.
        fmMain->SalTimeout = 20;
        Deliver(0x4B, 0x9B, {0x02});
        QCOMPARE(fmMain->SalAddress, 0xBF);
        QCOMPARE(fmMain->SalMode, 3);
        QCOMPARE(fmMain->SalTimeout, 20);

        // Flip has Tag 5 and goes to the last accepted address, 0xBF.
        Tap(U()->btnSalFlip);
        QCOMPARE(Requests(), QByteArrayList{"[RBFT4AH05]\r"});
    }

    void sharedApexLoopPresence()
    {
        Start("");
        Deliver(0x4B, 0x9B, {0x01, 0x00});
        // 300 ticks after the report the loop still counts as present; the 301st clears it, two
        // ticks later than a controller unit, which clears on the 299th.
        Ticks(300);
        QVERIFY(SalPresent);
        Ticks(1);
        QVERIFY(!SalPresent);
        // The tiles and the address stay for later taps.
        QVERIFY(HasScheme(U()->btnSalUni, SchemeBlue));
        QVERIFY(HasScheme(U()->btnSalNorthEast, SchemeGreen));
        Tap(U()->btnSalEast);
        // East is Tag 18 = 0x12, sent to the kept address 0x9B.
        QCOMPARE(Requests(), QByteArrayList{"[R9BT4AH12]\r"});
    }
};

QTEST_MAIN(TestPanels)
#include "tst_panels.moc"
