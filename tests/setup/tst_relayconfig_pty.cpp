// The relay-driver dialog with the real serial layer, in process, against a
// simulated relay driver that keeps its masks and segment limits on the
// pseudo-terminal bus: first read after the poll answer, Save and the read
// that follows it, the segment limits both ways, and the defaults.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "devsim/PtyBus.h"
#include "devsim/SimRelayConfig.h"
#include "link/Comm.h"
#include "platform/TBCPanel.h"
#include "platform/TLed.h"
#include "prompts/Confirm.h"
#include "setup/RelayConfig.h"
#include "support/TestSupport.h"
#include "ui_TfmConfirm.h"
#include "ui_TfmRelayConfig.h"
#include <QtTest>

using namespace DevSim;

namespace {

Ui::TfmRelayConfig *R()
{
    return fmRelayConfig->ui.get();
}

QStringList LogLines()
{
    const QString text = R()->RxMemo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split('\n');
}

int Count(const QString &line)
{
    return int(LogLines().count(line));
}

// Relays that are on, one letter per tile: G green, - anything else.
QString Tiles()
{
    QString out;
    for (int n = 1; n <= 16; ++n)
        out += fmRelayConfig->RelayBtn[n]->Gradient2.EndColor == SchemeGreen.Second ? 'G' : '-';
    return out;
}

constexpr int WaitMs = 5000;

} // namespace

class TestRelayConfigPty : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    void configurationThroughTheBus()
    {
        TPtyBus bus;
        auto driver = new TConfigRelayDriver(&bus, 1);
        driver->Mask(1, 1, 1) = 0x0005;
        driver->Lower(15) = 1800;
        driver->Upper(15) = 2000;
        TestSupport::WriteIni("[Main]\nMacroMode=1\n[Comm]\nUsbPort=" + bus.SlavePath() + "\n");
        TestSupport::CreateStation();
        fmMain->Timer1.stop();
        fmComm->Timer1.stop();
        fmRelayConfig->Timer1.stop();
        QVERIFY2(fmComm->Serial()->Active(), qPrintable(fmComm->Serial()->ErrorString()));
        // Creation and opening each read the first radio and row twice (the
        // radio and the row are chosen one after the other).
        fmRelayConfig->show();
        const QString read = "Data rcvd for 160 for Radio 1";
        QVERIFY(QTest::qWaitFor([&] { return Count(read) == 4; }, WaitMs));
        QCOMPARE(bus.FramesStartingWith("[R31T0FH0101]").size(), 4);
        QCOMPARE(R()->ledSwitch->Color(), TColor(0x0000FF));

        // The poll's answer connects the unit, which reads the current row.
        fmRelayConfig->Timer1Timer();
        QVERIFY(QTest::qWaitFor([&] { return Count(read) == 5; }, WaitMs));
        QCOMPARE(R()->ledSwitch->Color(), TColor(0x00FF00));
        QCOMPARE(Tiles(), QString("G-G-------------"));

        // Save writes the row, and the read after the answer shows what the
        // driver stored.
        TBCPanel *relay16 = fmRelayConfig->RelayBtn[16];
        emit relay16->OnMouseDown(relay16);
        emit relay16->OnClick(relay16);
        fmRelayConfig->btnSaveClick();
        QVERIFY(QTest::qWaitFor([&] { return Count(read) == 6; }, WaitMs));
        QCOMPARE(Count("Config updated"), 1);
        QCOMPARE(driver->Mask(1, 1, 1), std::uint16_t(0x8005));
        QCOMPARE(Tiles(), QString("G-G------------G"));

        // A segment row reads every limit; its own show in the edits.
        R()->lbBands->setCurrentRow(14);
        QVERIFY(QTest::qWaitFor([] { return Count("Segment #8 limits received") == 1; }, WaitMs));
        QCOMPARE(Count("Segment #1 limits received"), 1);
        QCOMPARE(R()->edLower->text(), QString("1800"));
        QCOMPARE(R()->edUpper->text(), QString("2000"));
        R()->edLower->setText("1810");
        R()->edUpper->setText("1990");
        fmRelayConfig->btnSaveSegClick();
        QVERIFY(QTest::qWaitFor([] { return Count("Segment #1 limits received") == 2; }, WaitMs));
        QCOMPARE(Count("Segment data updated"), 1);
        QCOMPARE(driver->Lower(15), std::uint16_t(1810));
        QCOMPARE(driver->Upper(15), std::uint16_t(1990));
        QCOMPARE(R()->edLower->text(), QString("1810"));

        // Defaults: the driver forgets, and the next Load shows it.
        R()->lbBands->setCurrentRow(0);
        QVERIFY(QTest::qWaitFor([&] { return Count(read) == 7; }, WaitMs));
        TestSupport::AnswerNextModal([](QWidget *) { fmConfirm->ui->btnYes->click(); });
        fmRelayConfig->btnResetAllClick();
        QVERIFY(QTest::qWaitFor([] { return Count("Defaults loaded") == 1; }, WaitMs));
        QCOMPARE(Tiles(), QString("G-G------------G"));
        fmRelayConfig->btnReloadClick();
        QVERIFY(QTest::qWaitFor([&] { return Count(read) == 8; }, WaitMs));
        QCOMPARE(Tiles(), QString("----------------"));
        QCOMPARE(driver->Mask(1, 1, 1), std::uint16_t(0));
    }
};

QTEST_MAIN(TestRelayConfigPty)
#include "tst_relayconfig_pty.moc"
