// Windows on screens of known geometry, as the offscreen platform is told
// them: a primary screen of 1600 by 1000 at 0, 0, one of 1280 by 1024 left
// of it (at -1280, 0) and one of 1024 by 768 right of it. The main window
// opens where it was saved while its corner lies on a screen, and otherwise
// at 50, 50 on the primary one, as after a monitor was removed; the close
// writes the place shown. Every dialog centred over the main window lies
// wholly on the screen it is centred on, with its frame.
#include "app/Forms.h"
#include "console/StationHelpers.h"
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

    void mainWindowOpensOnAScreen_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QPoint>("expected");
        auto saved = [](int left, int top) { return QString("[Main]\nLeft=%1\nTop=%2\n").arg(left).arg(top); };
        QTest::newRow("on the primary screen") << saved(1500, 900) << QPoint(1500, 900);
        QTest::newRow("its last pixel") << saved(1599, 999) << QPoint(1599, 999);
        QTest::newRow("its first pixel") << saved(0, 0) << QPoint(0, 0);
        QTest::newRow("on the screen left of it") << saved(-600, 100) << QPoint(-600, 100);
        QTest::newRow("left screen, below the primary") << saved(-100, 1010) << QPoint(-100, 1010);
        QTest::newRow("left screen, its first pixel") << saved(-1280, 0) << QPoint(-1280, 0);
        QTest::newRow("right of every screen") << saved(3000, 50) << QPoint(50, 50);
        QTest::newRow("left of every screen") << saved(-3000, 50) << QPoint(50, 50);
        QTest::newRow("far off") << saved(99999, 99999) << QPoint(50, 50);
        QTest::newRow("above every screen") << saved(50, -500) << QPoint(50, 50);
        QTest::newRow("on the screen right of it") << saved(1600, 0) << QPoint(1600, 0);
        QTest::newRow("right screen, its last pixel") << saved(2623, 767) << QPoint(2623, 767);
        QTest::newRow("below the right screen") << saved(1700, 768) << QPoint(50, 50);
        QTest::newRow("just right of the right screen") << saved(2624, 0) << QPoint(50, 50);
        QTest::newRow("just left of the left screen") << saved(-1281, 10) << QPoint(50, 50);
        QTest::newRow("below the primary, right of the left screen") << saved(100, 1010) << QPoint(50, 50);
        QTest::newRow("nothing saved") << QString() << QPoint(50, 50);
        QTest::newRow("unreadable values") << "[Main]\nLeft=abc\nTop=\n" << QPoint(50, 50);
    }
    void mainWindowOpensOnAScreen()
    {
        QFETCH(QString, ini);
        QFETCH(QPoint, expected);
        Start(ini);
        QCOMPARE(fmMain->pos(), expected);
        fmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmMain));
        QCOMPARE(fmMain->pos(), expected);
        fmMain->close();
        TIniFile settings(IniFileName);
        QCOMPARE(QPoint(settings.ReadInteger("Main", "Left", -1), settings.ReadInteger("Main", "Top", -1)), expected);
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
    const QString config = QDir::temp().filePath(QString("tst_window_place-%1.json").arg(::getpid()));
    {
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly) || f.write(Screens) != Screens.size())
            return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    int rc;
    {
        QApplication app(argc, argv);
        TestWindowPlace test;
        rc = QTest::qExec(&test, argc, argv);
    }
    QFile::remove(config);
    return rc;
}

#include "tst_window_place.moc"
