// The yes/no question, the self-closing notice and the error box: their
// answers, their countdown, their placement, and the station going on
// underneath them.
#include "console/tst_poll_fixture.h"
#include "prompts/Confirm.h"
#include "prompts/ErrorDlg.h"
#include "prompts/Notifier.h"
#include "ui_TfmConfirm.h"
#include "ui_TfmError.h"
#include "ui_TfmNotifier.h"
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QtTest>

using namespace PollFixture;
using TestSupport::AnswerNextModal;

namespace {
// The centre a prompt must have over the main window, halves rounded
// towards zero as the placement does.
QPoint ExpectedTopLeft(const QWidget *w)
{
    // Integer division truncates each half, so with the main window at x 40 and 801 wide and a
    // 420-wide prompt the expected left edge is 40 + 400 - 210 = 230.
    const QRect m = fmMain->geometry();
    return {m.x() + m.width() / 2 - w->width() / 2, m.y() + m.height() / 2 - w->height() / 2};
}
} // namespace

// Each test gets a freshly started station whose main window is shown at a known spot, and that
// station is stopped afterwards, so no prompt state or size class carries over between tests.
class TestPrompts : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Start("");
        fmMain->show();
        // The move comes after the show so that the prompt centring reads a geometry the test
        // chose rather than wherever the window manager put the window.
        fmMain->move(40, 30);
    }
    void cleanup() { Stop(); }

    // Escape and closing the window both land on mrNo.
    void askAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("Yes") << "yes" << int(mrYes);
        QTest::newRow("No") << "no" << int(mrNo);
        QTest::newRow("Escape") << "escape" << int(mrNo);
        QTest::newRow("window closed") << "close" << int(mrNo);
    }
    void askAnswers()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        QString line1, line2;
        QPoint at, expected;
        bool hasCloseBox = true;
        // Ask does not return until the window is answered, so everything to be checked is
        // captured from inside the answer and compared once Ask has returned and the window is
        // hidden.
        AnswerNextModal([&](QWidget *w) {
            QCOMPARE(w, static_cast<QWidget *>(fmConfirm));
            line1 = fmConfirm->ui->Label1->text();
            line2 = fmConfirm->ui->Label2->text();
            at = fmConfirm->pos();
            expected = ExpectedTopLeft(fmConfirm);
            hasCloseBox = fmConfirm->windowFlags().testFlag(Qt::WindowCloseButtonHint);
            // The "no" row clicks btnYes1, and the data expects mrNo for it.
            if (how == "yes")
                fmConfirm->ui->btnYes->click();
            else if (how == "no")
                fmConfirm->ui->btnYes1->click();
            else if (how == "escape")
                QTest::keyClick(fmConfirm, Qt::Key_Escape);
            else
                fmConfirm->close();
        });
        fmConfirm->Ask("Do you wish to close the application?", "");
        QCOMPARE(fmConfirm->ModalResult(), result);
        QVERIFY(!fmConfirm->isVisible());
        QCOMPARE(line1, QString("Do you wish to close the application?"));
        QCOMPARE(line2, QString());
        QCOMPARE(at, expected);
        // The question offers no close box, yet a close() from code still ends it with the No
        // result.
        QVERIFY(!hasCloseBox);
    }

    // A second Ask with an empty second line must clear the text left by the first call, so Ask
    // overwrites both labels each time instead of keeping old text.
    void askSetsBothLinesAnew()
    {
        QString second;
        AnswerNextModal([](QWidget *) { fmConfirm->ui->btnYes->click(); });
        fmConfirm->Ask("first", "second");
        AnswerNextModal([&](QWidget *) {
            second = fmConfirm->ui->Label2->text();
            fmConfirm->ui->btnYes1->click();
        });
        fmConfirm->Ask("again", "");
        QCOMPARE(second, QString());
        QCOMPARE(fmConfirm->ModalResult(), int(mrNo));
        QCOMPARE(fmConfirm->windowTitle(), QString("Confirmation"));
    }

    void longQuestionIsShownWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("600") << 600;
        QTest::newRow("1024") << 1024;
        QTest::newRow("1280") << 1280;
    }
    // A long first line must widen the label to the text's full pixel width at each size class,
    // and a later short question must bring the window back to its design width.
    void longQuestionIsShownWhole()
    {
        QFETCH(int, width);
        // init already started a station, so it is stopped before restarting with the chosen
        // AppWidth.
        Stop();
        Start(QString("[Main]\nAppWidth=%1\n").arg(width));
        // The design width is read before any question has widened the window.
        const int design = fmConfirm->width();
        const QString longLine = "This will reset antenna assignments to factory defaults";
        int labelWidth = 0, textWidth = 0, yesRight = 0, noLeft = 0, windowWidth = 0;
        AnswerNextModal([&](QWidget *) {
            labelWidth = fmConfirm->ui->Label1->width();
            textWidth = fmConfirm->ui->Label1->fontMetrics().horizontalAdvance(longLine);
            yesRight = fmConfirm->ui->btnYes->geometry().right();
            noLeft = fmConfirm->ui->btnYes1->x();
            windowWidth = fmConfirm->width();
            fmConfirm->ui->btnYes1->click();
        });
        fmConfirm->Ask(longLine, "Do you wish to proceed?");
        QVERIFY2(labelWidth >= textWidth, qPrintable(QString("%1 < %2").arg(labelWidth).arg(textWidth)));
        // The buttons stay centred as a pair.
        QVERIFY(qAbs((yesRight + noLeft) / 2 - windowWidth / 2) <= 2);
        AnswerNextModal([](QWidget *) { fmConfirm->ui->btnYes1->click(); });
        fmConfirm->Ask("Short?", "");
        // A short question asked after the long one must return the window to the width read at
        // start.
        QCOMPARE(fmConfirm->width(), design);
    }

    void noticeClosesOnTheSeventhTick()
    {
        QList<bool> visibleAfterTick;
        QString text;
        QPoint at, expected;
        AnswerNextModal([&](QWidget *w) {
            QCOMPARE(w, static_cast<QWidget *>(fmNotifier));
            QVERIFY(fmNotifier->Timer1.isActive());
            QCOMPARE(fmNotifier->Timer1.interval(), 250);
            // The real 250 ms timer is stopped so that only the hand-made ticks below advance the
            // countdown, which keeps the tick count exact.
            fmNotifier->Timer1.stop();
            text = fmNotifier->ui->Label1->text();
            at = fmNotifier->pos();
            expected = ExpectedTopLeft(fmNotifier);
            for (int i = 0; i < 7; ++i) {
                fmNotifier->Timer1Timer();
                visibleAfterTick.append(fmNotifier->isVisible());
            }
        });
        fmNotifier->Notify("Program must be restarted for new size to be applied");
        // Six ticks leave the notice shown and the seventh hides it, which at 250 ms per tick is
        // about 1.75 seconds.
        QCOMPARE(visibleAfterTick, (QList<bool>{true, true, true, true, true, true, false}));
        QCOMPARE(text, QString("Program must be restarted for new size to be applied"));
        QCOMPARE(at, expected);
        QVERIFY(!fmNotifier->Timer1.isActive());
    }

    // Neither Escape nor close() may dismiss the notice; only its countdown does, so the seven
    // ticks are needed for Notify to return.
    void noticeIgnoresEscapeAndClose()
    {
        bool stillShown = false;
        AnswerNextModal([&](QWidget *) {
            fmNotifier->Timer1.stop();
            QTest::keyClick(fmNotifier, Qt::Key_Escape);
            fmNotifier->close();
            stillShown = fmNotifier->isVisible();
            for (int i = 0; i < 7; ++i)
                fmNotifier->Timer1Timer();
        });
        fmNotifier->Notify("x");
        QVERIFY(stillShown);
    }

    // Each notice starts again at 6 and takes seven ticks to close, the second as much as the
    // first, so Notify resets the countdown on every call; the cap of 20 keeps the loop from
    // running forever.
    void secondNoticeInARowStartsFromSix()
    {
        for (const char *msg : {"one", "two"}) {
            int ticks = 0;
            AnswerNextModal([&](QWidget *) {
                fmNotifier->Timer1.stop();
                QCOMPARE(fmNotifier->Countdown(), 6);
                while (fmNotifier->isVisible() && ticks < 20) {
                    fmNotifier->Timer1Timer();
                    ++ticks;
                }
            });
            fmNotifier->Notify(msg);
            QCOMPARE(ticks, 7);
        }
    }

    void noticeWhileShownRestartsTheOneWindow()
    {
        // A packet handler may ask for a notice while one is shown: the one
        // window starts its countdown again, shows the new text, and both
        // calls return when it closes.
        int ticksAfterSecond = 0;
        QString textDuringSecond;
        bool nestedReturned = false;
        int modalWindows = 0;
        // Three ticks bring the first notice part-way down before the second notice is asked for.
        AnswerNextModal([&](QWidget *) {
            fmNotifier->Timer1.stop();
            fmNotifier->Timer1Timer();
            fmNotifier->Timer1Timer();
            fmNotifier->Timer1Timer();
            // The nested Notify does not return until the window closes, so the steps that close
            // it are queued beforehand and run from the event loop that waits.
            QTimer::singleShot(0, [&]() {
                fmNotifier->Timer1.stop();
                textDuringSecond = fmNotifier->ui->Label1->text();
                QCOMPARE(fmNotifier->Countdown(), 6);
                // Only the one notifier window may be modal, with no second window stacked on it.
                modalWindows = QApplication::activeModalWidget() == fmNotifier ? 1 : 0;
                while (fmNotifier->isVisible() && ticksAfterSecond < 20) {
                    fmNotifier->Timer1Timer();
                    ++ticksAfterSecond;
                }
            });
            fmNotifier->Notify("second");
            nestedReturned = true;
        });
        fmNotifier->Notify("first");
        QVERIFY(nestedReturned);
        QCOMPARE(ticksAfterSecond, 7);
        QCOMPARE(textDuringSecond, QString("second"));
        QCOMPARE(modalWindows, 1);
        QVERIFY(!fmNotifier->isVisible());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void noticeAskedForWhileShownReturnsAtOnce()
    {
        // A unit repeating its reply asks for the notice again and again
        // while it is shown: each call updates the one window and returns,
        // so nothing nests per call.
        int returnedWhileShown = 0;
        int deepestLoop = 0;
        int countdown = -1;
        bool timerRunning = false;
        QString text;
        AnswerNextModal([&](QWidget *) {
            fmNotifier->Timer1.stop();
            // Each Notify resets the countdown to 6, so one tick per call never gets the window to
            // close, and all 10000 calls must return while it is still shown.
            for (int i = 0; i < 10000; ++i) {
                fmNotifier->Timer1Timer();
                // The queued lambda records the nesting depth of whichever event loop runs it; a
                // Notify that opened its own loop per call would push that depth up.
                QTimer::singleShot(0,
                                   [&]() { deepestLoop = qMax(deepestLoop, QThread::currentThread()->loopLevel()); });
                fmNotifier->Notify(i % 2 ? "odd" : "even");
                if (!fmNotifier->isVisible())
                    break; // a call that waited for the window to close
                ++returnedWhileShown;
            }
            // After the last call, i = 9999, the countdown is back at 6 and the text is "odd", and
            // the timer runs again even though the test stopped it before the loop.
            countdown = fmNotifier->Countdown();
            timerRunning = fmNotifier->Timer1.isActive();
            text = fmNotifier->ui->Label1->text();
            // Runs the queued loop-level probes.
            QCoreApplication::processEvents();
            // The restarted timer is stopped again so that exactly seven hand-made ticks close the
            // window.
            fmNotifier->Timer1.stop();
            for (int i = 0; i < 7; ++i)
                fmNotifier->Timer1Timer();
        });
        fmNotifier->Notify("first");
        QCOMPARE(returnedWhileShown, 10000);
        QCOMPARE(countdown, 6);
        QVERIFY(timerRunning);
        QCOMPARE(text, QString("odd"));
        // The notice's own loop, inside the test's: no loop per call.
        QVERIFY2(deepestLoop <= 2, qPrintable(QString::number(deepestLoop)));
        QVERIFY(!fmNotifier->isVisible());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void packetsAreHandledWhileANoticeIsShown()
    {
        AnswerNextModal([&](QWidget *) {
            fmNotifier->Timer1.stop();
            // A band report for radio 2 arrives on the line.
            Port->Feed("[T13R0011H00M0205\r");
            // The station handles the fed bytes from inside the notice's modal loop, so the check
            // after Notify shows that input was processed while the notice was up.
            QCoreApplication::processEvents();
            for (int i = 0; i < 7; ++i)
                fmNotifier->Timer1Timer();
        });
        fmNotifier->Notify("x");
        QCOMPARE(fmMain->Radios[2].RadioBand, 5);
    }

    // Unlike the notice, the error box closes by its button, by Enter or by its close box.
    void errorBoxClosesEveryWay_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("close box") << "close";
    }
    void errorBoxClosesEveryWay()
    {
        QFETCH(QString, how);
        QString text;
        bool hasCloseBox = false;
        AnswerNextModal([&](QWidget *w) {
            QCOMPARE(w, static_cast<QWidget *>(fmError));
            text = fmError->ui->Label1->text();
            // A close box counts as present either when it is asked for explicitly or when the
            // window keeps the default decorations because no customization hint is set.
            hasCloseBox = fmError->windowFlags().testFlag(Qt::WindowCloseButtonHint) ||
                          !fmError->windowFlags().testFlag(Qt::CustomizeWindowHint);
            if (how == "ok")
                fmError->ui->BitBtn1->click();
            else if (how == "enter")
                QTest::keyClick(fmError, Qt::Key_Return);
            else
                fmError->close();
        });
        fmError->ShowError("Invalid lower limit");
        QVERIFY(!fmError->isVisible());
        QCOMPARE(text, QString("Invalid lower limit"));
        QVERIFY(hasCloseBox);
    }

    // FormActivate must re-centre the error box over the main window wherever the box has been
    // moved; the main window is moved first so the centre is not the one from init.
    void errorBoxCentresWhenActivated()
    {
        fmMain->move(300, 200);
        QPoint expected;
        AnswerNextModal([&](QWidget *) {
            expected = ExpectedTopLeft(fmError);
            fmError->move(0, 0);
            fmError->FormActivate();
            const QPoint at = fmError->pos();
            fmError->ui->BitBtn1->click();
            QCOMPARE(at, expected);
        });
        fmError->ShowError("x");
        // expected is still (0,0) only if the answer never ran.
        QVERIFY(!expected.isNull());
    }

    void scalingAtCreation_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("percent");
        QTest::newRow("600") << 600 << 58;
        QTest::newRow("1024") << 1024 << 100;
        QTest::newRow("1280") << 1280 << 125;
    }
    // Widths are the 420-pixel design scaled by the size class and rounded, for example 420 × 0.58
    // = 243.6 → 244 at 600 and 525 at 1280, while the error box stays at 360.
    void scalingAtCreation()
    {
        // The question and the notice follow the size class; the error box
        // keeps its design size.
        QFETCH(int, width);
        QFETCH(int, percent);
        Stop();
        Start(QString("[Main]\nAppWidth=%1\n").arg(width));
        QCOMPARE(fmConfirm->width(), qRound(420 * percent / 100.0));
        QCOMPARE(fmNotifier->width(), qRound(420 * percent / 100.0));
        QCOMPARE(fmError->width(), 360);
    }
};

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
