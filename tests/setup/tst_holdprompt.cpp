// Tiles whose hold opens the name prompt: once the prompt is answered the
// tile looks as it did before it was pressed, pixel for pixel, and again at
// the window's next opening. Main window antenna tiles, the relay dialog's
// relay tiles, the switch dialog's antenna tiles and the radio dialog's radio
// tiles, with the prompt cancelled and confirmed.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "link/Comm.h"
#include "platform/TBCPanel.h"
#include "setup/Radios.h"
#include "setup/RelayConfig.h"
#include "setup/SwitchConfig.h"
#include "support/PromptAnswer.h"
#include "support/RecordingPort.h"
#include "support/TestSupport.h"
#include "ui_TfmMain.h"
#include "ui_TfmRadios.h"
#include "ui_TfmRelayConfig.h"
#include "ui_TfmSwitchConfig.h"
#include <QtTest>

namespace {

void Start(const QString &ini)
{
    TestSupport::WriteIni(ini);
    TestSupport::CreateStation();
    fmMain->Timer1.stop();
    fmComm->Timer1.stop();
    fmComm->SetSerialPort(new RecordingPort);
}

// Shows the window the tile is on, as its opener does, with its timer
// stopped so that the hold is counted in ticks called here.
void Open(const QString &window)
{
    if (window == "main") {
        fmMain->show();
    } else if (window == "relay") {
        fmRelayConfig->show();
        fmRelayConfig->Timer1.stop();
    } else if (window == "switch") {
        fmSwitchConfig->Timer1.stop();
        fmSwitchConfig->SetMode(cmAdvanced);
        fmSwitchConfig->show();
    } else {
        fmRadios->show();
    }
}

void CloseWindow(const QString &window)
{
    if (window == "main")
        fmMain->hide();
    else if (window == "relay")
        fmRelayConfig->hide();
    else if (window == "switch")
        fmSwitchConfig->hide();
    else
        fmRadios->hide();
}

TBCPanel *Tile(const QString &window, int n)
{
    if (window == "main")
        return fmMain->AntBtn[n];
    if (window == "relay")
        return fmRelayConfig->RelayBtn[n];
    if (window == "switch")
        return fmSwitchConfig->AntennaBtn[n];
    return fmRadios->RadioBtn[n];
}

// One tick of the timer that counts the window's hold.
void Tick(const QString &window)
{
    if (window == "main")
        fmMain->Timer1Timer();
    else if (window == "relay")
        fmRelayConfig->Timer1Timer();
    else if (window == "switch")
        fmSwitchConfig->Timer1Timer();
    else
        fmRadios->Timer1Timer();
}

// Presses the tile, holds it for the naming count and lets go; the prompt
// that the release opens is answered with `name` and `result`.
std::shared_ptr<TestSupport::TPromptAnswer> HoldAndAnswer(const QString &window, TBCPanel *tile,
                                                          const QString &name, int result)
{
    const QPoint at = tile->rect().center();
    QTest::mousePress(tile, Qt::LeftButton, {}, at);
    if (window == "radios")
        fmRadios->Timer1.stop();
    for (int i = 0; i < 10; ++i)
        Tick(window);
    auto seen = TestSupport::AnswerPrompt(name, result);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, at);
    return seen;
}

QImage Look(TBCPanel *tile)
{
    return tile->grab().toImage();
}

} // namespace

class TestHoldPrompt : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        for (QWidget *w : std::initializer_list<QWidget *>{fmMain, fmRelayConfig, fmSwitchConfig, fmRadios})
            if (w)
                w->hide();
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    void tileLooksUnpressedAfterThePrompt_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("result");
        for (const int result : {int(mrCancel), int(mrOk)}) {
            const char *how = result == mrOk ? "confirmed" : "cancelled";
            QTest::addRow("main window antenna tile, %s", how) << "main" << QString() << result;
            QTest::addRow("relay tile, %s", how) << "relay" << QString("[Main]\nMacroMode=1\n") << result;
            QTest::addRow("switch antenna tile, %s", how) << "switch" << QString() << result;
            QTest::addRow("radio tile, %s", how) << "radios" << QString() << result;
        }
    }
    void tileLooksUnpressedAfterThePrompt()
    {
        QFETCH(QString, window);
        QFETCH(QString, ini);
        QFETCH(int, result);
        Start(ini);
        Open(window);
        // Tile 2 is held; tile 3, never pressed, is given its caption to
        // look the same.
        TBCPanel *held = Tile(window, 2);
        TBCPanel *untouched = Tile(window, 3);
        if (window == "main")
            // A tap without a hold is how the console itself draws a chosen
            // antenna; the hold must end in the same look.
            QTest::mouseClick(held, Qt::LeftButton);
        const QImage before = Look(held);
        untouched->setCaption(held->Caption());
        const QImage never = Look(untouched);
        if (window != "main")
            QCOMPARE(before, never);

        const auto seen = HoldAndAnswer(window, held, held->Caption(), result);
        QVERIFY(seen->Shown);
        QCOMPARE(Look(held), before);
        if (window != "main")
            QCOMPARE(Look(held), never);

        CloseWindow(window);
        Open(window);
        untouched->setCaption(held->Caption());
        if (window == "main")
            QCOMPARE(Look(held), before);
        else
            QCOMPARE(Look(held), Look(untouched));
    }
};

QTEST_MAIN(TestHoldPrompt)
#include "tst_holdprompt.moc"
