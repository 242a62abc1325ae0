// Status lines that repeat what the main window already shows repaint
// nothing; one that changes something repaints. Counted on the shown window.
#include "console/tst_poll_fixture.h"
#include "link/Codec.h"
#include "support/PaintCounter.h"
#include "ui_TfmMain.h"
#include <QtTest>

using namespace PollFixture;

// Registers TNetPacket with Qt's meta-type system, which QTest::addColumn and QFETCH need in order
// to carry packets as row data.
Q_DECLARE_METATYPE(TNetPacket)

class TestRepaint : public QObject
{
    Q_OBJECT

    // The report, delivered until the window shows it, then again: no
    // paint. Then the changed report: some paint.
    static void Check(const TNetPacket &report, const TNetPacket &changed, bool showRelays)
    {
        // The relay LED row takes the place of the switch's on a tap.
        if (showRelays)
            fmMain->btnRelayAddrClick(U()->btnRelayAddr);
        fmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmMain));
        // The first delivery may itself change the display. Its paints are flushed before the
        // counter exists, so only the repeats are measured.
        fmMain->HandlePacket(report);
        PaintCounter::Flush();

        // Counting starts only here, after the window is exposed and the first report's paints are
        // flushed.
        PaintCounter paints(fmMain);
        // Three identical deliveries: if any of them redrew, the count would be nonzero at the
        // flush below.
        for (int i = 0; i < 3; ++i)
            fmMain->HandlePacket(report);
        PaintCounter::Flush();
        QCOMPARE(paints.Count, 0);

        // The changed report differs from the first in one value, so it must reach the screen. A
        // zero count here would mean the check above passed only because nothing ever painted.
        fmMain->HandlePacket(changed);
        PaintCounter::Flush();
        QVERIFY(paints.Count > 0);
    }

private slots:
    // Each row starts its own station with its own settings, so the one left by the previous row
    // is stopped first.
    void cleanup() { Stop(); }

    // Each row pairs a report with a copy of it that differs in one value, plus the settings it
    // needs.
    void unchangedReportPaintsNothing_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<TNetPacket>("report");
        QTest::addColumn<TNetPacket>("changed");
        QTest::addColumn<bool>("showRelays");
        // Radio 1 is current, on switch 1.
        QTest::newRow("switch, selection, monitored")
            << "[Main]\nMonitorSwitch=1\n"
            << Packet(0x18, 0x21, {0x05, 0, 0, 0}) << Packet(0x18, 0x21, {0x06, 0, 0, 0}) << false;
        // Switch 1 is not monitored here, yet 0x04 in place of 0x05 still changes the antenna
        // tiles, which follow the selection even while the LEDs stay grey (see
        // switchStatusDisplay).
        QTest::newRow("switch, selection, not monitored")
            << "[Main]\nMonitorSwitch=2\n"
            << Packet(0x18, 0x21, {0x05, 0, 0, 0}) << Packet(0x18, 0x21, {0x04, 0, 0, 0}) << false;
        // Only the third byte differs, 0x82 against 0x80, so the change is one conflict bit fewer.
        QTest::newRow("switch, conflict, monitored")
            << "[Main]\nMonitorSwitch=1\n"
            << Packet(0x18, 0x21, {0x05, 0x02, 0x82, 0x05}) << Packet(0x18, 0x21, {0x05, 0x02, 0x80, 0x05}) << false;
        QTest::newRow("switch, Macro mode")
            << "[Main]\nMacroMode=1\nMonitorSwitch=1\n"
            << Packet(0x18, 0x21, {0x05, 0, 0, 0}) << Packet(0x18, 0x21, {0x05, 0, 1, 0}) << false;
        QTest::newRow("switch, four radios") << "[Main]\nMonitorSwitch=1\n"
                                             << Packet(0x18, 0x21, {0x05, 0x01, 0, 0, 0x20, 0x40, 0, 0})
                                             << Packet(0x18, 0x21, {0x01, 0x01, 0, 0, 0x20, 0x40, 0, 0}) << false;
        QTest::newRow("band") << "" << Packet(0x13, 0x19, {1, 7}) << Packet(0x13, 0x19, {1, 8}) << false;
        // The relay state is two bytes, high first, so 0x0180 becomes 0x0181. showRelays makes
        // Check tap the relay button so the relay LEDs are on screen to change.
        QTest::newRow("relay") << "" << Packet(0xC1, 0x31, {0x01, 0x80}) << Packet(0xC1, 0x31, {0x01, 0x81}) << true;
        QTest::newRow("link state") << "" << Codec::LinkStatePacket(lsConnected)
                                    << Codec::LinkStatePacket(lsDisconnected) << false;
    }

    void unchangedReportPaintsNothing()
    {
        QFETCH(QString, ini);
        QFETCH(TNetPacket, report);
        QFETCH(TNetPacket, changed);
        QFETCH(bool, showRelays);
        // Start must come before Check, which uses the fmMain that these settings built.
        Start(ini);
        Check(report, changed, showRelays);
    }
};

QTEST_MAIN(TestRepaint)
#include "tst_repaint.moc"
