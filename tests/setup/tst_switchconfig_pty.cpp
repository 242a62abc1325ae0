// The antenna-switch dialog in the whole station, on the real serial layer,
// against a simulated switch on a pseudo-terminal that keeps a configuration
// of its own: basic and advanced reads and writes, defaults, and the poll
// that keeps the LED green, with the dialog's own timer running.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "devsim/PtyBus.h"
#include "devsim/SimDevices.h"
#include "link/Comm.h"
#include "platform/TBCPanel.h"
#include "platform/TLed.h"
#include "prompts/Confirm.h"
#include "setup/SwitchConfig.h"
#include "support/TestSupport.h"
#include "ui_TfmSwitchConfig.h"
#include <QPlainTextEdit>
#include <QtTest>
#include <memory>

using namespace DevSim;

namespace {

// A switch unit that holds what it is sent: twelve basic digits and eight
// digits per radio and band.
struct TConfiguredSwitch {
    TAntennaSwitch *Unit;
    QByteArray Basic = "123456781234";
    QMap<QByteArray, QByteArray> Macros; // radio and band bytes -> 8 digits

    explicit TConfiguredSwitch(TPtyBus *bus, int unit) : Unit(new TAntennaSwitch(bus, unit))
    {
        Unit->AnswerWith(0x0A, 0xA2, [this](const TRequest &) { return Basic; });
        Unit->AnswerWith(0x09, 0xA3, [this](const TRequest &r) {
            Basic = r.Data.left(12);
            return Basic;
        });
        Unit->AnswerWith(0x0B, 0xA4, [this](const TRequest &r) {
            const QByteArray key = r.Data.left(2);
            return key + Macros.value(key, "00000000");
        });
        Unit->AnswerWith(0x0C, 0xA5, [this](const TRequest &r) {
            const QByteArray key = r.Data.left(2);
            Macros[key] = r.Data.mid(2, 8);
            return key + Macros[key];
        });
        Unit->AnswerWith(0x08, 0xA1, [this](const TRequest &) {
            Basic = "000000000000";
            Macros.clear();
            return QByteArray();
        });
    }
};

QString Last()
{
    return fmSwitchConfig->ui->RxMemo->toPlainText().section('\n', -1);
}

bool Orange(int n)
{
    const TBCPanel *t = fmSwitchConfig->AntennaBtn[n];
    return t->Gradient1.EndColor == SchemeOrange.First && t->Gradient1.StartColor == SchemeOrange.Second;
}

} // namespace

class TestSwitchConfigPty : public QObject
{
    Q_OBJECT
    std::unique_ptr<TPtyBus> Bus;

private slots:
    void init()
    {
        Bus = std::make_unique<TPtyBus>();
        QVERIFY(Bus->IsOpen());
        TestSupport::WriteIni("[Comm]\nUsbPort=" + Bus->SlavePath() + "\n");
        TestSupport::CreateStation();
        fmMain->Timer1.stop(); // the console's own polling is not under test
        QVERIFY(fmComm->Serial()->Active());
    }
    void cleanup()
    {
        fmSwitchConfig->hide();
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
        Bus.reset();
    }

    void basicReadAndWrite()
    {
        TConfiguredSwitch sw(Bus.get(), 1);
        fmSwitchConfig->SetMode(0);
        fmSwitchConfig->show();
        QTRY_COMPARE(Last(), QString("Basic configuration received"));
        QCOMPARE(fmSwitchConfig->ui->ledSwitch->Color(), TColor(0x00FF00));
        QVERIFY(Orange(1));
        for (int b = 1; b <= 12; ++b)
            QCOMPARE(fmSwitchConfig->AntennaAssign[1][b][1], sw.Basic[b - 1] - '0');

        // 160 m moves to antenna 5 and goes to the unit.
        TBCPanel *t = fmSwitchConfig->AntennaBtn[5];
        emit t->OnMouseDown(t);
        emit t->OnClick(t);
        fmSwitchConfig->btnSaveClick();
        QTRY_COMPARE(Last(), QString("Basic configuration updated"));
        QCOMPARE(sw.Basic, QByteArray("523456781234"));
        QVERIFY(Orange(5));
    }

    void advancedReadWriteAndDefaults()
    {
        TConfiguredSwitch sw(Bus.get(), 3);
        sw.Macros[DevSim::Payload({2, 5})] = "10000008";
        for (int i = 0; i < 2; ++i)
            emit fmSwitchConfig->ui->udUnitId->OnClick(fmSwitchConfig->ui->udUnitId, btNext);
        fmSwitchConfig->SetMode(1);
        fmSwitchConfig->show();
        QTRY_COMPARE(Last(), QString("Data received for 160 on Radio 1"));

        fmSwitchConfig->ui->lbRadio->setCurrentRow(1);
        fmSwitchConfig->ui->lbBands->setCurrentRow(4);
        QTRY_COMPARE(Last(), QString("Data received for 40 on Radio 2"));
        QVERIFY(Orange(1));
        QCOMPARE(fmSwitchConfig->AntennaAssign[2][5][8], 8);

        fmSwitchConfig->ui->lbMacros->setCurrentRow(2);
        fmSwitchConfig->lbMacrosClick();
        TBCPanel *t = fmSwitchConfig->AntennaBtn[7];
        emit t->OnMouseDown(t);
        emit t->OnClick(t);
        fmSwitchConfig->btnSaveClick();
        QTRY_COMPARE(Last(), QString("Configuration for 40 on Radio 2 updated"));
        QCOMPARE(sw.Macros.value(DevSim::Payload({2, 5})), QByteArray("10700008"));

        TestSupport::AnswerNextModal([](QWidget *m) { static_cast<TForm *>(m)->CloseWith(mrYes); });
        fmSwitchConfig->btnDefaultsClick();
        QTRY_COMPARE(Last(), QString("Defaults loaded"));
        QVERIFY(sw.Macros.isEmpty());
    }

    void pollKeepsTheLedGreen()
    {
        TConfiguredSwitch sw(Bus.get(), 1);
        fmSwitchConfig->SetMode(0);
        fmSwitchConfig->show();
        QVERIFY(Bus->WaitForFrames("[R21T03H00]", 1, 2000));
        QTRY_COMPARE(fmSwitchConfig->ui->ledSwitch->Color(), TColor(0x00FF00));
        // The next polls follow about 2.5 s apart (the exact count of ticks
        // is the unit test's; here the clock only has to agree roughly).
        Bus->ClearFrames();
        QVERIFY(Bus->WaitForFrames("[R21T03H00]", 2, 7000));
        const QList<TFrame> polls = Bus->FramesStartingWith("[R21T03H00]");
        const qint64 gap = polls.at(1).AtMs - polls.at(0).AtMs;
        QVERIFY2(gap >= 2000 && gap <= 4000, qPrintable(QString::number(gap)));
        QCOMPARE(fmSwitchConfig->ui->ledSwitch->Color(), TColor(0x00FF00));
    }
};

QTEST_MAIN(TestSwitchConfigPty)
#include "tst_switchconfig_pty.moc"
