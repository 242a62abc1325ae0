// Windows on screens of known geometry, as the offscreen platform is told
// them: a primary screen of 1600 by 1000 at 0, 0, one of 1280 by 1024 left
// of it (at -1280, 0) and one of 1024 by 768 right of it. The main window
// opens where it was saved while the whole of it, frame and title row
// included, lies on one screen; partly off, it is moved onto the screen that
// holds most of it; on no screen, it opens at 50, 50 on the primary one, as
// after a monitor was removed; the close writes the place shown. Every dialog centred over the main window lies
// wholly on the screen it is centred on, with its frame.
#include "app/Forms.h"
#include "console/StationHelpers.h"
#include "support/ScreensMain.h"
#include "link/Comm.h"
#include "platform/TIniFile.h"
#include "prompts/Confirm.h"
#include "prompts/ErrorDlg.h"
#include "prompts/Input.h"
#include "prompts/Keyboard.h"
#include "prompts/Notifier.h"
#include "setup/Antennas.h"
#include "setup/Devices.h"
#include "setup/GetDevice.h"
#include "setup/Macros.h"
#include "setup/Menu.h"
#include "setup/Radios.h"
#include "setup/RelayConfig.h"
#include "setup/SwitchConfig.h"
#include "setup/UniControl.h"
#include "setup/present.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QtTest>
#include <unistd.h>

using namespace StationHelpers;

namespace {
// The offscreen platform orders its screens by name: the first is the
// primary one. (It moves a shown window with a frame 2 px short of a
// negative x, which a window system does not: the dialogs are tried on the
// screens at positive coordinates.)
const QByteArray Screens = R"({"screens": [
    {"name": "A primary", "x": 0, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96},
    {"name": "B left", "x": -1280, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96},
    {"name": "C right", "x": 1600, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96}
]})";
const QRect Primary(0, 0, 1600, 1000);
const QRect Left(-1280, 0, 1280, 1024);
const QRect Right(1600, 0, 1024, 768);
const QList<QRect> Areas = {Primary, Left, Right};

struct TDialog {
    const char *Name;
    std::function<TForm *()> Get;
};

QList<TDialog> Dialogs()
{
    return {
        {"link window", []() -> TForm * { return fmComm; }},
        {"macros", []() -> TForm * { return fmMacros; }},
        {"keyboard", []() -> TForm * { return fmKeyboard; }},
        {"switch dialog", []() -> TForm * { return fmSwitchConfig; }},
        {"universal controller", []() -> TForm * { return fmUniController; }},
        {"default antennas", []() -> TForm * { return fmAntennas; }},
        {"radio setup", []() -> TForm * { return fmRadios; }},
        {"relay dialog", []() -> TForm * { return fmRelayConfig; }},
        {"setup menu", []() -> TForm * { return fmMenu; }},
        {"notice", []() -> TForm * { return fmNotifier; }},
        {"error box", []() -> TForm * { return fmError; }},
        {"question", []() -> TForm * { return fmConfirm; }},
        {"target devices", []() -> TForm * { return fmDevices; }},
        {"device picker", []() -> TForm * { return fmGetDevice; }},
        {"input box", []() -> TForm * { return fmInput; }},
        {"devices detected", []() -> TForm * { return fmPresent; }},
    };
}

// Shown as the program shows it, and made the active window: some dialogs
// centre themselves when shown, others when they become active.
void Open(TForm *dialog)
{
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(dialog, &activate);
}

void Close(TForm *dialog)
{
    if (auto notice = qobject_cast<TfmNotifier *>(dialog))
        notice->Timer1.stop();
    dialog->hide();
}
} // namespace

class TestWindowPlace : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 3);
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), Primary);
        QCOMPARE(screens[1]->availableGeometry(), Left);
        QCOMPARE(screens[2]->availableGeometry(), Right);
    }

    void cleanup()
    {
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    // A place is given as a point less a part of the window's outer size
    // (frame and title row included), so that the rows hold for any frame:
    // (1600, 1000) less (1, 1) puts the window's outer corner on the primary
    // screen's last pixel.
    void mainWindowOpensOnAScreen_data()
    {
        QTest::addColumn<int>("appWidth");
        QTest::addColumn<QPoint>("saved");
        QTest::addColumn<QPointF>("savedLess");
        QTest::addColumn<QPoint>("expected");
        QTest::addColumn<QPointF>("expectedLess");
        const QPointF none(0, 0), whole(1, 1), wide(1, 0), high(0, 1);
        auto row = [](const char *name, QPoint saved, QPointF savedLess, QPoint expected, QPointF expectedLess,
                      int appWidth = 600) {
            QTest::newRow(name) << appWidth << saved << savedLess << expected << expectedLess;
        };
        auto kept = [&](const char *name, QPoint saved, QPointF savedLess) {
            row(name, saved, savedLess, saved, savedLess);
        };
        auto fallback = [&](const char *name, QPoint saved, QPointF savedLess = QPointF(0, 0)) {
            row(name, saved, savedLess, QPoint(50, 50), QPointF(0, 0));
        };
        // Wholly on one screen: kept.
        kept("on the primary screen", {300, 200}, none);
        kept("its first pixel", {0, 0}, none);
        kept("its outer corner on the primary's last pixel", {1600, 1000}, whole);
        kept("on the screen left of it", {-1000, 100}, none);
        kept("left screen, its first pixel", {-1280, 0}, none);
        kept("left screen, its last pixel", {0, 1024}, whole);
        kept("on the screen right of it", {1600, 0}, none);
        kept("right screen, its last pixel", {2624, 768}, whole);
        // Partly off: moved onto the screen holding most of it.
        row("its corner alone on the primary's last pixel", {1599, 999}, none, {1600, 1000}, whole);
        row("a pixel past the primary's bottom right", {1601, 1001}, whole, {1600, 1000}, whole);
        row("a pixel past the primary's bottom", {300, 1001}, high, {300, 1000}, high);
        row("a pixel left of the left screen", {-1281, 10}, none, {-1280, 10}, none);
        row("half off the primary, below it", {300, 1000}, {0, 0.5}, {300, 1000}, high);
        row("half off the primary, over the right screen's lower edge", {1600, 600}, {0.5, 0}, {1600, 600}, wide);
        row("half off the left screen, left of it", {-1280, 100}, {0.5, 0}, {-1280, 100}, none);
        row("half off the left screen, below it", {-900, 1024}, {0, 0.5}, {-900, 1024}, high);
        row("half off the right screen, right of it", {2624, 100}, {0.5, 0}, {2624, 100}, wide);
        row("half off the right screen, below it", {2000, 768}, {0, 0.5}, {2000, 768}, high);
        row("its corner alone on the right screen's last pixel", {2623, 767}, none, {2624, 768}, whole);
        row("left screen, below the primary", {-100, 1010}, none, {0, 1024}, whole);
        row("mostly on the left screen, the rest on the primary", {0, 100}, {0.75, 0}, {0, 100}, wide);
        row("mostly on the primary, the rest on the left screen", {0, 100}, {0.25, 0}, {0, 100}, none);
        // Larger than the right screen: its title row and left edge on it.
        row("wider than the right screen", {1700, 100}, none, {1600, 768}, high, 1280);
        // On no screen: the fallback.
        fallback("right of every screen", {3000, 50});
        fallback("left of every screen", {-3000, 50});
        fallback("just left of the left screen", {-1280, 10}, wide);
        fallback("far off", {99999, 99999});
        fallback("above every screen", {50, 0}, high);
        fallback("below the right screen", {1700, 768});
        fallback("just right of the right screen", {2624, 0});
        fallback("below the primary, right of the left screen", {100, 1010});
    }
    void mainWindowOpensOnAScreen()
    {
        QFETCH(int, appWidth);
        QFETCH(QPoint, saved);
        QFETCH(QPointF, savedLess);
        QFETCH(QPoint, expected);
        QFETCH(QPointF, expectedLess);
        // The window as shown, measured where it fits.
        const QString size = QString("[Main]\nAppWidth=%1\n").arg(appWidth);
        Start(size);
        fmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmMain));
        const QSize outer = fmMain->frameGeometry().size();
        QVERIFY(outer.width() > fmMain->width() && outer.height() > fmMain->height());
        TestSupport::DestroyStation();
        auto less = [&](QPoint at, QPointF part) {
            return at - QPoint(qRound(part.x() * outer.width()), qRound(part.y() * outer.height()));
        };
        saved = less(saved, savedLess);
        expected = less(expected, expectedLess);

        Start(size + QString("Left=%1\nTop=%2\n").arg(saved.x()).arg(saved.y()));
        QCOMPARE(fmMain->pos(), expected);
        fmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmMain));
        QCOMPARE(fmMain->pos(), expected);
        const QRect shown = fmMain->frameGeometry();
        QCOMPARE(shown.size(), outer);
        // Wholly on a screen, unless larger than it.
        const bool fits = std::any_of(Areas.begin(), Areas.end(), [&](const QRect &s) { return s.contains(shown); });
        QVERIFY2(
            fits || appWidth == 1280,
            qPrintable(QString("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
        fmMain->close();
        TIniFile settings(IniFileName);
        QCOMPARE(QPoint(settings.ReadInteger("Main", "Left", -1), settings.ReadInteger("Main", "Top", -1)), expected);
    }

    // Nothing saved, or nothing readable: the fallback.
    void mainWindowWithoutAPlace_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::newRow("nothing saved") << QString();
        QTest::newRow("unreadable values") << "[Main]\nLeft=abc\nTop=\n";
    }
    void mainWindowWithoutAPlace()
    {
        QFETCH(QString, ini);
        Start(ini);
        QCOMPARE(fmMain->pos(), QPoint(50, 50));
        fmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmMain));
        QCOMPARE(fmMain->pos(), QPoint(50, 50));
    }

    // With the main window in a corner of a screen, centred over it every
    // dialog would stand partly off that screen; it stands wholly on it.
    // Placed where it fits, it stands centred.
    void dialogsStayOnTheScreen_data()
    {
        QTest::addColumn<int>("dialog");
        QTest::addColumn<int>("appWidth");
        QTest::addColumn<QPoint>("mainAt");
        QTest::addColumn<QRect>("screen");
        const QList<TDialog> dialogs = Dialogs();
        for (int d = 0; d < dialogs.size(); ++d) {
            for (int width : {600, 800, 1024, 1280})
                QTest::addRow("%s, %d, top left", dialogs[d].Name, width) << d << width << QPoint(0, 0) << Primary;
            QTest::addRow("%s, bottom right", dialogs[d].Name) << d << 800 << QPoint(1400, 900) << Primary;
            QTest::addRow("%s, right screen's corner", dialogs[d].Name) << d << 600 << QPoint(2300, 600) << Right;
            QTest::addRow("%s, right screen's left edge", dialogs[d].Name) << d << 800 << QPoint(1500, 0) << Right;
            QTest::addRow("%s, where it fits", dialogs[d].Name) << d << 600 << QPoint(400, 300) << Primary;
        }
    }
    void dialogsStayOnTheScreen()
    {
        QFETCH(int, dialog);
        QFETCH(int, appWidth);
        QFETCH(QPoint, mainAt);
        QFETCH(QRect, screen);
        Start(QString("[Main]\nAppWidth=%1\n").arg(appWidth));
        fmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmMain));
        fmMain->move(mainAt);
        QCOMPARE(fmMain->pos(), mainAt);
        TForm *d = Dialogs()[dialog].Get();
        Open(d);
        const QRect m = fmMain->geometry();
        const QRect centred(m.x() + m.width() / 2 - d->width() / 2, m.y() + m.height() / 2 - d->height() / 2,
                            d->frameGeometry().width(), d->frameGeometry().height());
        const QRect at = d->frameGeometry();
        Close(d);
        QVERIFY2(screen.contains(at),
                 qPrintable(QString("%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())));
        if (screen.contains(centred))
            QCOMPARE(at.topLeft(), centred.topLeft());
    }
};

int main(int argc, char *argv[])
{
    return RunOnScreens<TestWindowPlace>(argc, argv, Screens, "tst_window_place");
}

#include "tst_window_place.moc"
