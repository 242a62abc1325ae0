// The main window as the operator sees it: the layout, the bindings of its
// tiles, the packet dispatch and the link LED.
#include "ui_TfmMain.h"
#include "console/StationHelpers.h"
#include "setup/RelayConfig.h"
#include "setup/SwitchConfig.h"
#include "setup/UniControl.h"
#include <QGroupBox>
#include <QtTest>

using namespace StationHelpers;

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    // A picture of the started window to look at, at the design size.
    void screenshot()
    {
        Start("[Main]\nAppWidth=" + qEnvironmentVariable("SHOT_WIDTH", "1024") + "\n[Names]\nRadio1=IC-7610\nRadio2=K3\n[Switch-1]\nAntenna-1=Yagi 20/15/10\n"
              "Antenna-2=Dipole 40\nAntenna-6=/\n[Macros-160]\nController1-2=2\nController2-2=4\n");
        fmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmMain));
        HoldDone();
        emit U()->btnAntenna2->OnClick(U()->btnAntenna2);
        fmMain->SwitchStatus[1][0] = 0x02;
        fmMain->ShowSwitchStatus(1);
        const QString path = QDir::tempPath() + "/tolvenar_main.png";
        QVERIFY(fmMain->grab().save(path));
        QVERIFY(QFileInfo(path).size() > 0);
    }

private:
    static void HoldDone() { fmMain->HoldCounter = 10; }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
