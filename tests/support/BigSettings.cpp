/*
 * Builds settings text in INI form for tests. StationSections writes the station's own sections
 * with fixed values and the given port. WithBulk pads a station block, usually StationSections'
 * output, with repeated logbook sections up to a requested size, placing the station block before
 * or after them. Garbage fills a buffer of the requested size with seeded pseudo-random bytes that
 * lean towards the characters an INI reader treats as syntax.
 */
#include "support/BigSettings.h"
#include <QRandomGenerator>

namespace BigSettings {

QByteArray StationSections(const QByteArray &port)
{
    QByteArray s;
    s += "[Main]\nTop=" + QByteArray::number(StationTop) + "\nLeft=120\nAppWidth=" +
         QByteArray::number(StationAppWidth) + "\nTouchscreen=0\nMacroMode=0\nAutoBandChange=1\nShowBandChange=0\n"
         "Radio1=1\nRadio2=1\nRadio3=1\nRadio4=0\nMonitorSwitch=2\nCurrentRelay=3\nCurrentSwitch=1\n";
    // One DefaultAntennas key per band, each set to 2.
    for (const char *band : {"160", "80", "75", "60", "40", "30", "20", "17", "15", "12", "10", "6"})
        s += QByteArray("DefaultAntennas-") + band + "=2\n";
    s += "[Names]\nRadio1=Main rig\nRadio2=Second rig\nRadio3=" + QByteArray(StationRadio3) + "\nRadio4=Spare\n";
    s += "[Device]\n";
    for (int n = 1; n <= 4; ++n)
        s += "Type_" + QByteArray::number(n) + "=2\nUnitId_" + QByteArray::number(n) + "=" + QByteArray::number(n) +
             "\nSwitch_" + QByteArray::number(n) + "=" + QByteArray::number(n) + "\n";
    for (int sw = 1; sw <= 5; ++sw) {
        s += "[Switch-" + QByteArray::number(sw) + "]\n";
        for (int a = 1; a <= 8; ++a)
            s += "Antenna-" + QByteArray::number(a) + "=" +
                 (sw == 1 && a == 2 ? QByteArray(StationAntenna) : "Ant " + QByteArray::number(sw * 10 + a)) + "\n";
    }
    for (const char *page : {"Direct", "160", "80", "75", "60", "40", "30", "20", "17", "15", "12", "10", "6", "Macros",
                             "Presets"}) {
        s += QByteArray("[Macros-") + page + "]\n";
        for (int j = 1; j <= 8; ++j) {
            const QByteArray n = QByteArray::number(j);
            s += "Name" + n + "=Macro " + page + " " + n + "\nController1-" + n + "=1\nController2-" + n +
                 "=0\nAddress1-" + n + "=2\nAddress2-" + n + "=1\n";
        }
    }
    for (int r = 1; r <= 4; ++r) {
        s += "[Radio" + QByteArray::number(r) + "]\n";
        for (int a = 1; a <= 8; ++a)
            s += "AntRelays" + QByteArray::number(a) + "=" + QByteArray::number(1 << (a + r)) + "\n";
    }
    s += "[Relay Driver-1]\n";
    for (int n = 1; n <= 16; ++n)
        s += "Relay-" + QByteArray::number(n) + "=Relay line " + QByteArray::number(n) + "\n";
    // An empty port leaves the line as "UsbPort=" with no value.
    s += "[Comm]\nUsbPort=" + port + "\nLegacy=0\n";
    return s;
}

QByteArray WithBulk(qsizetype size, bool bulkFirst, const QByteArray &station)
{
    // One logbook's entries, the same under every section header: building
    // 50 MB line by line would take longer than reading them.
    QByteArray entries;
    // A hundred entries, each with a padded number and values derived from q; for q = 30 the line
    // holds day 03 (1 + 30 % 28), minute 30, "-6" and "DL0ABC".
    for (int q = 1; q <= 100; ++q)
        entries += "QSO-" + QByteArray::number(q).rightJustified(3, '0') + "=2026-12-" +
                   QByteArray::number(1 + q % 28).rightJustified(2, '0') + " 18:" +
                   QByteArray::number(q % 60).rightJustified(2, '0') + " 14.074 FT8 -" + QByteArray::number(q % 24) +
                   " DL" + QByteArray::number(q % 10) + "ABC\n";
    QByteArray bulk;
    // The loop below can pass `size` by at most one header and one entries block, so this reserve
    // covers the whole result.
    bulk.reserve(size + entries.size() + 64);
    // Whole sections are added until `size` is reached, so the result is at least `size` bytes,
    // and a size of 0 adds none; the six-digit padding keeps the headers distinct up to 999999
    // sections.
    for (int section = 1; bulk.size() < size; ++section) {
        bulk += "[Logbook-" + QByteArray::number(section).rightJustified(6, '0') + "]\n";
        bulk += entries;
    }
    return bulkFirst ? bulk + station : station + bulk;
}

QByteArray Garbage(qsizetype size, unsigned seed)
{
    QRandomGenerator rng(seed);
    static const char special[] = {'[', ']', '=', ';', '#', '\n', '\r', '\0', ' ', '\t'};
    QByteArray g(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        const quint32 r = rng.generate();
        // Bits 8 and 9 both clear, about one byte in four, pick a special character using the bits
        // from 12 up; otherwise the low byte is used, so any value 0 to 255 can occur. The same
        // seed always gives the same bytes.
        g[i] = (r & 0x300) == 0 ? special[(r >> 12) % sizeof special] : char(r & 0xff);
    }
    return g;
}

} // namespace BigSettings
