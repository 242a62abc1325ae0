// The setup menu: its tiles and groups, the colours of a showing, the mode,
// size and Touch tiles acting at once, the visibility of "Targets" and
// "Default Antennas", the link window beside it, every dialog tile, and the
// end of the program by Terminate.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "console/StationHelpers.h"
#include "link/Comm.h"
#include "platform/TBCPanel.h"
#include "platform/TIniFile.h"
#include "prompts/Confirm.h"
#include "prompts/Notifier.h"
#include "setup/Menu.h"
#include "setup/ModalWatch.h"
#include "setup/Radios.h"
#include "setup/SwitchConfig.h"
#include "support/CaptionFit.h"
#include "support/RecordingPort.h"
#include "support/TestSupport.h"
#include "support/TileFit.h"
#include "ui_TfmComm.h"
#include "ui_TfmConfirm.h"
#include "ui_TfmMain.h"
#include "ui_TfmMenu.h"
#include "ui_TfmNotifier.h"
#include "ui_TfmRadios.h"
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QWindow>
#include <QtTest>

using StationHelpers::HasScheme;
using StationHelpers::U;

namespace {
Ui::TfmMenu *M()
{
    return fmMenu->ui.get();
}

TBCPanel *Tile(const QString &name)
{
    auto *t = fmMenu->findChild<TBCPanel *>(name);
    if (!t)
        qFatal("no tile %s", qPrintable(name));
    return t;
}

void Tap(TBCPanel *t)
{
    QTest::mouseClick(t, Qt::LeftButton);
}

// Opens the menu from the console's setup tile, runs `inMenu` while it is
// shown, and returns the menu's modal result. `inMenu` closes the menu.
int InMenu(const std::function<void()> &inMenu)
{
    ModalWatch watch([&](QWidget *) { inMenu(); });
    fmMain->BtnSetupClick();
    if (!watch.Seen)
        qWarning("the menu did not open");
    return fmMenu->ModalResult();
}

void CloseMenu()
{
    QTest::mouseClick(M()->btnClose, Qt::LeftButton);
}

QString Key(const QString &key)
{
    TIniFile ini(IniFileName);
    return ini.ReadString("Main", key, "(none)");
}

// Lets the notice count itself out, one tick of its timer per call; returns
// the ticks it took to close.
int RunNoticeOut()
{
    fmNotifier->Timer1.stop();
    int ticks = 0;
    while (fmNotifier->isVisible() && ticks < 100) {
        fmNotifier->Timer1Timer();
        ++ticks;
    }
    return ticks;
}

// Counts the mouse presses that reach a widget.
class PressCounter : public QObject
{
public:
    int Presses = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress)
            ++Presses;
        return false;
    }
};

// A click as the window system delivers it, so that a window shut out by a
// modal one does not get it.
void ClickThroughWindow(QWidget *w)
{
    QWindow *win = w->window()->windowHandle();
    QVERIFY(win);
    const QPoint at = w->mapTo(w->window(), w->rect().center());
    QTest::mouseClick(win, Qt::LeftButton, Qt::NoModifier, at);
}
} // namespace

class TestMenu : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    void tiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("Comm") << "btnComm"
                              << "Comm" << 0 << ""
                              << "sky";
        QTest::newRow("Radios") << "btnRadios"
                                << "Radios" << 0 << ""
                                << "sky";
        QTest::newRow("Macros") << "btnMacros"
                                << "Macros" << 0 << ""
                                << "sky";
        QTest::newRow("Status") << "btnStatus"
                                << "Status" << 0 << ""
                                << "yellow";
        QTest::newRow("Terminate") << "btnTerminate"
                                   << "Terminate" << 0 << ""
                                   << "red";
        QTest::newRow("Macro") << "btnMacroMode"
                               << "Macro" << 0 << "gbOpMode"
                               << "normal";
        QTest::newRow("Direct") << "btnDirectMode"
                                << "Direct" << 0 << "gbOpMode"
                                << "normal";
        QTest::newRow("Targets") << "btnTarget"
                                 << "Targets" << 0 << "gbOpMode"
                                 << "orange";
        QTest::newRow("600") << "btn480"
                             << "600" << 600 << "gbSize"
                             << "normal";
        QTest::newRow("800") << "btn800"
                             << "800" << 800 << "gbSize"
                             << "normal";
        QTest::newRow("1024") << "btn1024"
                              << "1024" << 1024 << "gbSize"
                              << "normal";
        QTest::newRow("1280") << "btn1280"
                              << "1280" << 1280 << "gbSize"
                              << "normal";
        QTest::newRow("Touch") << "btnTouch"
                               << "Touch" << 0 << "gbSize"
                               << "normal";
        QTest::newRow("Basic") << "btnBasic"
                               << "Basic" << 0 << "gbSwitch"
                               << "orange";
        QTest::newRow("Advanced") << "btnAdvanced"
                                  << "Advanced" << 0 << "gbSwitch"
                                  << "orange";
        QTest::newRow("Default Antennas") << "btnAntennas"
                                          << "Default Antennas" << 0 << "gbDevices"
                                          << "yellow";
        QTest::newRow("Relay Controller") << "btnRelayDriver"
                                          << "Relay Controller" << 0 << "gbDevices"
                                          << "yellow";
        QTest::newRow("Universal Controller") << "btnUniController"
                                              << "Universal Controller" << 0 << "gbDevices"
                                              << "yellow";
    }
    // After creation, before any showing: the fixed colours are set, the
    // mode, size and Touch tiles are still as laid out.
    void tiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, tag);
        QFETCH(QString, group);
        QFETCH(QString, scheme);
        StationHelpers::Start("[Main]\nAppWidth=1024\n");
        TBCPanel *t = Tile(name);
        QCOMPARE(t->Caption(), caption);
        QCOMPARE(t->Tag(), tag);
        QCOMPARE(t->parentWidget()->objectName(), group.isEmpty() ? QString("TfmMenu") : group);
        const std::map<QString, TGradient> schemes{{"sky", SchemeSkyBlue},
                                                   {"yellow", SchemeYellow},
                                                   {"red", SchemeRed},
                                                   {"orange", SchemeOrange},
                                                   {"normal", SchemeNormal}};
        QVERIFY(HasScheme(t, schemes.at(scheme)));
        QVERIFY(!t->isHidden());
    }

    void groupsAndWindow()
    {
        StationHelpers::Start("[Main]\nAppWidth=800\n");
        QCOMPARE(fmMenu->windowTitle(), QString("Setup"));
        QCOMPARE(M()->gbOpMode->title(), QString("Op Mode"));
        QCOMPARE(M()->gbSize->title(), QString("Window Size"));
        QCOMPARE(M()->gbDevices->title(), QString("Configure Devices"));
        QCOMPARE(M()->gbSwitch->title(), QString("Antenna Switch"));
        QCOMPARE(M()->gbSwitch->parentWidget(), M()->gbDevices);
        // Group boxes in the size class's plain font.
        for (QGroupBox *g : {M()->gbOpMode, M()->gbSize, M()->gbDevices, M()->gbSwitch}) {
            QCOMPARE(g->font().pointSize(), 10);
            QVERIFY(!g->font().bold());
        }
        QCOMPARE(M()->btnClose->text(), QString("Close"));
        QVERIFY(!(fmMenu->windowFlags() & Qt::WindowCloseButtonHint));
        // It ends through Close or Terminate, not by Escape.
        fmMenu->show();
        QTest::keyClick(fmMenu, Qt::Key_Escape);
        QVERIFY(fmMenu->isVisible());
        fmMenu->hide();
        // Scaled with the other windows.
        QCOMPARE(fmMenu->width(), qRound(650 * 0.78));
    }

    // Every caption whole in its tile, in each size class's fonts.
    void captionsFit_data() { CaptionFit::SizeClassRows(); }
    void captionsFit()
    {
        QFETCH(int, width);
        StationHelpers::Start(QString("[Main]\nAppWidth=%1\n").arg(width));
        InMenu([]() {
            for (TBCPanel *t : fmMenu->findChildren<TBCPanel *>()) {
                QString why;
                QVERIFY2(CaptionFits(t, &why), qPrintable(why));
                QVERIFY(fmMenu->rect().contains(t->geometry().translated(t->parentWidget()->mapTo(fmMenu, QPoint()))));
            }
            CloseMenu();
        });
    }

    void showingFollowsTheSettings_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<bool>("macro");
        QTest::addColumn<QString>("sizeTile"); // empty: none highlighted
        QTest::addColumn<bool>("touch");
        QTest::newRow("no settings file") << "" << false << "btn480" << false;
        QTest::newRow("macro, 1024, touch") << "[Main]\nMacroMode=1\nAppWidth=1024\nTouchscreen=1\n"
                                            << true << "btn1024" << true;
        QTest::newRow("800") << "[Main]\nAppWidth=800\nMacroMode=0\n" << false << "btn800" << false;
        QTest::newRow("1280") << "[Main]\nAppWidth=1280\n" << false << "btn1280" << false;
        QTest::newRow("480 highlights none") << "[Main]\nAppWidth=480\n" << false << "" << false;
        QTest::newRow("unreadable width reads as 600") << "[Main]\nAppWidth=abc\n" << false << "btn480" << false;
    }
    void showingFollowsTheSettings()
    {
        QFETCH(QString, ini);
        QFETCH(bool, macro);
        QFETCH(QString, sizeTile);
        QFETCH(bool, touch);
        StationHelpers::Start(ini);
        InMenu([&]() {
            QVERIFY(HasScheme(M()->btnMacroMode, macro ? SchemeGreen : SchemeNormal));
            QVERIFY(HasScheme(M()->btnDirectMode, macro ? SchemeNormal : SchemeGreen));
            QCOMPARE(M()->btnAntennas->isVisible(), !macro);
            QVERIFY(M()->btnTarget->isVisible());
            for (const char *n : {"btn480", "btn800", "btn1024", "btn1280"})
                QVERIFY2(HasScheme(Tile(n), n == sizeTile ? SchemeOrange : SchemeNormal), n);
            QVERIFY(HasScheme(M()->btnTouch, touch ? SchemeGreen : SchemeNormal));
            CloseMenu();
        });
    }

    // The showing reads the file, whatever the shared state says.
    void showingReadsTheFile()
    {
        StationHelpers::Start("");
        TestSupport::WriteIni("[Main]\nMacroMode=1\nTouchscreen=1\nAppWidth=1280\n");
        InMenu([]() {
            QVERIFY(!MacroMode);
            QVERIFY(HasScheme(M()->btnMacroMode, SchemeGreen));
            QVERIFY(HasScheme(M()->btn1280, SchemeOrange));
            QVERIFY(HasScheme(M()->btnTouch, SchemeGreen));
            CloseMenu();
        });
    }

    // Each tile writes its one key and changes its shared variable at once,
    // while the menu is still open; the console follows at the menu's close.
    void tileActsAtOnce_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("macro");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("touch");
        QTest::newRow("Macro from Direct") << ""
                                           << "btnMacroMode"
                                           << "MacroMode"
                                           << "1" << true << 600 << false;
        QTest::newRow("Direct from Macro") << "[Main]\nMacroMode=1\n"
                                           << "btnDirectMode"
                                           << "MacroMode"
                                           << "0" << false << 600 << false;
        QTest::newRow("Macro in Macro mode") << "[Main]\nMacroMode=1\n"
                                             << "btnMacroMode"
                                             << "MacroMode"
                                             << "1" << true << 600 << false;
        QTest::newRow("Direct in Direct mode writes the key") << ""
                                                              << "btnDirectMode"
                                                              << "MacroMode"
                                                              << "0" << false << 600 << false;
        QTest::newRow("800") << ""
                             << "btn800"
                             << "AppWidth"
                             << "800" << false << 800 << false;
        QTest::newRow("1024 from 800") << "[Main]\nAppWidth=800\n"
                                       << "btn1024"
                                       << "AppWidth"
                                       << "1024" << false << 1024 << false;
        QTest::newRow("1280 in Macro mode") << "[Main]\nMacroMode=1\n"
                                            << "btn1280"
                                            << "AppWidth"
                                            << "1280" << true << 1280 << false;
        QTest::newRow("600 from 480") << "[Main]\nAppWidth=480\n"
                                      << "btn480"
                                      << "AppWidth"
                                      << "600" << false << 600 << false;
        QTest::newRow("the highlighted size again") << "[Main]\nAppWidth=1280\n"
                                                    << "btn1280"
                                                    << "AppWidth"
                                                    << "1280" << false << 1280 << false;
        QTest::newRow("Touch on") << ""
                                  << "btnTouch"
                                  << "Touchscreen"
                                  << "1" << false << 600 << true;
        QTest::newRow("Touch off") << "[Main]\nTouchscreen=1\n"
                                   << "btnTouch"
                                   << "Touchscreen"
                                   << "0" << false << 600 << false;
    }
    void tileActsAtOnce()
    {
        QFETCH(QString, ini);
        QFETCH(QString, tile);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, macro);
        QFETCH(int, width);
        QFETCH(bool, touch);
        StationHelpers::Start(ini);
        const int scaleAtStart = ScalePercent;
        const QString titleAtStart = U()->gbAntennas->title();
        const bool sizeTile = key == "AppWidth";
        QStringList others{"MacroMode", "AppWidth", "Touchscreen"};
        others.removeAll(key);
        QMap<QString, QString> before;
        for (const QString &k : others)
            before[k] = Key(k);

        QString notice;
        int noticeTicks = 0;
        bool noticeSeen = false;
        const int result = InMenu([&]() {
            ModalWatch watch([&](QWidget *) {
                notice = fmNotifier->ui->Label1->text();
                noticeTicks = RunNoticeOut();
            });
            Tap(Tile(tile));
            noticeSeen = watch.Seen == fmNotifier;
            QVERIFY(!watch.Seen || watch.Seen == fmNotifier);
            // At once: in the file and in the shared state, menu still open.
            QVERIFY(fmMenu->isVisible());
            QCOMPARE(Key(key), value);
            for (const QString &k : others)
                QCOMPARE(Key(k), before[k]);
            QCOMPARE(MacroMode, macro);
            QCOMPARE(AppWidth, width);
            QCOMPARE(Touchscreen, touch);
            // The tiles show it.
            QVERIFY(HasScheme(M()->btnMacroMode, macro ? SchemeGreen : SchemeNormal));
            QVERIFY(HasScheme(M()->btnDirectMode, macro ? SchemeNormal : SchemeGreen));
            QVERIFY(HasScheme(M()->btnTouch, touch ? SchemeGreen : SchemeNormal));
            for (const char *n : {"btn480", "btn800", "btn1024", "btn1280"})
                QVERIFY2(HasScheme(Tile(n), Tile(n)->Tag() == width ? SchemeOrange : SchemeNormal), n);
            // The console waits for the menu to close.
            QCOMPARE(U()->gbAntennas->title(), titleAtStart);
            CloseMenu();
        });
        QCOMPARE(result, int(mrClose));
        QCOMPARE(noticeSeen, sizeTile);
        if (sizeTile) {
            QCOMPARE(notice, QString("Program must be restarted for new size to be applied"));
            QCOMPARE(noticeTicks, 7);
            // The new class styles tiles restyled from now on; the scale
            // waits for the next start.
            const std::map<int, int> captionHeight{{600, 12}, {800, 14}, {1024, 18}, {1280, 22}};
            QCOMPARE(Tile(tile)->FontHeight(), captionHeight.at(width));
        }
        QCOMPARE(ScalePercent, scaleAtStart);
        QCOMPARE(U()->gbAntennas->title(), macro ? QString("Macros") : QString("Main Antennas    (Hold to set name)"));
    }

    // The size handler acts for a tile only.
    void sizeHandlerWithoutATile()
    {
        StationHelpers::Start("[Main]\nAppWidth=800\n");
        const QString fileBefore = TestSupport::ReadIni();
        QObject notATile;
        ModalWatch notice([](QWidget *) { RunNoticeOut(); });
        fmMenu->btn480Click(&notATile);
        fmMenu->btn480Click(nullptr);
        QVERIFY(!notice.Seen);
        QCOMPARE(AppWidth, 800);
        QCOMPARE(TestSupport::ReadIni(), fileBefore);
    }

    // "Targets" moves with the mode taps only; "Default Antennas" with the
    // taps and with every showing.
    void visibilityAfterAStartInMacroMode()
    {
        StationHelpers::Start("[Main]\nMacroMode=1\n");
        InMenu([]() {
            QVERIFY(!M()->btnAntennas->isVisible());
            QVERIFY(M()->btnTarget->isVisible());
            Tap(M()->btnMacroMode);
            QVERIFY(!M()->btnTarget->isVisible());
            QVERIFY(!M()->btnAntennas->isVisible());
            CloseMenu();
        });
        InMenu([]() {
            QVERIFY(!M()->btnTarget->isVisible());
            QVERIFY(!M()->btnAntennas->isVisible());
            CloseMenu();
        });
        // Set back to Direct by hand: the showing brings "Default Antennas"
        // back, "Targets" stays hidden until the Direct tile.
        TestSupport::WriteIni("[Main]\nMacroMode=0\n");
        InMenu([]() {
            QVERIFY(M()->btnAntennas->isVisible());
            QVERIFY(!M()->btnTarget->isVisible());
            Tap(M()->btnDirectMode);
            QVERIFY(M()->btnAntennas->isVisible());
            QVERIFY(M()->btnTarget->isVisible());
            CloseMenu();
        });
    }

    void visibilityAfterAStartInDirectMode()
    {
        StationHelpers::Start("");
        InMenu([]() {
            QVERIFY(M()->btnAntennas->isVisible());
            QVERIFY(M()->btnTarget->isVisible());
            Tap(M()->btnMacroMode);
            QVERIFY(!M()->btnAntennas->isVisible());
            QVERIFY(!M()->btnTarget->isVisible());
            Tap(M()->btnDirectMode);
            QVERIFY(M()->btnAntennas->isVisible());
            QVERIFY(M()->btnTarget->isVisible());
            CloseMenu();
        });
        // Macro mode set by hand: the showing hides "Default Antennas" only.
        TestSupport::WriteIni("[Main]\nMacroMode=1\n");
        InMenu([]() {
            QVERIFY(!M()->btnAntennas->isVisible());
            QVERIFY(M()->btnTarget->isVisible());
            CloseMenu();
        });
    }

    void terminateAnsweredNo()
    {
        StationHelpers::Start("[Names]\nRadio1=Rig\n");
        const QString fileBefore = TestSupport::ReadIni();
        QString line1, line2;
        bool menuStayed = false;
        const int result = InMenu([&]() {
            {
                ModalWatch watch([&](QWidget *) {
                    line1 = fmConfirm->ui->Label1->text();
                    line2 = fmConfirm->ui->Label2->text();
                    QTest::mouseClick(fmConfirm->ui->btnYes1, Qt::LeftButton);
                });
                Tap(M()->btnTerminate);
                QCOMPARE(watch.Seen, fmConfirm);
            }
            menuStayed = fmMenu->isVisible() && QApplication::activeModalWidget() == fmMenu;
            CloseMenu();
        });
        QCOMPARE(line1, QString("Do you wish to close the application?"));
        QCOMPARE(line2, QString());
        QVERIFY(menuStayed);
        QCOMPARE(result, int(mrClose));
        QCOMPARE(TestSupport::ReadIni(), fileBefore);
        QVERIFY(!fmMain->Closed);
        QVERIFY(fmComm->Timer1.isActive());
    }

    // Yes closes the main window, which ends the program (the entry routine
    // quits on its finished signal); the menu's showing ends with it and
    // the console reads nothing back.
    void terminateAnsweredYes()
    {
        StationHelpers::Start("[Names]\nRadio1=Rig\n");
        fmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmMain));
        fmMain->MonitorSwitch = 3;
        bool finished = false;
        connect(fmMain, &QDialog::finished, this, [&finished]() { finished = true; });
        InMenu([&]() {
            // Anything a reload would take over if it ran.
            TestSupport::WriteIni("[Main]\nMacroMode=1\n[Names]\nRadio1=Changed\n");
            ModalWatch watch([](QWidget *) { QTest::mouseClick(fmConfirm->ui->btnYes, Qt::LeftButton); });
            Tap(M()->btnTerminate);
            // Not reached while the menu is still open: the tap ended it.
            QVERIFY(!fmMenu->isVisible());
        });
        QVERIFY(finished);
        QVERIFY(fmMain->Closed);
        QVERIFY(!fmMain->isVisible());
        QVERIFY(!fmMenu->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        // The main window's close ran: link closed, window state saved.
        QVERIFY(!fmComm->Timer1.isActive());
        QCOMPARE(Key("MonitorSwitch"), QString("3"));
        QCOMPARE(Key("CurrentSwitch"), QString("1"));
        QVERIFY(Key("Left") != "(none)");
        // No reload after it.
        QCOMPARE(U()->btnRadio1->Caption(), QString("Rig"));
        QCOMPARE(U()->gbAntennas->title(), QString("Main Antennas    (Hold to set name)"));
        QCOMPARE(fmMain->MonitorSwitch, 3);
        QVERIFY(!MacroMode);
    }

    // The program as the entry routine runs it: its event loop ends when
    // Terminate is answered Yes, with the link window open and a notice
    // shown before.
    void terminateEndsTheEventLoop()
    {
        StationHelpers::Start("");
        EndProgramWithMainWindow();
        fmMain->show();
        bool reachedTerminate = false;
        ModalWatch watch([&](QWidget *) {
            Tap(M()->btnComm);
            {
                ModalWatch notice([](QWidget *) { RunNoticeOut(); });
                Tap(M()->btn800);
            }
            ModalWatch confirm([](QWidget *) { QTest::mouseClick(fmConfirm->ui->btnYes, Qt::LeftButton); });
            reachedTerminate = true;
            Tap(M()->btnTerminate);
        });
        QTimer::singleShot(0, qApp, []() { QTest::mouseClick(U()->btnSetup, Qt::LeftButton); });
        // Should the program not end, the test does, with another code.
        QTimer stuck;
        stuck.setSingleShot(true);
        connect(&stuck, &QTimer::timeout, qApp, []() { QCoreApplication::exit(99); });
        stuck.start(10000);
        const int rc = qApp->exec();
        QVERIFY(reachedTerminate);
        QCOMPARE(rc, 0);
        QVERIFY(fmMain->Closed);
        QVERIFY(!fmMenu->isVisible());
    }

    // Comm shows the link window beside the menu, usable while the menu is
    // open and still open and usable after it has closed.
    void linkWindowStaysOpen()
    {
        StationHelpers::Start("");
        fmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmMain));
        fmMain->MonitorSwitch = 2;
        PressCounter presses;
        fmComm->ui->ComListBox->viewport()->installEventFilter(&presses);
        const int result = InMenu([&]() {
            Tap(M()->btnComm);
            QVERIFY(fmComm->isVisible());
            QVERIFY(!fmComm->isModal());
            QCOMPARE(QApplication::activeModalWidget(), fmMenu);
            QVERIFY(QTest::qWaitForWindowExposed(fmComm));
            ClickThroughWindow(fmComm->ui->ComListBox->viewport());
            QCOMPARE(presses.Presses, 1);
            CloseMenu();
        });
        QCOMPARE(result, int(mrClose));
        // The console re-read its settings after Close.
        QCOMPARE(fmMain->MonitorSwitch, 1);
        QVERIFY(fmComm->isVisible());
        QVERIFY(!fmMenu->isVisible());
        ClickThroughWindow(fmComm->ui->ComListBox->viewport());
        QCOMPARE(presses.Presses, 2);
        // Its own Close hides it.
        QTest::mouseClick(fmComm->ui->btnClose, Qt::LeftButton);
        QVERIFY(!fmComm->isVisible());
    }

    // The other tiles show their dialog modally over the menu, which stays.
    void dialogTiles_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("window");
        QTest::newRow("Radios") << "btnRadios"
                                << "TfmRadios";
        QTest::newRow("Macros") << "btnMacros"
                                << "TfmMacros";
        QTest::newRow("Status") << "btnStatus"
                                << "TfmPresent";
        QTest::newRow("Targets") << "btnTarget"
                                 << "TfmDevices";
        QTest::newRow("Basic") << "btnBasic"
                               << "TfmSwitchConfig";
        QTest::newRow("Advanced") << "btnAdvanced"
                                  << "TfmSwitchConfig";
        QTest::newRow("Default Antennas") << "btnAntennas"
                                          << "TfmAntennas";
        QTest::newRow("Relay Controller") << "btnRelayDriver"
                                          << "TfmRelayConfig";
        QTest::newRow("Universal Controller") << "btnUniController"
                                              << "TfmUniController";
    }
    void dialogTiles()
    {
        QFETCH(QString, tile);
        QFETCH(QString, window);
        StationHelpers::Start("");
        QString shown;
        bool modal = false;
        InMenu([&]() {
            {
                ModalWatch watch([&](QWidget *w) {
                    shown = w->objectName();
                    modal = w->isModal();
                    static_cast<TForm *>(w)->CloseWith(mrClose);
                });
                Tap(Tile(tile));
            }
            QCOMPARE(QApplication::activeModalWidget(), fmMenu);
            CloseMenu();
        });
        QCOMPARE(shown, window);
        QVERIFY(modal);
    }

    // The two switch tiles prepare the dialog in their mode, which asks the
    // unit for that mode's configuration before the dialog shows.
    void switchTilesSetTheMode_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("Basic") << "btnBasic" << int(cmBasic) << QByteArray("[R21T0AH");
        QTest::newRow("Advanced") << "btnAdvanced" << int(cmAdvanced) << QByteArray("[R21T0BH0101]");
    }
    void switchTilesSetTheMode()
    {
        QFETCH(QString, tile);
        QFETCH(int, mode);
        QFETCH(QByteArray, request);
        StationHelpers::Start("");
        auto *port = new RecordingPort;
        fmComm->SetSerialPort(port);
        // The other mode first, so that the tile's own mode is a change.
        fmSwitchConfig->SetMode(mode == cmBasic ? cmAdvanced : cmBasic);
        port->TakeWritten();
        QByteArrayList before;
        int modeShown = -1;
        InMenu([&]() {
            {
                ModalWatch watch([&](QWidget *w) {
                    modeShown = fmSwitchConfig->Mode;
                    before = port->TakeWritten();
                    static_cast<TForm *>(w)->CloseWith(mrClose);
                });
                Tap(Tile(tile));
            }
            CloseMenu();
        });
        QCOMPARE(modeShown, mode);
        // The link's own keep-alive may fall in between on a slow machine;
        // it is not the tile's.
        before.removeIf([](const QByteArray &frame) { return frame.startsWith("[LINK]"); });
        QVERIFY2(!before.isEmpty() && before.first().startsWith(request), before.join(' ').constData());
    }

    // What the radio dialog stores reaches the console when the menu closes.
    void radioSetupReachesTheConsoleAtTheMenusClose()
    {
        StationHelpers::Start("");
        InMenu([]() {
            ModalWatch watch([](QWidget *) {
                QTest::mouseClick(fmRadios->ui->btnRadio2, Qt::LeftButton);
                QTest::mouseClick(fmRadios->ui->btnClose, Qt::LeftButton);
            });
            Tap(M()->btnRadios);
            QCOMPARE(watch.Seen, fmRadios);
            TIniFile ini(IniFileName);
            QVERIFY(!ini.ReadBool("Main", "Radio2", true));
            QVERIFY(!U()->btnRadio2->isHidden());
            CloseMenu();
        });
        QVERIFY(U()->btnRadio2->isHidden());
        QVERIFY(!fmMain->VisibleRadios[2]);
    }

    // End to end: the console starts in Direct mode, the operator switches
    // to Macro mode in the menu, and the next poll cycle broadcasts the
    // radios' state on the link.
    void macroModeReachesTheBus()
    {
        StationHelpers::Start("");
        auto *port = new RecordingPort;
        fmComm->SetSerialPort(port);
        auto broadcasts = [port](int ticks) {
            port->TakeWritten();
            for (int i = 0; i < ticks; ++i)
                fmMain->Timer1Timer();
            QStringList frames;
            for (const QByteArray &f : port->TakeWritten())
                if (f.startsWith("[RFAT14H") || f.startsWith("[RFAT15H"))
                    frames << QString::fromLatin1(f.left(8));
            return frames;
        };
        QVERIFY(broadcasts(62).isEmpty());
        ModalWatch watch([](QWidget *) {
            Tap(M()->btnMacroMode);
            CloseMenu();
        });
        QTest::mouseClick(U()->btnSetup, Qt::LeftButton);
        QVERIFY(watch.Seen);
        QCOMPARE(U()->gbAntennas->title(), QString("Macros"));
        const QStringList frames = broadcasts(62);
        QVERIFY2(frames.count("[RFAT14H") >= 2, qPrintable(frames.join(' ')));
        QVERIFY2(frames.count("[RFAT15H") >= 2, qPrintable(frames.join(' ')));
    }
};

QTEST_MAIN(TestMenu)
#include "tst_menu.moc"
