// Radio setup: the tiles from the settings, in-use taps against holds on the
// dialog's own timer, naming, the option tiles and the ten keys at Close.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "console/StationHelpers.h"
#include "platform/TBCPanel.h"
#include "platform/TIniFile.h"
#include "prompts/Input.h"
#include "prompts/Keyboard.h"
#include "setup/ModalWatch.h"
#include "setup/Radios.h"
#include "support/CaptionFit.h"
#include "support/TestSupport.h"
#include "support/TileFit.h"
#include "ui_TfmInput.h"
#include "ui_TfmRadios.h"
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWindow>
#include <QtTest>

using StationHelpers::HasScheme;

namespace {
// The generated widgets of the radio dialog, used to reach its group boxes, labels and option
// tiles by name.
Ui::TfmRadios *R()
{
    return fmRadios->ui.get();
}

void Start(const QString &ini)
{
    StationHelpers::Start(ini);
    // Stopping the dialog's own timer leaves every tick to an explicit Timer1Timer call, so a
    // press lasts exactly the number of ticks a test asks for and never a stray real one.
    fmRadios->Timer1.stop();
}

// Tiles are indexed by radio number 1 to 4, matching the Tag that layout checks on each.
TBCPanel *RadioTile(int r)
{
    return fmRadios->RadioBtn[r];
}

// Press, n ticks of the dialog's timer, release: the operator's tap or hold.
void PressFor(TBCPanel *tile, int ticks)
{
    // The press is what starts the hold count; layout shows the timer becoming active at this
    // point.
    QTest::mousePress(tile, Qt::LeftButton);
    // Each call stands for one 100 ms tick, so ten calls are one second of holding.
    for (int i = 0; i < ticks; ++i)
        fmRadios->Timer1Timer();
    // The outcome, a toggle or the name prompt, is settled by the time the release returns, which
    // is when the tests read ModalWatch and the tile.
    QTest::mouseRelease(tile, Qt::LeftButton);
}

// The input box's answer: the given text, accepted or cancelled.
std::function<void(QWidget *)> Answer(const QString &text, bool accept, QString *prompt = nullptr,
                                      QString *start = nullptr)
{
    // Runs inside the input box's modal loop; it records the prompt label and the entry's starting
    // text before overwriting the entry, so callers see what the dialog offered rather than the
    // answer.
    return [=](QWidget *) {
        if (prompt)
            *prompt = fmInput->ui->lblPrompt->text();
        if (start)
            *start = fmInput->ui->edEntry->text();
        fmInput->ui->edEntry->setText(text);
        // The close result, not the entry text, decides whether the dialog takes the new name;
        // cancelledPromptChangesNothing relies on this.
        fmInput->CloseWith(accept ? mrOk : mrCancel);
    };
}

// A section the dialog never touches, used to show that Close keeps other keys and writes its own
// after them.
const char *const NoKeysWritten = "[Other]\nKeep=this\n";
} // namespace

class TestRadios : public QObject
{
    Q_OBJECT
private slots:
    // Each test starts its own station, so the station and the settings file are removed after
    // every test.
    void cleanup()
    {
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    void layout()
    {
        Start("");
        QCOMPARE(fmRadios->windowTitle(), QString("Radio Setup"));
        QCOMPARE(R()->gbRadios->title(), QString("Radios To Control"));
        QCOMPARE(R()->gbOptions->title(), QString("Band Change Options"));
        QCOMPARE(R()->Label1->text(), QString("Press and hold to set name"));
        QCOMPARE(R()->btnAutoBandChange->Caption(), QString("Auto on Band Change"));
        QCOMPARE(R()->btnShowBandChange->Caption(), QString("Show on Band Change"));
        QCOMPARE(R()->btnClose->text(), QString("Close"));
        for (int r = 1; r <= 4; ++r) {
            QCOMPARE(RadioTile(r)->Tag(), r);
            QCOMPARE(RadioTile(r)->parentWidget(), R()->gbRadios);
        }
        // There is no close button on the title bar; closeByTheWindowSystemStores shows that other
        // ways of closing still store.
        QVERIFY(!(fmRadios->windowFlags() & Qt::WindowCloseButtonHint));
        // The 100 ms timer counts a press only: idle until a tile is
        // pressed, asleep again once the count is down.
        TestSupport::DestroyStation();
        // A fresh station whose timer the local Start never stopped, so the next check sees the
        // timer as created: idle.
        TestSupport::CreateStation();
        QVERIFY(!fmRadios->Timer1.isActive());
        QCOMPARE(fmRadios->Timer1.interval(), 100);
        QCOMPARE(fmRadios->Timer1.timerType(), Qt::PreciseTimer);
        // The press wakes the timer; without one it stays idle however long the dialog is open.
        QTest::mousePress(RadioTile(2), Qt::LeftButton);
        QVERIFY(fmRadios->Timer1.isActive());
        // Nine ticks are 900 ms, short of a hold, so the count is still running.
        for (int i = 0; i < 9; ++i)
            fmRadios->Timer1Timer();
        QVERIFY(fmRadios->Timer1.isActive());
        // The tenth tick ends the count at zero and stops the timer, the same boundary tapOrHold
        // uses between a tap and a hold.
        fmRadios->Timer1Timer();
        QCOMPARE(fmRadios->HoldTicks, 0);
        QVERIFY(!fmRadios->Timer1.isActive());
    }

    // Every caption whole in its tile, in each size class's fonts.
    void captionsFit_data() { CaptionFit::SizeClassRows(); }
    void captionsFit()
    {
        // The width comes from the size-class rows; AppWidth in the settings picks the size class,
        // and every tile panel in the dialog, radio or option, must fit its caption.
        QFETCH(int, width);
        Start(QString("[Main]\nAppWidth=%1\n").arg(width));
        for (TBCPanel *t : fmRadios->findChildren<TBCPanel *>()) {
            QString why;
            QVERIFY2(CaptionFits(t, &why), qPrintable(why));
        }
    }

    void tilesFromSettings_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("inUse"); // one character per radio
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("autoBand");
        QTest::addColumn<bool>("showBand");
        const QStringList defaults{"Radio 1", "Radio 2", "Radio 3", "Radio 4"};
        // With no file every radio is in use under its default name and both options are on.
        QTest::newRow("no settings file") << ""
                                          << "1111" << defaults << true << true;
        // Radio2=0 and Radio4=0 give the in-use pattern 1010; an empty name under Names stays
        // empty instead of taking its default, and AutoBandChange=0 turns that option off.
        QTest::newRow("stored values") << "[Main]\nRadio2=0\nRadio4=0\nAutoBandChange=0\n"
                                          "[Names]\nRadio1=K3\nRadio3=\n"
                                       << "1010" << QStringList{"K3", "Radio 2", "", "Radio 4"} << false << true;
        // Under Main an empty value takes the default, but AutoBandChange=yes reads as off, not
        // on.
        QTest::newRow("empty values take the defaults") << "[Main]\nRadio1=\nShowBandChange=\nAutoBandChange=yes\n"
                                                        << "1111" << defaults << false << true;
        QTest::newRow("show off") << "[Main]\nShowBandChange=0\nRadio3=0\n"
                                  << "1101" << defaults << true << false;
    }
    void tilesFromSettings()
    {
        QFETCH(QString, ini);
        QFETCH(QString, inUse);
        QFETCH(QStringList, names);
        QFETCH(bool, autoBand);
        QFETCH(bool, showBand);
        Start(ini);
        for (int r = 1; r <= 4; ++r) {
            // inUse counts from 0 while radios count from 1, hence r - 1.
            const bool on = inUse[r - 1] == '1';
            QCOMPARE(fmRadios->RadioEnabled[r], on);
            // A radio in use is drawn green, one out of use in the normal scheme.
            QVERIFY(HasScheme(RadioTile(r), on ? SchemeGreen : SchemeNormal));
            QCOMPARE(RadioTile(r)->Caption(), names[r - 1]);
        }
        QCOMPARE(fmRadios->AutoBandChange, autoBand);
        QCOMPARE(fmRadios->ShowBandChange, showBand);
        // An option that is on is drawn sky blue.
        QVERIFY(HasScheme(R()->btnAutoBandChange, autoBand ? SchemeSkyBlue : SchemeNormal));
        QVERIFY(HasScheme(R()->btnShowBandChange, showBand ? SchemeSkyBlue : SchemeNormal));
    }

    // Released before the tenth tick after the press: a tap. At the tenth
    // tick or later: a hold, which names the radio and leaves its use alone.
    void tapOrHold_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("hold");
        QTest::newRow("no tick") << 0 << false;
        QTest::newRow("one tick") << 1 << false;
        QTest::newRow("nine ticks") << 9 << false;
        QTest::newRow("ten ticks") << 10 << true;
        QTest::newRow("eleven ticks") << 11 << true;
        QTest::newRow("thirty ticks") << 30 << true;
    }
    void tapOrHold()
    {
        QFETCH(int, ticks);
        QFETCH(bool, hold);
        // Radio 2 starts with a stored name, so a hold can show that the prompt opens with it
        // preloaded.
        Start("[Names]\nRadio2=Old Name\n");
        QString prompt, start;
        // The answer is registered before the press because the prompt opens within PressFor.
        ModalWatch watch(Answer("FT-1000", true, &prompt, &start));
        PressFor(RadioTile(2), ticks);
        QCOMPARE(watch.Seen != nullptr, hold);
        if (hold) {
            QCOMPARE(prompt, QString("Enter name for Radio 2:"));
            QCOMPARE(start, QString("Old Name"));
            QCOMPARE(RadioTile(2)->Caption(), QString("FT-1000"));
            // A hold renames without toggling, so radio 2 stays in use and green.
            QVERIFY(fmRadios->RadioEnabled[2]);
            QVERIFY(HasScheme(RadioTile(2), SchemeGreen));
        } else {
            QCOMPARE(RadioTile(2)->Caption(), QString("Old Name"));
            // A tap toggles: radio 2 was in use by default and is now off.
            QVERIFY(!fmRadios->RadioEnabled[2]);
            QVERIFY(HasScheme(RadioTile(2), SchemeNormal));
        }
        // The other radios are untouched either way.
        for (int r : {1, 3, 4})
            QVERIFY(fmRadios->RadioEnabled[r]);
    }

    // Through the running timer, as the operator holds the tile.
    void holdThroughTheRunningTimer()
    {
        Start("");
        // Restarts the timer that Start stopped, so real 100 ms ticks drive the hold.
        fmRadios->Timer1.start();
        ModalWatch watch(Answer("IC-7610", true));
        QTest::mousePress(RadioTile(4), Qt::LeftButton);
        // About ten real ticks, one second, bring the count to zero; the five-second limit only
        // bounds a slow run.
        QTRY_COMPARE_WITH_TIMEOUT(fmRadios->HoldTicks, 0, 5000);
        QTest::mouseRelease(RadioTile(4), Qt::LeftButton);
        QVERIFY(watch.Seen);
        QCOMPARE(RadioTile(4)->Caption(), QString("IC-7610"));
        QVERIFY(fmRadios->RadioEnabled[4]);
    }

    void quickTapsToggle()
    {
        Start("");
        // Taps of 2, 0 and 5 ticks are all under ten, so each toggles radio 3: off, on, off again.
        PressFor(RadioTile(3), 2);
        QVERIFY(HasScheme(RadioTile(3), SchemeNormal));
        PressFor(RadioTile(3), 0);
        QVERIFY(HasScheme(RadioTile(3), SchemeGreen));
        PressFor(RadioTile(3), 5);
        // Close writes the final state: radio 3 off after three toggles, radio 1 untouched and in
        // use.
        fmRadios->btnCloseClick();
        TIniFile ini(IniFileName);
        QCOMPARE(ini.ReadString("Main", "Radio3", "?"), QString("0"));
        QCOMPARE(ini.ReadString("Main", "Radio1", "?"), QString("1"));
    }

    void cancelledPromptChangesNothing()
    {
        Start("[Names]\nRadio1=Main Rig\n");
        ModalWatch watch(Answer("Something else", false));
        // Exactly ten ticks is the shortest hold, so the prompt opens and is then cancelled.
        PressFor(RadioTile(1), 10);
        QVERIFY(watch.Seen);
        QCOMPARE(RadioTile(1)->Caption(), QString("Main Rig"));
        QVERIFY(fmRadios->RadioEnabled[1]);
        fmRadios->btnCloseClick();
        // Close still writes the name, unchanged.
        QVERIFY(TestSupport::ReadIni().contains("[Names]\nRadio1=Main Rig\n"));
    }

    // A tile with a number outside 1 to 4 does nothing, tap or hold.
    void tagOutsideTheRadios_data()
    {
        QTest::addColumn<int>("tag");
        QTest::newRow("0") << 0;
        QTest::newRow("5") << 5;
        QTest::newRow("-1") << -1;
    }
    void tagOutsideTheRadios()
    {
        QFETCH(int, tag);
        Start("");
        // Renumbers tile 2, so its handlers see a tag that indexes no radio.
        RadioTile(2)->setTag(tag);
        // Cancels any window that does open, so a stray prompt cannot block the test, while Seen
        // still records it.
        ModalWatch watch([](QWidget *w) { static_cast<TForm *>(w)->CloseWith(mrCancel); });
        // Both a tap and a twelve-tick hold are tried on the renumbered tile.
        PressFor(RadioTile(2), 0);
        PressFor(RadioTile(2), 12);
        QVERIFY(!watch.Seen);
        for (int r = 1; r <= 4; ++r)
            QVERIFY(fmRadios->RadioEnabled[r]);
        QCOMPARE(RadioTile(2)->Caption(), QString("Radio 2"));
    }

    void optionTiles()
    {
        Start("");
        // Emitting OnClick toggles the option directly, with no press and no timer involved.
        emit R()->btnAutoBandChange->OnClick(R()->btnAutoBandChange);
        QVERIFY(!fmRadios->AutoBandChange);
        QVERIFY(HasScheme(R()->btnAutoBandChange, SchemeNormal));
        QVERIFY(HasScheme(R()->btnShowBandChange, SchemeSkyBlue));
        // Three toggles of the show option leave it off, the opposite of its default.
        emit R()->btnShowBandChange->OnClick(R()->btnShowBandChange);
        emit R()->btnShowBandChange->OnClick(R()->btnShowBandChange);
        emit R()->btnShowBandChange->OnClick(R()->btnShowBandChange);
        QVERIFY(!fmRadios->ShowBandChange);
        QVERIFY(HasScheme(R()->btnShowBandChange, SchemeNormal));
        // The option tiles know no hold.
        QTest::mousePress(R()->btnAutoBandChange, Qt::LeftButton);
        for (int i = 0; i < 20; ++i)
            fmRadios->Timer1Timer();
        ModalWatch watch([](QWidget *w) { static_cast<TForm *>(w)->CloseWith(mrCancel); });
        // The release after twenty ticks acts as a plain click: no prompt opens, and the auto
        // option toggles back on.
        QTest::mouseRelease(R()->btnAutoBandChange, Qt::LeftButton);
        QVERIFY(!watch.Seen);
        QVERIFY(fmRadios->AutoBandChange);
    }

    // All ten keys at every Close, in their order: the four in-use flags,
    // the four names, then the two options.
    void closeWritesTheTenKeysInOrder_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("expected");
        // With no file both sections are created, Main first, with the keys in the fixed order.
        QTest::newRow("no file")
            << ""
            << "[Main]\nRadio1=1\nRadio2=1\nRadio3=1\nRadio4=1\nAutoBandChange=1\nShowBandChange=1\n"
               "[Names]\nRadio1=Radio 1\nRadio2=Radio 2\nRadio3=Radio 3\nRadio4=Radio 4\n";
        QTest::newRow("other keys kept")
            << NoKeysWritten
            << QString(NoKeysWritten) +
                   "[Main]\nRadio1=1\nRadio2=1\nRadio3=1\nRadio4=1\nAutoBandChange=1\nShowBandChange=1\n"
                   "[Names]\nRadio1=Radio 1\nRadio2=Radio 2\nRadio3=Radio 3\nRadio4=Radio 4\n";
        // Keys already present keep their place and value, missing ones are appended to the end of
        // their section in the fixed order, and the sections keep their order in the file.
        QTest::newRow("stored values written back in place")
            << "[Names]\nRadio3=Third\n[Main]\nShowBandChange=0\nRadio2=0\n"
            << "[Names]\nRadio3=Third\nRadio1=Radio 1\nRadio2=Radio 2\nRadio4=Radio 4\n"
               "[Main]\nShowBandChange=0\nRadio2=0\nRadio1=1\nRadio3=1\nRadio4=1\nAutoBandChange=1\n";
    }
    void closeWritesTheTenKeysInOrder()
    {
        QFETCH(QString, ini);
        QFETCH(QString, expected);
        Start(ini);
        // The main window's own keys are not this dialog's to write.
        TestSupport::WriteIni(ini);
        int result = mrNone;
        {
            // Clicks Close from inside the modal loop; the block ends the watch before the file is
            // read.
            ModalWatch watch([](QWidget *) { QTest::mouseClick(R()->btnClose, Qt::LeftButton); });
            result = fmRadios->ShowModal();
        }
        // Leaving by the Close button ends ShowModal with mrClose.
        QCOMPARE(result, int(mrClose));
        QCOMPARE(TestSupport::ReadIni(), expected);
    }

    // Memory, not the file, is what the dialog shows and stores.
    void reopeningShowsTheLastClose()
    {
        Start("");
        // Changes before the first Close: radio 1 tapped off, the auto option turned off, radio 2
        // renamed by a hold.
        PressFor(RadioTile(1), 0);
        emit R()->btnAutoBandChange->OnClick(R()->btnAutoBandChange);
        {
            ModalWatch watch(Answer("Rig A", true));
            PressFor(RadioTile(2), 10);
        }
        fmRadios->btnCloseClick();
        // Rewrites the file behind the dialog with values that contradict what it holds.
        TestSupport::WriteIni("[Main]\nRadio1=1\nAutoBandChange=1\n[Names]\nRadio2=Edited\n");
        bool optionShownOff = false;
        {
            ModalWatch watch([&](QWidget *) {
                // Checked while the dialog is shown: it draws the auto option from memory, off,
                // not from the file's 1.
                optionShownOff = HasScheme(R()->btnAutoBandChange, SchemeNormal);
                QTest::mouseClick(R()->btnClose, Qt::LeftButton);
            });
            fmRadios->ShowModal();
        }
        QVERIFY(optionShownOff);
        TIniFile ini(IniFileName);
        // The second Close writes memory back over the edited file.
        QCOMPARE(ini.ReadString("Main", "Radio1", "?"), QString("0"));
        QCOMPARE(ini.ReadString("Main", "AutoBandChange", "?"), QString("0"));
        QCOMPARE(ini.ReadString("Names", "Radio2", "?"), QString("Rig A"));
        QVERIFY(HasScheme(RadioTile(1), SchemeNormal));
    }

    // Every way out stores what the dialog holds, so memory and file agree
    // however the dialog was left.
    void closeByTheWindowSystemStores_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("window close (Alt+F4)") << "window";
        QTest::newRow("QWidget::close") << "widget";
        QTest::newRow("close event") << "event";
    }
    void closeByTheWindowSystemStores()
    {
        QFETCH(QString, how);
        Start("[Names]\nRadio4=Old\n");
        fmRadios->Timer1.stop();
        int result = mrNone;
        {
            // Every change is made inside the modal loop: radio 3 off, the show option off, and
            // radio 4 renamed through a nested prompt answer.
            ModalWatch watch([&](QWidget *) {
                PressFor(RadioTile(3), 0);
                emit R()->btnShowBandChange->OnClick(R()->btnShowBandChange);
                {
                    ModalWatch prompt(Answer("Rig D", true));
                    PressFor(RadioTile(4), 10);
                }
                // The three rows leave by the platform window, by QWidget::close and by a bare
                // close event.
                if (how == "window") {
                    QVERIFY(fmRadios->windowHandle());
                    fmRadios->windowHandle()->close();
                } else if (how == "widget") {
                    fmRadios->close();
                } else {
                    QCloseEvent e;
                    QApplication::sendEvent(fmRadios, &e);
                }
            });
            result = fmRadios->ShowModal();
        }
        QVERIFY(!fmRadios->isVisible());
        // Whatever the route, ShowModal still ends with mrClose.
        QCOMPARE(result, int(mrClose));
        TIniFile ini(IniFileName);
        // File and memory must agree on every in-use flag and every name.
        for (int r = 1; r <= 4; ++r) {
            QCOMPARE(ini.ReadString("Main", "Radio" + QString::number(r), "?"),
                     QString(fmRadios->RadioEnabled[r] ? "1" : "0"));
            QCOMPARE(ini.ReadString("Names", "Radio" + QString::number(r), "?"), RadioTile(r)->Caption());
        }
        QCOMPARE(ini.ReadString("Main", "Radio3", "?"), QString("0"));
        QCOMPARE(ini.ReadString("Names", "Radio4", "?"), QString("Rig D"));
        QCOMPARE(ini.ReadString("Main", "AutoBandChange", "?"), QString("1"));
        QCOMPARE(ini.ReadString("Main", "ShowBandChange", "?"), QString("0"));
    }

    // Escape does not leave the dialog around its store.
    void escapeDoesNotClose()
    {
        Start("");
        // Shown without a modal loop, so the key press is handled and the test carries on.
        fmRadios->show();
        QTest::keyClick(fmRadios, Qt::Key_Escape);
        QVERIFY(fmRadios->isVisible());
        // The Close button is what hides it.
        fmRadios->btnCloseClick();
        QVERIFY(!fmRadios->isVisible());
    }
};

QTEST_MAIN(TestRadios)
#include "tst_radios.moc"
