// The default place on a small primary screen: the 7-inch touch screen's
// 1024 by 600, with a larger monitor right of it. A window whose saved
// place lies on no screen opens at 50, 50 on the primary one as long as it
// lies wholly on it there; one too wide or too high for that is moved back
// onto it, as little as needed; one larger than the screen keeps its
// title row in the screen's corner.
#include "app/Forms.h"
#include "console/StationHelpers.h"
#include "support/ScreensMain.h"
#include "platform/TForm.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QtTest>
#include <unistd.h>

namespace {
const QByteArray Screens = R"({"screens": [
    {"name": "A touch", "x": 0, "y": 0, "width": 1024, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96},
    {"name": "B monitor", "x": 1024, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96}
]})";
const QRect Touch(0, 0, 1024, 600);
} // namespace

class TestWindowFallback : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), Touch); }
    void cleanup()
    {
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    void fallbackStaysOnThePrimaryScreen_data()
    {
        QTest::addColumn<QPoint>("saved");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("small window") << QPoint(5000, 50) << QSize(600, 350) << QPoint(50, 50);
        QTest::newRow("1024 x 550") << QPoint(5000, 50) << QSize(1024, 550) << QPoint(0, 50);
        QTest::newRow("1000 x 580, saved above every screen") << QPoint(50, -2000) << QSize(1000, 580)
                                                              << QPoint(24, 20);
        QTest::newRow("974 x 550, just fits at 50, 50") << QPoint(-4000, 0) << QSize(974, 550) << QPoint(50, 50);
        QTest::newRow("larger than the screen") << QPoint(5000, 5000) << QSize(1100, 700) << QPoint(0, 0);
    }
    void fallbackStaysOnThePrimaryScreen()
    {
        QFETCH(QPoint, saved);
        QFETCH(QSize, size);
        QFETCH(QPoint, expected);
        QCOMPARE(OnScreenPosition(QRect(saved, size), QPoint(50, 50)), expected);
    }

    // The main window itself, in each size class, saved off every screen:
    // wholly on the touch screen, or in its corner when larger.
    void mainWindowFallsBackOntoTheScreen_data()
    {
        QTest::addColumn<int>("appWidth");
        for (const int w : {600, 800, 1024, 1280})
            QTest::addRow("%d", w) << w;
    }
    void mainWindowFallsBackOntoTheScreen()
    {
        QFETCH(int, appWidth);
        StationHelpers::Start(QString("[Main]\nAppWidth=%1\nLeft=6000\nTop=50\n").arg(appWidth));
        fmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmMain));
        const QRect shown = fmMain->frameGeometry();
        const QString where =
            QString("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height());
        // Moved no further than it must from 50, 50; its top-left corner in
        // the screen's corner along a side where it is larger.
        auto along = [](int size, int room) { return size > room ? 0 : std::min(50, room - size); };
        QCOMPARE(shown.topLeft(), QPoint(along(shown.width(), Touch.width()), along(shown.height(), Touch.height())));
        if (shown.width() <= Touch.width() && shown.height() <= Touch.height())
            QVERIFY2(Touch.contains(shown), qPrintable(where));
    }
};

int main(int argc, char *argv[])
{
    return RunOnScreens<TestWindowFallback>(argc, argv, Screens, "tst_window_fallback");
}

#include "tst_window_fallback.moc"
