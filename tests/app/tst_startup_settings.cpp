// Start-up and the settings reload as the program runs them, counted in
// parses of the settings file: one at start however many windows read it,
// one after the file changed, none while it stays as it was.
#include "console/StationHelpers.h"
#include "platform/TIniFile.h"
#include "support/BigSettings.h"
#include "ui_TfmMain.h"
#include <QFile>
#include <QtTest>

using namespace StationHelpers;

namespace {
void PutIni(const QByteArray &bytes)
{
    TestSupport::RemoveIni();
    QFile f(TestSupport::IniPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// What the station sections set, as the main window shows it.
void ShowsStation()
{
    QCOMPARE(AppWidth, BigSettings::StationAppWidth);
    QCOMPARE(ScalePercent, 100);
    QCOMPARE(fmMain->pos().y(), BigSettings::StationTop);
    QCOMPARE(U()->btnRadio3->Caption(), QString(BigSettings::StationRadio3));
    QVERIFY(U()->btnRadio4->isHidden());
    QCOMPARE(AntennaNames[1][2], QString(BigSettings::StationAntenna));
    QCOMPARE(fmMain->MonitorSwitch, 2);
    QCOMPARE(fmMain->Devices[4].UnitId, 4);
    QCOMPARE(MacroTable[PagePresets][8].Name, QString("Macro Presets 8"));
}
} // namespace

class TestStartupSettings : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    void startUpParsesOnce()
    {
        PutIni(BigSettings::StationSections());
        const int before = TIniFile::ParseCount();
        TestSupport::CreateStation();
        QCOMPARE(TIniFile::ParseCount() - before, 1);
        ShowsStation();
    }

    void reloadParsesOnlyAfterAChange()
    {
        const QByteArray station = BigSettings::StationSections();
        PutIni(station);
        TestSupport::CreateStation();
        int before = TIniFile::ParseCount();
        fmMain->LoadSettings();
        QCOMPARE(TIniFile::ParseCount() - before, 0);

        // Same size, written at once: only the bytes tell the change.
        QByteArray changed = station;
        changed.replace(BigSettings::StationRadio3, "Elecraft K3");
        QCOMPARE(changed.size(), station.size());
        PutIni(changed);
        before = TIniFile::ParseCount();
        fmMain->LoadSettings();
        QCOMPARE(TIniFile::ParseCount() - before, 1);
        QCOMPARE(U()->btnRadio3->Caption(), QString("Elecraft K3"));

        before = TIniFile::ParseCount();
        fmMain->LoadSettings();
        fmMain->LoadSettings();
        QCOMPARE(TIniFile::ParseCount() - before, 0);
        QCOMPARE(U()->btnRadio3->Caption(), QString("Elecraft K3"));
    }

    // What a window writes is what the next reader gets, without a parse.
    void writeDuringRunNeedsNoParse()
    {
        PutIni(BigSettings::StationSections());
        TestSupport::CreateStation();
        const int before = TIniFile::ParseCount();
        {
            TIniFile ini(IniFileName);
            ini.WriteString("Names", "Radio2", "Flex 6600");
            QVERIFY(ini.UpdateFile());
        }
        fmMain->LoadSettings();
        QCOMPARE(TIniFile::ParseCount() - before, 0);
        QCOMPARE(U()->btnRadio2->Caption(), QString("Flex 6600"));
        QVERIFY(TestSupport::ReadIni().contains("Radio2=Flex 6600\n"));
    }

    void bigFileParsedOnce_data()
    {
        QTest::addColumn<bool>("bulkFirst");
        QTest::newRow("station after the bulk") << true;
        QTest::newRow("station before the bulk") << false;
    }
    void bigFileParsedOnce()
    {
        QFETCH(bool, bulkFirst);
        PutIni(BigSettings::WithBulk(50 << 20, bulkFirst, BigSettings::StationSections()));
        const int before = TIniFile::ParseCount();
        TestSupport::CreateStation();
        QCOMPARE(TIniFile::ParseCount() - before, 1);
        ShowsStation();
    }

    // Bytes that are no settings file at all: every value its default.
    void garbageReadsAsDefaults()
    {
        PutIni(BigSettings::Garbage(1 << 20, 17));
        TestSupport::CreateStation();
        QCOMPARE(AppWidth, 600);
        QCOMPARE(fmMain->pos(), QPoint(50, 50));
        QVERIFY(!MacroMode);
        for (int r = 1; r <= 4; ++r)
            QCOMPARE(fmMain->RadioBtn[r]->Caption(), "Radio " + QString::number(r));
        QCOMPARE(AntennaNames[3][5], QString("Antenna 5"));
    }
};

QTEST_MAIN(TestStartupSettings)
#include "tst_startup_settings.moc"
