/*
 * Exercises the INI settings layer against a file in a temporary directory. Each listed key reads
 * its default while absent, then reads the written value through a freshly opened file. The macro
 * loader fills defaults according to MacroMode, SaveMacros and LoadMacros round-trip the whole
 * table, and GetMacroNames reports names per page. init resets shared state and deletes the file,
 * so every test begins with no settings file.
 */
#include "platform/TIniFile.h"
#include "setup/Macros.h"
#include "shared/Global.h"
#include <QTemporaryDir>
#include <QtTest>

// The keys of the settings file, with their types and defaults, read and
// written through the settings layer.
class TestSettings : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    // Kind selects which TIniFile read/write pair a row uses, and it is stored as an int in the
    // data table.
    enum Kind { kString, kInteger, kBool };

private slots:
    void init()
    {
        ResetSharedState();
        // The directory lives as long as the test object, so all tests share the same path, and
        // removing the file gives each test an empty start.
        IniFileName = dir.filePath("tolvenar.ini");
        QFile::remove(IniFileName);
    }

    void everyKey_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("def");
        QTest::addColumn<QString>("value");
        // Each row is named "section/key", which keeps row names unique across the loops below.
        auto row = [](const QString &s, const QString &k, Kind kind, const QString &d, const QString &v) {
            QTest::addRow("%s/%s", qPrintable(s), qPrintable(k)) << s << k << int(kind) << d << v;
        };
        row("Main", "Top", kInteger, "50", "120");
        row("Main", "Left", kInteger, "50", "-30");
        row("Main", "AppWidth", kInteger, "600", "1280");
        row("Main", "Touchscreen", kBool, "0", "1");
        row("Main", "MacroMode", kBool, "0", "1");
        row("Main", "AutoBandChange", kBool, "1", "0");
        row("Main", "ShowBandChange", kBool, "1", "0");
        for (int r = 1; r <= 4; ++r) {
            row("Main", QString("Radio%1").arg(r), kBool, "1", "0");
            // The double blank and the '#' check that string values come back unchanged.
            row("Names", QString("Radio%1").arg(r), kString, QString("Radio %1").arg(r), "Elecraft  #2");
            row("Device", QString("Type_%1").arg(r), kInteger, "0", "5");
            row("Device", QString("UnitId_%1").arg(r), kInteger, "1", "3");
            row("Device", QString("Switch_%1").arg(r), kInteger, "1", "4");
            // a takes only the values 1 and 8, the first and last relay keys of each radio, and
            // 65535 is the largest value written to them.
            for (int a = 1; a <= 8; a += 7)
                row(QString("Radio%1").arg(r), QString("AntRelays%1").arg(a), kInteger, "0", "65535");
        }
        row("Main", "MonitorSwitch", kInteger, "1", "5");
        row("Main", "CurrentRelay", kInteger, "1", "4");
        row("Main", "CurrentSwitch", kInteger, "1", "3");
        // The band keys use BandNames[1] to BandNames[12], for example "DefaultAntennas-160".
        for (int b = 1; b <= 12; ++b)
            row("Main", "DefaultAntennas-" + BandNames[b], kInteger, "0", "8");
        for (int s = 1; s <= 5; ++s)
            row(QString("Switch-%1").arg(s), "Antenna-8", kString, "Antenna 8", "/hidden");
        row("Comm", "UsbPort", kString, "", "/dev/ttyUSB0");
        row("Comm", "Legacy", kBool, "0", "1");
        // The value "Amp = on" contains '=' and spaces and still has to read back whole.
        row("Relay Driver-1", "Relay-16", kString, "Relay 16", "Amp = on");
    }

    // Missing, the default; written, the same value back.
    void everyKey()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(int, kind);
        QFETCH(QString, def);
        QFETCH(QString, value);
        // read renders every kind as text, with integers through QString::number and bools as "1"
        // or "0", so a single compare serves all three kinds.
        auto read = [&](TIniFile &ini) -> QString {
            switch (kind) {
            case kString:
                return ini.ReadString(section, key, def);
            case kInteger:
                return QString::number(ini.ReadInteger(section, key, def.toInt()));
            default:
                return ini.ReadBool(section, key, def == "1") ? "1" : "0";
            }
        };
        {
            // The inner scope ends this TIniFile before the final read, which goes through a
            // second object opened on the same file.
            TIniFile ini(IniFileName);
            QCOMPARE(read(ini), def);
            switch (kind) {
            case kString:
                ini.WriteString(section, key, value);
                break;
            case kInteger:
                ini.WriteInteger(section, key, value.toInt());
                break;
            default:
                ini.WriteBool(section, key, value == "1");
            }
        }
        TIniFile ini(IniFileName);
        QCOMPARE(read(ini), value);
    }

    // Page 0 and the band pages default to "Antenna n" in direct mode and to "Macro n" in macro
    // mode, while page 14 always defaults to "Preset n".
    void macroDefaults_data()
    {
        QTest::addColumn<bool>("macroMode");
        QTest::addColumn<QString>("direct");
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("presets");
        QTest::newRow("direct mode") << false << "Antenna 1"
                                     << "Antenna 3"
                                     << "Preset 8";
        QTest::newRow("macro mode") << true << "Macro 1"
                                    << "Macro 3"
                                    << "Preset 8";
    }

    void macroDefaults()
    {
        QFETCH(bool, macroMode);
        QFETCH(QString, direct);
        QFETCH(QString, band);
        QFETCH(QString, presets);
        {
            TIniFile ini(IniFileName);
            // An empty stored name also reads as the default.
            ini.WriteString("Macros-160", "Name3", "");
        }
        // MacroMode is set before LoadMacros, because the defaults loaded depend on it.
        MacroMode = macroMode;
        TfmMacros::LoadMacros();
        QCOMPARE(MacroTable[0][1].Name, direct);
        QCOMPARE(MacroTable[1][3].Name, band);
        QCOMPARE(MacroTable[14][8].Name, presets);
        // Untouched slots default to controllers 0 and addresses 1.
        QCOMPARE(MacroTable[7][5].Controller1, 0);
        QCOMPARE(MacroTable[7][5].Controller2, 0);
        QCOMPARE(MacroTable[7][5].Address1, 1);
        QCOMPARE(MacroTable[7][5].Address2, 1);
    }

    // Every slot on pages 0 to 14 gets distinct values, and the modulo 11 keeps the controllers
    // between 0 and 10.
    void macrosRoundTrip()
    {
        TfmMacros::LoadMacros();
        for (int page = 0; page <= 14; ++page)
            for (int j = 1; j <= 8; ++j) {
                TMacro &m = MacroTable[page][j];
                m.Name = QString("P%1 M%2").arg(page).arg(j);
                m.Controller1 = (page + j) % 11;
                m.Controller2 = (page * j) % 11;
                m.Address1 = j;
                m.Address2 = 9 - j;
            }
        CurrentSwitch = 2;
        AntennaNames[2][4] = "Yagi";
        // The table is copied before saving, and clearing it with {} before loading proves that
        // the values come back from the file.
        const auto saved = MacroTable;
        TfmMacros::SaveMacros();
        MacroTable = {};
        TfmMacros::LoadMacros();
        for (int page = 0; page <= 14; ++page)
            for (int j = 1; j <= 8; ++j) {
                QCOMPARE(MacroTable[page][j].Name, saved[page][j].Name);
                QCOMPARE(MacroTable[page][j].Controller1, saved[page][j].Controller1);
                QCOMPARE(MacroTable[page][j].Controller2, saved[page][j].Controller2);
                QCOMPARE(MacroTable[page][j].Address1, saved[page][j].Address1);
                QCOMPARE(MacroTable[page][j].Address2, saved[page][j].Address2);
            }
        // SaveMacros also stores the antenna names of CurrentSwitch under "Switch-2", and page 13
        // is saved under its band name, "Macros-Rx Ants".
        TIniFile ini(IniFileName);
        QCOMPARE(ini.ReadString("Switch-2", "Antenna-4", ""), QString("Yagi"));
        QCOMPARE(ini.ReadString("Macros-Rx Ants", "Name1", ""), QString("P13 M1"));
    }

    void macroNames()
    {
        TfmMacros::LoadMacros();
        MacroTable[0][2].Name = "Dipole";
        MacroTable[12][8].Name = "Six";
        QCOMPARE(TfmMacros::GetMacroNames(0)[2], QString("Dipole"));
        QCOMPARE(TfmMacros::GetMacroNames(12)[8], QString("Six"));
        // Pages 13 and 14, and the out-of-range pages -1 and 15, give an empty name for every
        // slot, even though LoadMacros fills page 14 with preset names.
        for (int page : {13, 14, -1, 15})
            for (int j = 1; j <= 8; ++j)
                QVERIFY(TfmMacros::GetMacroNames(page)[j].isEmpty());
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
