// The link window in process, on a recording port with tick-exact timing:
// creation and port choice, line assembly, reply waits, keep-alive, link
// state, and the device list.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "link/Comm.h"
#include "platform/SerialPortIdentity.h"
#include "platform/SerialPortScan.h"
#include "platform/TBCPanel.h"
#include "platform/TIniFile.h"
#include "platform/TLed.h"
#include "support/RecordingPort.h"
#include "support/StderrCapture.h"
#include "support/TestSupport.h"
#include "support/TickDriver.h"
#include "ui_TfmComm.h"
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <fcntl.h>
#include <grp.h>
#include <stdexcept>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A recording port that starts closed, can refuse to open, and tells when
// something is written.
class TestPort : public RecordingPort
{
public:
    TestPort() { Close(); }
    bool OpenSucceeds = true;
    int Opens = 0;
    int OpenedBaud = 0;
    QString OpenedDevice;
    std::function<void(const QByteArray &)> OnWrite;

    bool Open() override
    {
        ++Opens;
        OpenedBaud = BaudRate;
        OpenedDevice = Device;
        return OpenSucceeds && RecordingPort::Open();
    }
    bool WriteData(const QByteArray &bytes) override
    {
        const bool ok = RecordingPort::WriteData(bytes);
        if (OnWrite)
            OnWrite(bytes);
        return ok;
    }
    QByteArrayList Requests() const
    {
        QByteArrayList r;
        for (const QByteArray &w : Written)
            if (w.startsWith("[R"))
                r.append(w);
        return r;
    }
};

// Places on the USB bus, as the serial layer gives them.
const QString AdapterPlace = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.2/1-1.2:1.0";
const QString OtherPlace = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.3/1-1.3:1.0";

TPortIdentity UsbDevice(std::uint16_t vendor, std::uint16_t product, const QString &serial, const QString &place)
{
    TPortIdentity id;
    id.Found = id.HasUsb = true;
    id.VendorId = vendor;
    id.ProductId = product;
    id.SerialNumber = serial;
    id.UsbPlace = place;
    return id;
}

// The bus adapter of these tests, reached by its kernel name.
TPortIdentity BusAdapter()
{
    return UsbDevice(0x0403, 0x6001, "A50285BI", AdapterPlace);
}

// A pseudo-terminal or built-in UART, by its kernel name or through a link.
TPortIdentity WithoutUsb(bool viaSymlink)
{
    TPortIdentity id;
    id.Found = true;
    id.ViaSymlink = viaSymlink;
    return id;
}

bool IsLinkPacket(const TNetPacket &p)
{
    return p.Cmd == 1 && p.Dest == 0 && p.Source == 0 && p.Chan == 0;
}

// A link window of its own, on a TestPort, with packets caught on the way
// to the main window and a made-up device list.
struct Link {
    TfmComm *Comm = nullptr;
    TestPort *Port = nullptr;
    QList<TNetPacket> Packets;
    QStringList Devices{"/dev/ttyUSB0", "/dev/ttyUSB1"};
    // What stands behind any path now, as the serial layer would find it.
    TPortIdentity Behind = BusAdapter();

    // With a watch, the list comes from the folder it watches; without,
    // from Devices.
    explicit Link(const QString &ini = {}, bool portOpens = true, TSerialPortWatch *watch = nullptr)
    {
        TestSupport::WriteIni(ini);
        Comm = new TfmComm;
        Port = new TestPort;
        Port->OpenSucceeds = portOpens;
        Port->IdentitySource = [this](const QString &) { return Behind; };
        Comm->SetSerialPort(Port);
        Comm->PacketSink = [this](const TNetPacket &p) { Packets.append(p); };
        if (watch)
            Comm->SetPortWatch(watch);
        else
            Comm->PortLister = [this]() { return Devices; };
        Comm->FormCreate();
        Comm->Timer1.stop();
    }
    ~Link() { delete Comm; }
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    // The operator chooses a port of the list (row 1 is the first device).
    void Choose(int row)
    {
        Comm->ui->ComListBox->setCurrentRow(row);
        Comm->ComListBoxClick();
    }
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            Comm->Timer1Timer();
    }
    QList<int> LinkReports() const
    {
        QList<int> states;
        for (const TNetPacket &p : Packets)
            if (IsLinkPacket(p)) {
                // Exactly one data byte, always.
                if (p.Data.size() != 1)
                    states.append(-1);
                else
                    states.append(int(std::uint8_t(p.Data[0])));
            }
        return states;
    }
    QList<TNetPacket> BusPackets() const
    {
        QList<TNetPacket> bus;
        for (const TNetPacket &p : Packets)
            if (!IsLinkPacket(p))
                bus.append(p);
        return bus;
    }
    QByteArrayList RowTexts() const
    {
        QByteArrayList rows;
        for (int i = 0; i < Comm->ui->ComListBox->count(); ++i)
            rows.append(Comm->ui->ComListBox->item(i)->text().toUtf8());
        return rows;
    }
    QString Saved(const QString &key) const
    {
        TIniFile ini(TestSupport::IniPath());
        return ini.ReadString("Comm", key, "<missing>");
    }
};

QByteArray Reply(int cmd, int source, const QByteArray &dataHex = "01")
{
    return QStringLiteral("[T%1R00%2H00M")
               .arg(cmd, 2, 16, QChar('0'))
               .arg(source, 2, 16, QChar('0'))
               .toUpper()
               .toLatin1() +
           dataHex + "]\r";
}

} // namespace

Q_DECLARE_METATYPE(TPortIdentity)

class TestComm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    // creation and port choice
    void creationWithoutSavedPort();
    void creationOpensSavedPort_data();
    void creationOpensSavedPort();
    void overlongSavedPortIsNoPort_data();
    void overlongSavedPortIsNoPort();
    void creationSavedPortFails();
    void choosingAPort_data();
    void choosingAPort();
    void applyDoesWhatAClickDoes();
    void udUpDownStepsTheList();
    void udUpDownOnAFocusedListStartsAtTheTop();
    void portListRefill();
    void closingTheWindowKeepsTheLink();

    // timer: keep-alive and link time-out
    void keepAliveOnFirstTickThenEvery46();
    void keepAliveNotWrittenWhilePortClosed();
    void linkTimesOut300TicksAfterLastAnswer();

    // line assembly
    void lineAssembly_data();
    void lineAssembly();
    void batchLargerThanTheRing();
    void linesBeginningDuringANestedWaitAreKept();
    void overlongLineDroppedUpToCarriageReturn_data();
    void overlongLineDroppedUpToCarriageReturn();
    void longLineWithinTheLimitIsKept();
    void handlerExceptionDoesNotStopTheNextLine();

    // sending
    void sendWithoutWait_data();
    void sendWithoutWait();
    void fourTriesOfEightTicks_data();
    void fourTriesOfEightTicks();
    void replyEndsTheWait_data();
    void replyEndsTheWait();
    void appReadyFalseWritesOnce();
    void clearingAppReadyEndsAWait();
    void nestedSendTakesTheWaitOver();
    void waitEndsWhenTheTimerIsStopped();
    void failedWriteEndsTheSend_data();
    void failedWriteEndsTheSend();

    // a port whose device went away
    void lostPortIsTriedEverySecond_data();
    void lostPortIsTriedEverySecond();
    void lostPortLeftAloneAfterTheOperator_data();
    void lostPortLeftAloneAfterTheOperator();
    void lostPortReturnsOnlyAsItsDevice_data();
    void lostPortReturnsOnlyAsItsDevice();
    void failedWriteOnAHungUpLineFollowsTheSameRule_data();
    void failedWriteOnAHungUpLineFollowsTheSameRule();

    // the whole station: reports reach the main window
    void linkStateReachesTheMainWindowLed();
    void switchStatusReachesTheMainWindowLeds();

    // device list
    void portListOrderAndFilter();
    void permissionHintNamesTheOwningGroup();
    void portIdentityFromTheDeviceTree_data();
    void portIdentityFromTheDeviceTree();
    void portListFollowsTheWatchedFolder();
    void portListFallsBackWhereNothingCanBeWatched();
};

void TestComm::initTestCase()
{
    IniFileName = TestSupport::IniPath();
}

void TestComm::init()
{
    IniFileName = TestSupport::IniPath();
    AppReady = true;
}

void TestComm::cleanup()
{
    AppReady = false;
    TestSupport::RemoveIni();
}

// ---------------------------------------------------------------------------
// creation and port choice

void TestComm::creationWithoutSavedPort()
{
    Link link;
    QCOMPARE(link.Port->Opens, 0);
    QCOMPARE(link.Comm->ui->ledComm->Caption(), QString("Disconected"));
    QCOMPARE(link.Comm->ui->ledComm->Color(), TColor(0x0000FF));
    QCOMPARE(link.Comm->ui->lblPort->text(), QString("Port"));
    QCOMPARE(link.LinkReports(), QList<int>({0}));
    // The devices without "Disable" until the first tick.
    QCOMPARE(link.RowTexts(), QByteArrayList({"/dev/ttyUSB0", "/dev/ttyUSB1"}));
    link.Tick();
    QCOMPARE(link.RowTexts(), QByteArrayList({"Disable", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
    // LinkTimeout is 0: every tick reports "disconnected" again.
    link.Tick(2);
    QCOMPARE(link.LinkReports(), QList<int>({0, 0, 0, 0}));

    // The timer runs from creation, 50 ms, precise.
    TfmComm comm;
    comm.SetSerialPort(new TestPort);
    comm.PacketSink = [](const TNetPacket &) {};
    comm.FormCreate();
    QVERIFY(comm.Timer1.isActive());
    QCOMPARE(comm.Timer1.interval(), 50);
    QCOMPARE(comm.Timer1.timerType(), Qt::PreciseTimer);
}

void TestComm::creationOpensSavedPort_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("legacy");
    QTest::newRow("no Legacy key") << "[Comm]\nUsbPort=/dev/ttyUSB1\n" << 57600 << false;
    QTest::newRow("Legacy 0") << "[Comm]\nUsbPort=/dev/ttyUSB1\nLegacy=0\n" << 57600 << false;
    QTest::newRow("Legacy 1") << "[Comm]\nUsbPort=/dev/ttyUSB1\nLegacy=1\n" << 9600 << true;
}

void TestComm::creationOpensSavedPort()
{
    QFETCH(QString, ini);
    QFETCH(int, baud);
    QFETCH(bool, legacy);
    Link link(ini);
    QCOMPARE(link.Port->Opens, 1);
    QCOMPARE(link.Port->OpenedDevice, QString("/dev/ttyUSB1"));
    QCOMPARE(link.Port->OpenedBaud, baud);
    QVERIFY(link.Port->Active());
    QCOMPARE(link.Comm->ui->lblPort->text(), QString("Using /dev/ttyUSB1"));
    QCOMPARE(link.Comm->ui->ledComm->Caption(), QString("Connecting..."));
    QCOMPARE(link.Comm->ui->ledComm->Color(), TColor(0x90F0F0));
    QCOMPARE(link.LinkReports(), QList<int>({0, 1}));
    QCOMPARE(link.Comm->LinkTimeout, 300);

    // The Legacy tile shows the flag.
    TBCPanel expected;
    SetScheme(&expected, legacy ? SchemeOrange : SchemeNormal);
    QCOMPARE(link.Comm->ui->btnLegacy->Gradient1.StartColor, expected.Gradient1.StartColor);
    QCOMPARE(link.Comm->ui->btnLegacy->Gradient2.EndColor, expected.Gradient2.EndColor);
    QCOMPARE(link.Comm->ui->btnLegacy->Tag(), 1);
    QCOMPARE(link.Comm->ui->btnLegacy->Caption(), QString("Legacy"));
}

// A saved port longer than any path the system opens is not tried, and
// stays saved as it is. The system counts the bytes the path is opened by,
// with a zero after them: PATH_MAX - 1 bytes is the longest, whatever
// number of characters they are.
void TestComm::overlongSavedPortIsNoPort_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("tried");
    const QString ae = QString::fromUtf8("\u00e4");   // two bytes
    const QString euro = QString::fromUtf8("\u20ac"); // three bytes
    QTest::newRow("as long as a path can be") << "/dev/" + QString(PATH_MAX - 6, 'x') << true;
    QTest::newRow("one byte longer") << "/dev/" + QString(PATH_MAX - 5, 'x') << false;
    QTest::newRow("two-byte characters, as long as a path can be") << "/dev/" + ae.repeated((PATH_MAX - 6) / 2) << true;
    QTest::newRow("two-byte characters, one more") << "/dev/" + ae.repeated((PATH_MAX - 6) / 2 + 1) << false;
    QTest::newRow("three-byte characters, as long as a path can be")
        << "/dev/x" + euro.repeated((PATH_MAX - 7) / 3) << true;
    QTest::newRow("three-byte characters, one byte longer") << "/dev/xx" + euro.repeated((PATH_MAX - 7) / 3) << false;
    QTest::newRow("a megabyte") << "/dev/" + QString((1 << 20) - 5, 'x') << false;
}

void TestComm::overlongSavedPortIsNoPort()
{
    QFETCH(QString, port);
    QFETCH(bool, tried);
    const QString ini = "[Comm]\nUsbPort=" + port + "\n";
    Link link(ini);
    QCOMPARE(link.Port->Opens, tried ? 1 : 0);
    if (tried)
        QCOMPARE(link.Port->OpenedDevice, port);
    else
        QVERIFY(!link.Comm->ui->lblPort->text().startsWith("Using"));
    QCOMPARE(TestSupport::ReadIni(), ini);
}

void TestComm::creationSavedPortFails()
{
    Link link("[Comm]\nUsbPort=/dev/ttyUSB7\n", false);
    QCOMPARE(link.Port->Opens, 1);
    QVERIFY(!link.Port->Active());
    QCOMPARE(link.Comm->ui->ledComm->Caption(), QString("Disconected"));
    QCOMPARE(link.Comm->ui->lblPort->text(), QString("Port"));
    QCOMPARE(link.LinkReports(), QList<int>({0}));
    // Kept for the next start.
    QCOMPARE(link.Saved("UsbPort"), QString("/dev/ttyUSB7"));
}

void TestComm::choosingAPort_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<int>("row");         // -1: nothing selected
    QTest::addColumn<bool>("deselected"); // chosen, then deselected
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QList<int>>("reports"); // after creation's

    const QString opened = "[Comm]\nUsbPort=/dev/ttyUSB0\n";
    QTest::newRow("a device") << QString() << 2 << false << true << true << 57600 << "Using /dev/ttyUSB1"
                              << "/dev/ttyUSB1" << QList<int>{0, 1};
    QTest::newRow("a device, Legacy") << "[Comm]\nLegacy=1\n"
                                      << 1 << false << true << true << 9600 << "Using /dev/ttyUSB0"
                                      << "/dev/ttyUSB0" << QList<int>{0, 1};
    QTest::newRow("Disable closes the open port") << opened << 0 << false << true << false << 0 << "Using /dev/ttyUSB0"
                                                  << "" << QList<int>{0};
    QTest::newRow("nothing selected") << opened << -1 << false << true << false << 0 << "Using /dev/ttyUSB0"
                                      << "" << QList<int>{0};
    QTest::newRow("chosen, then deselected") << opened << 2 << true << true << false << 0 << "Using /dev/ttyUSB0"
                                             << "" << QList<int>{0};
    QTest::newRow("device does not open") << opened << 2 << false << false << false << 57600 << "Using /dev/ttyUSB0"
                                          << "" << QList<int>{0};
}

void TestComm::choosingAPort()
{
    QFETCH(QString, ini);
    QFETCH(int, row);
    QFETCH(bool, deselected);
    QFETCH(bool, opens);
    QFETCH(bool, active);
    QFETCH(int, baud);
    QFETCH(QString, label);
    QFETCH(QString, saved);
    QFETCH(QList<int>, reports);

    Link link(ini);
    link.Tick(); // "Disable" comes in
    link.Packets.clear();
    link.Port->Opens = 0;
    link.Port->OpenedBaud = 0;
    link.Port->OpenSucceeds = opens;
    // Quietly: the handler runs once, below.
    link.Comm->ui->ComListBox->SetItemIndex(row);
    if (deselected) {
        const QSignalBlocker quiet(link.Comm->ui->ComListBox);
        link.Comm->ui->ComListBox->clearSelection();
    }
    // One notion of the chosen entry: a deselected entry is not current.
    QCOMPARE(link.Comm->ui->ComListBox->currentRow(), deselected ? -1 : row);
    link.Comm->ComListBoxClick();

    QCOMPARE(link.Port->Active(), active);
    QCOMPARE(link.Port->OpenedBaud, baud);
    QCOMPARE(link.Comm->ui->lblPort->text(), label);
    QCOMPARE(link.Saved("UsbPort"), saved);
    QCOMPARE(link.LinkReports(), reports);
    QCOMPARE(link.Comm->ui->ledComm->Caption(), QString(active ? "Connecting..." : "Disconected"));
    if (active)
        QCOMPARE(link.Comm->LinkTimeout, 300);
}

void TestComm::applyDoesWhatAClickDoes()
{
    Link link;
    link.Tick();
    link.Comm->ui->ComListBox->SetItemIndex(1);
    link.Comm->ui->btnApply->click();
    QVERIFY(link.Port->Active());
    QCOMPARE(link.Saved("UsbPort"), QString("/dev/ttyUSB0"));
    // A click on an entry as well.
    QListWidget *list = link.Comm->ui->ComListBox;
    const QRect r = list->visualItemRect(list->item(2));
    list->show();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(link.Saved("UsbPort"), QString("/dev/ttyUSB1"));
    QCOMPARE(link.Port->OpenedDevice, QString("/dev/ttyUSB1"));
    QVERIFY(link.Port->Active());
    // A Ctrl-click on the chosen entry is a tap on it: the entry stays
    // chosen and its port is opened again.
    link.Port->Opens = 0;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(link.Port->Opens, 1);
    QVERIFY(link.Port->Active());
    QCOMPARE(link.Saved("UsbPort"), QString("/dev/ttyUSB1"));
    QCOMPARE(link.Comm->ui->lblPort->text(), QString("Using /dev/ttyUSB1"));
}

void TestComm::udUpDownStepsTheList()
{
    Link link;
    link.Tick();
    TListBox *list = link.Comm->ui->ComListBox;
    list->SetItemIndex(1);
    link.Comm->udUpDownClick(link.Comm->ui->udUpDown, btPrev);
    QCOMPARE(list->currentRow(), 2);
    link.Comm->udUpDownClick(link.Comm->ui->udUpDown, btPrev);
    QCOMPARE(list->currentRow(), 2);
    link.Comm->udUpDownClick(link.Comm->ui->udUpDown, btNext);
    QCOMPARE(list->currentRow(), 1);
    // Moving the selection opens nothing.
    QCOMPARE(link.Port->Opens, 0);
}

// The list takes the focus as the operator reaches the window: a plain Qt
// list would make "Disable" current without selecting it; this one makes
// nothing current, and the down arrow then selects "Disable", the first
// entry, not the first device.
void TestComm::udUpDownOnAFocusedListStartsAtTheTop()
{
    Link link;
    link.Tick();
    QListWidget *list = link.Comm->ui->ComListBox;
    link.Comm->show();
    link.Comm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(link.Comm));
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QCOMPARE(list->currentRow(), -1);
    QVERIFY(list->selectedItems().isEmpty());
    link.Comm->udUpDownClick(link.Comm->ui->udUpDown, btPrev);
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().first()->text(), QString("Disable"));
    link.Comm->udUpDownClick(link.Comm->ui->udUpDown, btPrev);
    QCOMPARE(list->selectedItems().first()->text(), QString("/dev/ttyUSB0"));
    // Deselected again: the up arrow has nothing to move.
    list->clearSelection();
    link.Comm->udUpDownClick(link.Comm->ui->udUpDown, btNext);
    QVERIFY(list->selectedItems().isEmpty());
    link.Comm->hide();
}

void TestComm::portListRefill()
{
    Link link;
    link.Tick();
    TListBox *list = link.Comm->ui->ComListBox;
    list->SetItemIndex(2);
    link.Tick(3);
    QCOMPARE(list->currentRow(), 2);

    // Plugging in a device refills the list and loses the selection.
    link.Devices = QStringList{"/dev/rfcomm0", "/dev/ttyUSB0", "/dev/ttyUSB1"};
    link.Tick();
    QCOMPARE(link.RowTexts(), QByteArrayList({"Disable", "/dev/rfcomm0", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
    QCOMPARE(list->currentRow(), -1);
    QCOMPARE(link.Comm->PortList, link.Devices);

    // One device replaced by another within a tick: same count, list kept.
    list->SetItemIndex(3);
    link.Devices = QStringList{"/dev/rfcomm0", "/dev/ttyUSB0", "/dev/ttyACM0"};
    link.Tick();
    QCOMPARE(link.RowTexts(), QByteArrayList({"Disable", "/dev/rfcomm0", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
    QCOMPARE(list->currentRow(), 3);

    // Removing one refills again.
    link.Devices = QStringList{};
    link.Tick();
    QCOMPARE(link.RowTexts(), QByteArrayList({"Disable"}));
}

void TestComm::closingTheWindowKeepsTheLink()
{
    Link link("[Comm]\nUsbPort=/dev/ttyUSB0\n");
    link.Comm->Timer1.start();
    link.Comm->Show();
    QVERIFY(QTest::qWaitForWindowExposed(link.Comm));
    link.Comm->ui->btnClose->click();
    QVERIFY(!link.Comm->isVisible());
    QCOMPARE(link.Comm->ModalResult(), int(mrClose));
    QVERIFY(link.Port->Active());
    QVERIFY(link.Comm->Timer1.isActive());

    // The main window's close ends it.
    link.Comm->CloseLink();
    QVERIFY(!link.Port->Active());
    QVERIFY(!link.Comm->Timer1.isActive());
}

// ---------------------------------------------------------------------------
// keep-alive and link time-out

void TestComm::keepAliveOnFirstTickThenEvery46()
{
    Link link("[Comm]\nUsbPort=/dev/ttyUSB0\n");
    QList<int> at;
    int tick = 0;
    link.Port->OnWrite = [&](const QByteArray &bytes) {
        QCOMPARE(bytes, QByteArray("[LINK]\r"));
        at.append(tick);
    };
    for (tick = 1; tick <= 140; ++tick)
        link.Comm->Timer1Timer();
    QCOMPARE(at, QList<int>({1, 47, 93, 139}));
    // Never a request, never a wait.
    QCOMPARE(link.Comm->PendingAck, 0);
    QCOMPARE(link.Comm->AckWait, 0);
}

void TestComm::keepAliveNotWrittenWhilePortClosed()
{
    Link link;
    link.Tick(100);
    QVERIFY(link.Port->Written.isEmpty());
}

void TestComm::linkTimesOut300TicksAfterLastAnswer()
{
    Link link("[Comm]\nUsbPort=/dev/ttyUSB0\n");
    link.Tick(10);
    link.Port->Feed("[LINKOK]\r");
    QCOMPARE(link.Comm->LinkState, lsConnected);
    QCOMPARE(link.Comm->ui->ledComm->Caption(), QString("Connected"));
    QCOMPARE(link.Comm->ui->ledComm->Color(), TColor(0xA0E0A0));
    // Every answer is reported again, also without a change.
    link.Port->Feed("[LINKOK]\r");
    QCOMPARE(link.LinkReports(), QList<int>({0, 1, 3, 3}));

    link.Packets.clear();
    link.Tick(300);
    QCOMPARE(link.LinkReports(), QList<int>());
    QCOMPARE(link.Comm->LinkState, lsConnected);
    link.Tick();
    QCOMPARE(link.LinkReports(), QList<int>({0}));
    QCOMPARE(link.Comm->ui->ledComm->Caption(), QString("Disconected"));
    link.Tick();
    QCOMPARE(link.LinkReports(), QList<int>({0, 0}));
    // An answer brings it back from any state.
    link.Port->Feed("[LINKOK]\r");
    QCOMPARE(link.Comm->LinkState, lsConnected);
    QCOMPARE(link.Comm->LinkTimeout, 300);
}

// ---------------------------------------------------------------------------
// line assembly

void TestComm::lineAssembly_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QByteArray>("dataBytes"); // first data byte of each bus packet

    const QByteArrayList none;
    QTest::newRow("keep-alive answer") << QByteArrayList{"[LINKOK]\r"} << true << QByteArray();
    QTest::newRow("answer split over two events") << QByteArrayList{"[LIN", "KOK]\r"} << true << QByteArray();
    QTest::newRow("answer then line feed") << QByteArrayList{"[LINKOK]\r\n"} << true << QByteArray();
    QTest::newRow("line feed inside is dropped") << QByteArrayList{"[LINK\nOK]\r"} << true << QByteArray();
    QTest::newRow("answer with trailing space") << QByteArrayList{"[LINKOK] \r"} << false << QByteArray();
    QTest::newRow("answer with more") << QByteArrayList{"[LINKOK]x\r"} << false << QByteArray();
    QTest::newRow("answer after junk") << QByteArrayList{"x[LINKOK]\r"} << false << QByteArray();
    QTest::newRow("answer without CR") << QByteArrayList{"[LINKOK]"} << false << QByteArray();
    QTest::newRow("packet in three events")
        << QByteArrayList{"xT18R00", "21H00M", "07]\r"} << false << QByteArray("\x07");
    QTest::newRow("two packets in one event")
        << QByteArrayList{"xT18R0021H00M01]\rxT18R0021H00M02]\r"} << false << QByteArray("\x01\x02");
    QTest::newRow("packet without CR yet") << QByteArrayList{"xT18R0021H00M01]"} << false << QByteArray();
    QTest::newRow("empty lines") << QByteArrayList{"\r\r\r"} << false << QByteArray();
    QTest::newRow("0x1F and 0x7F are kept")
        << QByteArrayList{"\x1fT18R0021H00M03\r", "\x7fT18R0021H00M04\r"} << false << QByteArray("\x03\x04");
    QTest::newRow("0x1F kept in place: shifts the markers")
        << QByteArrayList{"x\x1fT18R0021H00M03\r"} << false << QByteArray();
    QTest::newRow("0x80 to 0xFF dropped") << QByteArrayList{"xT18\x80R00\xff"
                                                            "21H00M\xc3\xa9"
                                                            "05\r"}
                                          << false << QByteArray("\x05");
    QTest::newRow("other control bytes dropped")
        << QByteArrayList{QByteArray("x\0T18\x1eR0021\tH00\nM06\x1b\r", 21)} << false << QByteArray("\x06");
    QTest::newRow("answer and packet in one event")
        << QByteArrayList{"[LINKOK]\rxT18R0021H00M08\r"} << true << QByteArray("\x08");
}

void TestComm::lineAssembly()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(bool, connected);
    QFETCH(QByteArray, dataBytes);

    Link link("[Comm]\nUsbPort=/dev/ttyUSB0\n");
    link.Packets.clear();
    for (const QByteArray &chunk : chunks)
        link.Port->Feed(chunk);

    QCOMPARE(link.Comm->LinkState == lsConnected, connected);
    QCOMPARE(link.LinkReports(), connected ? QList<int>{3} : QList<int>{});
    QByteArray seen;
    for (const TNetPacket &p : link.BusPackets()) {
        QCOMPARE(int(p.Cmd), 0x18);
        QCOMPARE(int(p.Source), 0x21);
        QVERIFY(!p.Data.isEmpty());
        seen.append(p.Data[0]);
    }
    QCOMPARE(seen, dataBytes);
}

void TestComm::batchLargerThanTheRing()
{
    Link link("[Comm]\nUsbPort=/dev/ttyUSB0\n");
    QByteArray batch;
    for (int i = 0; i < 100; ++i)
        batch += Reply(0x18, 0x21, QByteArray::number(i, 16).rightJustified(2, '0').toUpper());
    QVERIFY(batch.size() > 1000);
    link.Port->Feed(batch);
    const QList<TNetPacket> bus = link.BusPackets();
    QCOMPARE(bus.size(), 100);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(int(std::uint8_t(bus[i].Data[0])), i);
    QCOMPARE(link.Comm->RxCount, 0);
}

void TestComm::linesBeginningDuringANestedWaitAreKept()
{
    // The first line's handler waits for a reply. During the wait the port
    // delivers the rest of a second line (begun in the first batch), the
    // reply, and 600 further bytes, more than the ring holds, while the
    // first batch is still partly unread; no data event is raised for them,
    // as QSerialPort raises none inside its own handler.
    Link link("[Comm]\nUsbPort=/dev/ttyUSB0\n");
    QList<int> order;
    QByteArray late;
    for (int i = 0x30; i < 0x60; ++i)
        late += Reply(0x18, 0x21, QByteArray::number(i, 16).toUpper());
    QVERIFY(late.size() > 600);
    int writesInWait = -1;
    link.Comm->PacketSink = [&](const TNetPacket &p) {
        if (IsLinkPacket(p))
            return;
        order.append(int(std::uint8_t(p.Data.isEmpty() ? 0xEE : p.Data[0])));
        if (p.Cmd == 0x13) {
            link.Port->Queue("0021H00M02]\r" + Reply(0x41, 0x71) + late);
            link.Port->Written.clear();
            link.Comm->SendCommand(0x71, 64, QByteArray(1, '\x01'), 65);
            writesInWait = int(link.Port->Requests().size());
        }
    };
    link.Port->Feed("xT13R0021H00M01\rxT18R");
    QList<int> expected{0x01, 0x02, 0x01};
    for (int i = 0x30; i < 0x60; ++i)
        expected.append(i);
    QCOMPARE(order, expected);
    QCOMPARE(writesInWait, 1); // the reply ended the wait on its first try
    QVERIFY(link.Comm->RxLine.isEmpty());

    // And after the wait the line buffer is clean.
    link.Port->Feed("xT18R0021H00M09\r");
    QCOMPARE(order.last(), 0x09);
}

void TestComm::overlongLineDroppedUpToCarriageReturn_data()
{
    QTest::addColumn<int>("garbage"); // bytes without a carriage return
    QTest::addColumn<int>("chunk");   // bytes per data event
    const int max = TfmComm::MaxLineLength;
    // With the line restarted at the bound instead of dropped, the packet
    // that follows these would begin a line of its own and be handed on.
    QTest::newRow("the bound, at once") << max << max;
    QTest::newRow("twice the bound, in pieces") << 2 * max << 1000;
    QTest::newRow("5000, in pieces") << 5000 << 700;
}

void TestComm::overlongLineDroppedUpToCarriageReturn()
{
    QFETCH(int, garbage);
    QFETCH(int, chunk);
    Link link("[Comm]\nUsbPort=/dev/ttyUSB0\n");
    for (int sent = 0; sent < garbage; sent += chunk) {
        link.Port->Feed(QByteArray(qMin(chunk, garbage - sent), 'A'));
        QVERIFY2(link.Comm->RxLine.size() <= TfmComm::MaxLineLength, qPrintable(QString::number(sent)));
    }
    // Part of the same overlong line: it goes with the rest.
    link.Port->Feed("[T18R0021HFFM01000000]");
    QVERIFY(link.Comm->RxLine.size() <= TfmComm::MaxLineLength);
    link.Port->Feed("\r");
    QCOMPARE(link.BusPackets().size(), 0);
    // The next line is a line again.
    link.Port->Feed("xT18R0021H00M06\r");
    const QList<TNetPacket> bus = link.BusPackets();
    QCOMPARE(bus.size(), 1);
    QCOMPARE(int(bus[0].Chan), 0);
    QCOMPARE(bus[0].Data, QByteArray("\x06"));
}

void TestComm::longLineWithinTheLimitIsKept()
{
    Link link("[Comm]\nUsbPort=/dev/ttyUSB0\n");
    QByteArray line = "xT3AR0031H00M";
    while (line.size() + 2 <= TfmComm::MaxLineLength)
        line += "AB";
    link.Port->Feed(line + "\r");
    const QList<TNetPacket> bus = link.BusPackets();
    QCOMPARE(bus.size(), 1);
    QCOMPARE(bus[0].Data.size(), (line.size() - 13) / 2);
}

void TestComm::handlerExceptionDoesNotStopTheNextLine()
{
    Link link("[Comm]\nUsbPort=/dev/ttyUSB0\n");
    QList<int> seen;
    link.Comm->PacketSink = [&](const TNetPacket &p) {
        if (IsLinkPacket(p))
            throw std::runtime_error("link LED broken");
        seen.append(int(std::uint8_t(p.Data[0])));
        if (p.Data[0] == 1)
            throw std::out_of_range("table index out of range");
    };
    link.Port->Feed("xT18R0021H00M01\rxT18R0021H00M02\r[LINKOK]\rxT18R0021H00M03\r");
    QCOMPARE(seen, QList<int>({1, 2, 3}));
    QCOMPARE(link.Comm->LinkState, lsConnected);
    // Link-state reports from the timer are guarded too.
    link.Comm->LinkTimeout = 0;
    link.Tick();
    QCOMPARE(link.Comm->LinkState, lsDisconnected);
}

// ---------------------------------------------------------------------------
// sending

void TestComm::sendWithoutWait_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("await");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("broadcast awaiting a reply") << 250 << 0x41 << QByteArray("[RFAT14H0102]\r");
    QTest::newRow("broadcast awaiting nothing") << 250 << 0 << QByteArray("[RFAT14H0102]\r");
    QTest::newRow("device awaiting nothing") << 0x21 << 0 << QByteArray("[R21T14H0102]\r");
}

void TestComm::sendWithoutWait()
{
    QFETCH(int, address);
    QFETCH(int, await);
    QFETCH(QByteArray, frame);
    Link link("[Comm]\nUsbPort=/dev/ttyUSB0\n");
    // As if inside another send's wait: these fields must not be touched.
    link.Comm->PendingAck = 0x55;
    link.Comm->RetryCount = 2;
    link.Comm->AckWait = 5;
    TickDriver driver(link.Comm);
    link.Comm->SendCommand(std::uint8_t(address), 20, QByteArray("\x01\x02"), std::uint8_t(await));
    QCOMPARE(driver.Ticks, 0);
    QCOMPARE(link.Port->Written, QByteArrayList{frame});
    QCOMPARE(link.Comm->PendingAck, 0x55);
    QCOMPARE(link.Comm->RetryCount, 2);
    QCOMPARE(link.Comm->AckWait, 5);
}

void TestComm::fourTriesOfEightTicks_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::newRow("port open") << true;
    QTest::newRow("port closed: nothing written, same waits") << false;
}

void TestComm::fourTriesOfEightTicks()
{
    QFETCH(bool, portOpen);
    Link link(portOpen ? "[Comm]\nUsbPort=/dev/ttyUSB0\n" : "");
    TickDriver driver(link.Comm);
    QList<int> writtenAt;
    link.Port->OnWrite = [&](const QByteArray &b) {
        if (b.startsWith("[R"))
            writtenAt.append(driver.Ticks);
    };
    link.Comm->SendCommand(0x21, 0x0A, QByteArray(), 0xA2);
    QCOMPARE(driver.Ticks, 32);
    QCOMPARE(writtenAt, portOpen ? QList<int>({0, 8, 16, 24}) : QList<int>());
    if (portOpen)
        QCOMPARE(link.Port->Requests(), QByteArrayList(4, "[R21T0AH]\r"));
    QCOMPARE(link.Comm->PendingAck, 0);
    QCOMPARE(link.Comm->RetryCount, 4);
}

void TestComm::replyEndsTheWait_data()
{
    QTest::addColumn<int>("replyAtTick");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("announced"); // with a data event, or only readable
    QTest::addColumn<int>("tries");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("packetCmd"); // of the packet handed on, -1: none

    // Not from the device addressed.
    const QByteArray reply = Reply(0xA2, 0x55);
    QTest::newRow("first try, from another device") << 3 << reply << true << 1 << 3 << 0xA2;
    QTest::newRow("second try, not announced") << 11 << reply << false << 2 << 11 << 0xA2;
    QTest::newRow("fourth try") << 30 << reply << true << 4 << 30 << 0xA2;
    QTest::newRow("fourth try, last tick, not announced") << 31 << reply << false << 4 << 31 << 0xA2;
    QTest::newRow("other command: all tries") << 3 << Reply(0xA3, 0x55) << true << 4 << 32 << 0xA3;
    // Lines that carry the awaited command but are no packet.
    QTest::newRow("12 characters, no M") << 3 << QByteArray("xTA2R0055HFF\r") << true << 4 << 32 << -1;
    QTest::newRow("M one place late") << 3 << QByteArray("xTA2R0055HFF0M01\r") << true << 4 << 32 << -1;
    QTest::newRow("only the command") << 3 << QByteArray("xTA2\r") << true << 4 << 32 << -1;
}

void TestComm::replyEndsTheWait()
{
    QFETCH(int, replyAtTick);
    QFETCH(QByteArray, line);
    QFETCH(bool, announced);
    QFETCH(int, tries);
    QFETCH(int, ticks);
    QFETCH(int, packetCmd);

    Link link("[Comm]\nUsbPort=/dev/ttyUSB0\n");
    TickDriver driver(link.Comm);
    driver.OnTick = [&](int t) {
        if (t != replyAtTick)
            return;
        announced ? link.Port->Feed(line) : link.Port->Queue(line);
    };
    link.Comm->SendCommand(0x21, 0x0A, QByteArray(), 0xA2);
    QCOMPARE(int(link.Port->Requests().size()), tries);
    QCOMPARE(driver.Ticks, ticks);
    QCOMPARE(link.Comm->PendingAck, 0);
    // The reply is handed on like every other packet.
    const QList<TNetPacket> bus = link.BusPackets();
    QCOMPARE(bus.size(), packetCmd < 0 ? 0 : 1);
    if (packetCmd >= 0) {
        QCOMPARE(int(bus[0].Cmd), packetCmd);
        QCOMPARE(int(bus[0].Source), 0x55);
    }
}

void TestComm::appReadyFalseWritesOnce()
{
    Link link("[Comm]\nUsbPort=/dev/ttyUSB0\n");
    AppReady = false;
    TickDriver driver(link.Comm);
    link.Comm->SendCommand(0x21, 0x0A, QByteArray(), 0xA2);
    QCOMPARE(link.Port->Requests().size(), 1);
    QCOMPARE(driver.Ticks, 0);
    QCOMPARE(link.Comm->PendingAck, 0);
}

void TestComm::clearingAppReadyEndsAWait()
{
    Link link("[Comm]\nUsbPort=/dev/ttyUSB0\n");
    TickDriver driver(link.Comm);
    driver.OnTick = [](int t) {
        if (t == 5)
            AppReady = false;
    };
    link.Comm->SendCommand(0x21, 0x0A, QByteArray(), 0xA2);
    QCOMPARE(link.Port->Requests().size(), 1);
    QCOMPARE(driver.Ticks, 5);
}

void TestComm::nestedSendTakesTheWaitOver()
{
    // A packet handled during a wait sends with a wait of its own; when that
    // one ends it clears the awaited reply, so the outer wait ends too.
    Link link("[Comm]\nUsbPort=/dev/ttyUSB0\n");
    TickDriver driver(link.Comm);
    driver.OnTick = [&](int t) {
        // From an event of its own, as serial data comes: a timer does not
        // fire again while its own handler runs, so a wait started inside
        // the tick would see no further ticks.
        if (t == 2)
            QTimer::singleShot(0, &driver.Timer, [&]() { link.Port->Feed(Reply(0x13, 0x18)); });
        if (t == 6)
            link.Port->Feed(Reply(0x41, 0x71));
    };
    link.Comm->PacketSink = [&](const TNetPacket &p) {
        if (p.Cmd == 0x13)
            link.Comm->SendCommand(0x71, 64, QByteArray(1, '\x02'), 65);
    };
    link.Comm->SendCommand(0x21, 0x0A, QByteArray(), 0xA2);
    QCOMPARE(link.Port->Requests(), QByteArrayList({"[R21T0AH]\r", "[R71T40H02]\r"}));
    QCOMPARE(driver.Ticks, 6);
    QCOMPARE(link.Comm->PendingAck, 0);
}

void TestComm::waitEndsWhenTheTimerIsStopped()
{
    // Nothing counts the ticks down; the wait keeps time itself.
    Link link("[Comm]\nUsbPort=/dev/ttyUSB0\n");
    QVERIFY(!link.Comm->Timer1.isActive());
    QElapsedTimer clock;
    clock.start();
    link.Comm->SendCommand(0x21, 0x0A, QByteArray(), 0xA2);
    const qint64 took = clock.elapsed();
    QCOMPARE(link.Port->Requests().size(), 4);
    QVERIFY2(took >= 1500 && took < 3000, qPrintable(QString("took %1 ms").arg(took)));
}

void TestComm::failedWriteEndsTheSend_data()
{
    QTest::addColumn<int>("await"); // -1: a keep-alive from the tick
    QTest::newRow("send awaiting nothing") << 0;
    QTest::newRow("send awaiting a reply") << 0xA2;
    QTest::newRow("keep-alive") << -1;
}

void TestComm::failedWriteEndsTheSend()
{
    QFETCH(int, await);
    Link link("[Comm]\nUsbPort=/dev/ttyUSB0\n");
    link.Port->Feed("[LINKOK]\r");
    link.Port->FailWrites = true;
    int attempts = 0;
    link.Port->OnWrite = [&](const QByteArray &) { ++attempts; };
    if (await < 0) {
        link.Tick();
    } else {
        TickDriver driver(link.Comm);
        link.Comm->SendCommand(0x21, 0x0A, QByteArray(), std::uint8_t(await));
        // Ended at once: no tick of a reply wait ran.
        QCOMPARE(driver.Ticks, 0);
    }
    QCOMPARE(attempts, 1);
    QVERIFY(!link.Port->Active());
    QCOMPARE(link.Comm->PendingAck, 0);
    QCOMPARE(link.Comm->AckWait, 0);
    // The state is left to the time-out.
    QCOMPARE(link.Comm->LinkState, lsConnected);
}

// ---------------------------------------------------------------------------
// a port whose device went away

namespace {
// The serial layer closes a port whose line was hung up and says so.
void LoseDevice(TestPort *port)
{
    port->Close();
    emit port->OnLost();
}
} // namespace

void TestComm::lostPortIsTriedEverySecond_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<int>("baud");
    QTest::newRow("saved port") << "[Comm]\nUsbPort=/dev/ttyUSB1\n" << 57600;
    QTest::newRow("saved port, Legacy") << "[Comm]\nUsbPort=/dev/ttyUSB1\nLegacy=1\n" << 9600;
}

void TestComm::lostPortIsTriedEverySecond()
{
    QFETCH(QString, ini);
    QFETCH(int, baud);
    Link link(ini);
    link.Tick(5);
    link.Port->Feed("[LINKOK]\r");
    link.Port->OpenSucceeds = false;
    LoseDevice(link.Port);
    link.Port->Opens = 0;
    link.Port->OpenedDevice.clear();
    link.Port->Written.clear();
    link.Packets.clear();

    // One try every 20 ticks; the device comes back before the third.
    QList<int> triedAt, keepAliveAt;
    int tick = 0;
    link.Port->OnWrite = [&](const QByteArray &bytes) {
        if (bytes == "[LINK]\r")
            keepAliveAt.append(tick);
    };
    for (tick = 1; tick <= 100; ++tick) {
        if (tick == 55)
            link.Port->OpenSucceeds = true;
        const int before = link.Port->Opens;
        link.Comm->Timer1Timer();
        if (link.Port->Opens != before)
            triedAt.append(tick);
        if (tick == 60) {
            // Opened as after a choice of the same port.
            QCOMPARE(link.Port->OpenedDevice, QString("/dev/ttyUSB1"));
            QCOMPARE(link.Port->OpenedBaud, baud);
            QVERIFY(link.Port->Active());
            QCOMPARE(link.Comm->LinkState, lsConnecting);
            QCOMPARE(link.LinkReports().last(), 1);
            QCOMPARE(link.Comm->LinkTimeout, 299);
            QCOMPARE(link.Comm->ui->lblPort->text(), QString("Using /dev/ttyUSB1"));
        }
    }
    QCOMPARE(triedAt, QList<int>({20, 40, 60}));
    // The first keep-alive on the tick that opened it, then every 46.
    QCOMPARE(keepAliveAt, QList<int>({60}));
    link.Tick(46);
    QCOMPARE(link.Port->Written.count("[LINK]\r"), 2);
    QCOMPARE(link.Port->Opens, 3);
    QCOMPARE(link.Saved("UsbPort"), QString("/dev/ttyUSB1"));

    // Lost once more: the count starts afresh from the loss.
    link.Port->OpenSucceeds = false;
    LoseDevice(link.Port);
    link.Port->Opens = 0;
    link.Tick(19);
    QCOMPARE(link.Port->Opens, 0);
    link.Tick(1);
    QCOMPARE(link.Port->Opens, 1);
    link.Tick(40);
    QCOMPARE(link.Port->Opens, 3);
}

void TestComm::lostPortLeftAloneAfterTheOperator_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("operator chose Disable after the loss") << "disable";
    QTest::newRow("operator chose another port after the loss") << "other";
    QTest::newRow("operator chose another port, then that one was lost") << "other lost";
    QTest::newRow("main window closed the link") << "close link";
    QTest::newRow("closed by a failed write, not lost") << "write";
    QTest::newRow("saved port never opened") << "never opened";
}

void TestComm::lostPortLeftAloneAfterTheOperator()
{
    QFETCH(QString, how);
    Link link("[Comm]\nUsbPort=/dev/ttyUSB0\n", how != "never opened");
    link.Tick();
    if (how == "never opened") {
        LoseDevice(link.Port);
    } else if (how == "write") {
        link.Port->FailWrites = true;
        link.Comm->SendCommand(0x21, 0x0A, QByteArray(), 0);
        QVERIFY(!link.Port->Active());
    } else if (how == "close link") {
        link.Comm->CloseLink();
        LoseDevice(link.Port);
    } else {
        LoseDevice(link.Port);
        link.Tick(5);
        link.Comm->ui->ComListBox->SetItemIndex(how == "disable" ? 0 : 2);
        link.Comm->ComListBoxClick();
        if (how == "other lost") {
            // The new choice is the port waited for now, the old one never.
            link.Port->OpenSucceeds = false;
            LoseDevice(link.Port);
        }
    }
    const QString device = link.Port->OpenedDevice;
    const int opens = link.Port->Opens;
    link.Tick(100);
    if (how == "other lost") {
        QCOMPARE(link.Port->Opens, opens + 5);
        QCOMPARE(link.Port->OpenedDevice, QString("/dev/ttyUSB1"));
    } else {
        QCOMPARE(link.Port->Opens, opens);
        QCOMPARE(link.Port->OpenedDevice, device);
    }
    QCOMPARE(link.Port->Active(), how == "other");
}

void TestComm::lostPortReturnsOnlyAsItsDevice_data()
{
    QTest::addColumn<TPortIdentity>("opened");
    QTest::addColumn<TPortIdentity>("now");
    QTest::addColumn<bool>("reopened");
    // lblPort while the other device is there; empty: "Using " the port.
    QTest::addColumn<QString>("line");
    // The device that went comes back after the other: reopened then.
    QTest::addColumn<bool>("backWhenItReturns");

    const TPortIdentity adapter = BusAdapter();
    TPortIdentity elsewhere = adapter;
    elsewhere.UsbPlace = OtherPlace;
    TPortIdentity otherSerial = adapter;
    otherSerial.SerialNumber = "FT9XK2QL";
    TPortIdentity otherMake = adapter;
    otherMake.VendorId = 0x10c4;
    otherMake.ProductId = 0xea60;
    TPortIdentity byId = adapter;
    byId.ViaSymlink = true;
    const TPortIdentity plain = UsbDevice(0x1a86, 0x7523, "", AdapterPlace);
    TPortIdentity plainElsewhere = plain;
    plainElsewhere.UsbPlace = OtherPlace;

    QTest::newRow("USB, same serial number, other socket") << adapter << elsewhere << true << "" << true;
    QTest::newRow("USB through its by-id link, same device") << byId << byId << true << "" << true;
    QTest::newRow("USB, other serial number")
        << adapter << otherSerial << false << "Other: 0403:6001 FT9XK2QL" << true;
    QTest::newRow("USB, same serial number, other make")
        << adapter << otherMake << false << "Other: 10c4:ea60 A50285BI" << true;
    QTest::newRow("USB without serial number, same place") << plain << plain << true << "" << true;
    QTest::newRow("USB without serial number, other place")
        << plain << plainElsewhere << false << "Other: 1a86:7523 at 1-1.3" << true;
    QTest::newRow("USB, now a port without USB identity")
        << adapter << WithoutUsb(false) << false << "Other: no USB identity" << true;
    QTest::newRow("USB, nothing there yet") << adapter << TPortIdentity() << false << "" << true;
    QTest::newRow("link without USB identity, there again") << WithoutUsb(true) << WithoutUsb(true) << true << ""
                                                            << true;
    QTest::newRow("link without USB identity, now to a USB device")
        << WithoutUsb(true) << byId << false << "Other: 0403:6001 A50285BI" << true;
    QTest::newRow("kernel name without USB identity") << WithoutUsb(false) << WithoutUsb(false) << false << ""
                                                      << false;
}

void TestComm::lostPortReturnsOnlyAsItsDevice()
{
    QFETCH(TPortIdentity, opened);
    QFETCH(TPortIdentity, now);
    QFETCH(bool, reopened);
    QFETCH(QString, line);
    QFETCH(bool, backWhenItReturns);
    Link link;
    link.Tick();
    link.Behind = opened;
    link.Choose(2);
    QVERIFY(link.Port->Active());
    link.Port->Feed("[LINKOK]\r");

    StderrCapture err;
    link.Behind = now;
    LoseDevice(link.Port);
    const int opens = link.Port->Opens;
    link.Port->Written.clear();
    // Five looks at the path.
    link.Tick(100);
    QCOMPARE(link.Port->Active(), reopened);
    if (reopened) {
        QCOMPARE(link.Port->Opens, opens + 1);
        QCOMPARE(link.Comm->ui->lblPort->text(), QString("Using /dev/ttyUSB1"));
        QVERIFY(link.Port->Written.contains("[LINK]\r"));
        return;
    }
    // Not a byte, not even an open: opening alone resets some boards.
    QCOMPARE(link.Port->Opens, opens);
    QVERIFY(link.Port->Written.isEmpty());
    // As much as the line holds where the font is wider than here.
    QLabel *lblPort = link.Comm->ui->lblPort;
    QCOMPARE(lblPort->text(), line.isEmpty() ? QString("Using /dev/ttyUSB1")
                                             : lblPort->fontMetrics().elidedText(line, Qt::ElideMiddle, lblPort->width()));
    // Told once, though it was looked at five times, and by what it is.
    const QString told = err.Text();
    QCOMPARE(told.count("/dev/ttyUSB1 is now "), line.isEmpty() ? 0 : 1);
    if (!line.isEmpty())
        QVERIFY2(told.contains("/dev/ttyUSB1 is now " + now.Describe() + ", not the device that went (" +
                               opened.Describe() + ")"),
                 qPrintable(told));

    // The other device leaves the name; the one that went takes it again.
    link.Behind = opened;
    link.Tick(20);
    QCOMPARE(link.Port->Active(), backWhenItReturns);
    QCOMPARE(link.Port->Opens, opens + (backWhenItReturns ? 1 : 0));
    if (backWhenItReturns)
        QCOMPARE(link.Comm->ui->lblPort->text(), QString("Using /dev/ttyUSB1"));
}

void TestComm::failedWriteOnAHungUpLineFollowsTheSameRule_data()
{
    QTest::addColumn<TPortIdentity>("opened");
    QTest::addColumn<TPortIdentity>("now");
    QTest::addColumn<bool>("reopened");
    TPortIdentity otherSerial = BusAdapter();
    otherSerial.SerialNumber = "FT9XK2QL";
    QTest::newRow("kernel name without USB identity") << WithoutUsb(false) << WithoutUsb(false) << false;
    QTest::newRow("USB, the same device") << BusAdapter() << BusAdapter() << true;
    QTest::newRow("USB, other serial number") << BusAdapter() << otherSerial << false;
    QTest::newRow("link without USB identity, there again") << WithoutUsb(true) << WithoutUsb(true) << true;
}

void TestComm::failedWriteOnAHungUpLineFollowsTheSameRule()
{
    // A write to a line that hung up fails and closes the port; the serial
    // layer then tells the hang-up as well. What is tried again after that
    // follows the rule of any lost port.
    QFETCH(TPortIdentity, opened);
    QFETCH(TPortIdentity, now);
    QFETCH(bool, reopened);
    Link link;
    link.Tick();
    link.Behind = opened;
    link.Choose(2);
    link.Port->FailWrites = true;
    link.Comm->SendCommand(0x21, 0x0A, QByteArray(), 0);
    QVERIFY(!link.Port->Active());
    link.Port->FailWrites = false;
    link.Behind = now;
    emit link.Port->OnLost();
    const int opens = link.Port->Opens;
    link.Port->Written.clear();
    link.Tick(100);
    QCOMPARE(link.Port->Active(), reopened);
    QCOMPARE(link.Port->Opens, opens + (reopened ? 1 : 0));
    QCOMPARE(link.Port->Written.contains("[LINK]\r"), reopened);
}

// ---------------------------------------------------------------------------
// the whole station

void TestComm::linkStateReachesTheMainWindowLed()
{
    TestSupport::WriteIni("");
    TestSupport::CreateStation();
    const auto down = qScopeGuard([] { TestSupport::DestroyStation(); });
    auto *led = fmMain->findChild<TLed *>("ledComm");
    if (!led)
        QSKIP("the main window's layout is not built on this branch yet");
    auto *port = new RecordingPort;
    fmComm->SetSerialPort(port);
    fmComm->Timer1.stop();
    port->Feed("[LINKOK]\r");
    QCOMPARE(led->Color(), TColor(0x00FF00));
    fmComm->LinkTimeout = 0;
    fmComm->Timer1Timer();
    QCOMPARE(led->Color(), TColor(0x0000FF));
}

void TestComm::switchStatusReachesTheMainWindowLeds()
{
    TestSupport::WriteIni("");
    TestSupport::CreateStation();
    const auto down = qScopeGuard([] { TestSupport::DestroyStation(); });
    if (!fmMain->LedAnt[1])
        QSKIP("the main window's LED row is not built on this branch yet");
    {
        // The main window's own dispatch, called directly, on another unit.
        TNetPacket probe;
        probe.Cmd = 0x18;
        probe.Source = 0x24;
        probe.Data = QByteArray(8, '\0');
        fmMain->HandlePacket(probe);
        if (!SwitchPresent[4])
            QSKIP("the main window's switch status handler is not built on this branch yet");
    }
    auto *port = new RecordingPort;
    fmComm->SetSerialPort(port);
    fmComm->Timer1.stop();
    // Switch 1: radio 1 holds antennas 1 and 3, radio 2 antenna 2.
    port->Feed("[T18R0021H00M05020000]\r");
    QVERIFY(SwitchPresent[1]);
    QCOMPARE(fmMain->LedAnt[1]->Color(), TColor(0x008000));
    QCOMPARE(fmMain->LedAnt[2]->Color(), TColor(0x808080));
    QCOMPARE(fmMain->LedAnt[3]->Color(), TColor(0x008000));
}

// ---------------------------------------------------------------------------
// device list

namespace {
void Touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}
// A character device at path: a node of its own where the test may make
// one (as root), else a link to /dev/null, which stat() sees the same way.
void MakeCharDevice(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    if (::mknod(p.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        return;
    QVERIFY2(::symlink("/dev/null", p.constData()) == 0, p.constData());
}
void MakeSysNode(const QString &sys, const QString &name, const char *type)
{
    QVERIFY(QDir().mkpath(sys + "/class/tty/" + name + "/device"));
    if (type) {
        QFile f(sys + "/class/tty/" + name + "/type");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(type);
    }
}
} // namespace

void TestComm::portListOrderAndFilter()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString dev = root.path() + "/dev", sys = root.path() + "/sys";
    QVERIFY(QDir().mkpath(dev));
    for (const char *name : {"ttyUSB10", "ttyACM0", "ttyS1", "ttyUSB2", "ttyS0", "rfcomm0", "ttyAMA0", "ttyAM1", "tty0",
                             "console", "ttyX", "ttyS2", "rfcomm1"})
        MakeCharDevice(dev + "/" + name);
    // Linked to a real device: what udev's by-id names look like.
    QVERIFY(QFile::link("/dev/null", dev + "/ttyUSB9"));
    // Named like ports of every family, but no character device: leftovers
    // of a copy, a folder, a link to a file, a link to nothing.
    for (const char *name : {"rfcomm5", "ttyUSB1", "ttyS3", "ttyACM1", "ttyAMA1"})
        Touch(dev + "/" + name);
    QVERIFY(QDir().mkpath(dev + "/ttyUSB7"));
    Touch(root.path() + "/plain");
    QVERIFY(QFile::link(root.path() + "/plain", dev + "/ttyACM2"));
    QVERIFY(QFile::link(root.path() + "/nothing", dev + "/ttyUSB3"));
    MakeSysNode(sys, "ttyS0", "4\n");
    MakeSysNode(sys, "ttyS1", "0\n"); // placeholder: no UART behind it
    MakeSysNode(sys, "ttyS3", "4\n");
    MakeSysNode(sys, "ttyAMA0", nullptr);
    MakeSysNode(sys, "ttyAMA1", nullptr);
    QVERIFY(QDir().mkpath(sys + "/class/tty/ttyS2")); // no device link

    // Listing must not open a device: opening raises DTR and resets boards.
    const int watch = ::inotify_init1(IN_NONBLOCK);
    QVERIFY(watch >= 0);
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(dev).constData(), IN_OPEN) >= 0);

    const QStringList ports = ListSerialPortsIn(dev, sys);

    char buf[4096];
    int openedFiles = 0;
    for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;) {
        for (char *p = buf; p < buf + n;) {
            const auto *ev = reinterpret_cast<const inotify_event *>(p);
            if (ev->len > 0 && !(ev->mask & IN_ISDIR))
                ++openedFiles;
            p += sizeof(inotify_event) + ev->len;
        }
    }
    ::close(watch);
    QCOMPARE(openedFiles, 0);

    QStringList expected;
    for (const char *name : {"rfcomm0", "rfcomm1", "ttyUSB2", "ttyUSB9", "ttyUSB10", "ttyS0", "ttyACM0", "ttyAMA0"})
        expected.append(dev + "/" + name);
    QCOMPARE(ports, expected);
}

void TestComm::permissionHintNamesTheOwningGroup()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString path = dir.path() + "/ttyUSB0";
    Touch(path);
    const QByteArray p = QFile::encodeName(path);
    const struct group *dialout = ::getgrnam("dialout");
    if (::geteuid() == 0) {
        if (!dialout)
            QSKIP("no dialout group on this machine");
        QVERIFY(::chown(p.constData(), 0, dialout->gr_gid) == 0);
        QVERIFY(::chmod(p.constData(), 0660) == 0);
        // Look at it as an ordinary user would.
        QVERIFY(::setegid(65534) == 0);
        QVERIFY(::seteuid(65534) == 0);
        const QString hint = PermissionHint(path);
        QVERIFY(::seteuid(0) == 0);
        QVERIFY(::setegid(0) == 0);
        QVERIFY2(hint.contains("\"dialout\"") && hint.contains(path), qPrintable(hint));
    } else {
        QVERIFY(::chmod(p.constData(), 0) == 0);
        struct stat st {
        };
        QVERIFY(::stat(p.constData(), &st) == 0);
        const struct group *g = ::getgrgid(st.st_gid);
        QVERIFY(g);
        const QString hint = PermissionHint(path);
        QVERIFY2(hint.contains(QString("\"%1\"").arg(g->gr_name)), qPrintable(hint));
    }
}

namespace {
void WriteAttribute(const QString &path, const QByteArray &value)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(value + "\n");
}
} // namespace

void TestComm::portIdentityFromTheDeviceTree_data()
{
    // How the device tree stands behind /dev/null's number (1:3) in a
    // made-up /sys; the device file is /dev/null itself or a link to it.
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("path"); // "kernel", "link", "missing", "dangling", "file"
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("viaSymlink");
    QTest::addColumn<bool>("hasUsb");
    QTest::addColumn<int>("vendor");
    QTest::addColumn<int>("product");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("place"); // below the made-up /sys/devices

    const QString adapter = "pci0000:00/0000:00:14.0/usb1/1-1/1-1.2/1-1.2:1.0";
    QTest::newRow("usb-serial adapter, kernel name")
        << "usb-serial" << "kernel" << true << false << true << 0x0403 << 0x6001 << "A50285BI" << adapter;
    QTest::newRow("usb-serial adapter through a link")
        << "usb-serial" << "link" << true << true << true << 0x0403 << 0x6001 << "A50285BI" << adapter;
    QTest::newRow("ACM device without a serial number")
        << "acm" << "kernel" << true << false << true << 0x2341 << 0x0043 << "" << adapter;
    QTest::newRow("built-in UART") << "uart" << "kernel" << true << false << false << 0 << 0 << "" << "";
    QTest::newRow("pseudo-terminal: no device in sysfs")
        << "none" << "kernel" << true << false << false << 0 << 0 << "" << "";
    QTest::newRow("pseudo-terminal through a link") << "none" << "link" << true << true << false << 0 << 0 << "" << "";
    QTest::newRow("nothing at the path") << "usb-serial" << "missing" << false << false << false << 0 << 0 << ""
                                         << "";
    QTest::newRow("link to nothing") << "usb-serial" << "dangling" << false << true << false << 0 << 0 << "" << "";
    QTest::newRow("a plain file") << "usb-serial" << "file" << true << false << false << 0 << 0 << "" << "";
}

void TestComm::portIdentityFromTheDeviceTree()
{
    QFETCH(QString, tree);
    QFETCH(QString, path);
    QFETCH(bool, found);
    QFETCH(bool, viaSymlink);
    QFETCH(bool, hasUsb);
    QFETCH(int, vendor);
    QFETCH(int, product);
    QFETCH(QString, serial);
    QFETCH(QString, place);

    struct stat null {
    };
    QVERIFY(::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode));
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString sys = root.path() + "/sys", devices = sys + "/devices";
    const QString usb = devices + "/pci0000:00/0000:00:14.0/usb1/1-1/1-1.2", interface = usb + "/1-1.2:1.0";
    QVERIFY(QDir().mkpath(interface));
    QVERIFY(QDir().mkpath(sys + "/dev/char"));
    WriteAttribute(interface + "/bInterfaceNumber", "00");
    QString classNode;
    if (tree == "usb-serial") {
        // FTDI and the like: interface, the usb-serial port, its tty.
        WriteAttribute(usb + "/idVendor", "0403");
        WriteAttribute(usb + "/idProduct", "6001");
        WriteAttribute(usb + "/serial", "A50285BI");
        classNode = interface + "/ttyUSB0/tty/ttyUSB0";
        QVERIFY(QDir().mkpath(classNode));
        QVERIFY(QFile::link("../../../ttyUSB0", classNode + "/device"));
    } else if (tree == "acm") {
        // The tty hangs off the interface itself.
        WriteAttribute(usb + "/idVendor", "2341");
        WriteAttribute(usb + "/idProduct", "0043");
        classNode = interface + "/tty/ttyACM0";
        QVERIFY(QDir().mkpath(classNode));
        QVERIFY(QFile::link("../..", classNode + "/device"));
    } else if (tree == "uart") {
        const QString platform = devices + "/platform/serial8250";
        classNode = platform + "/tty/ttyS0";
        QVERIFY(QDir().mkpath(classNode));
        QVERIFY(QFile::link("../..", classNode + "/device"));
    }
    const QString number = QString("%1:%2").arg(major(null.st_rdev)).arg(minor(null.st_rdev));
    if (!classNode.isEmpty())
        QVERIFY(QFile::link(classNode, sys + "/dev/char/" + number));

    QString device = "/dev/null";
    const QString linkPath = root.path() + "/ttyBridge";
    if (path == "link")
        QVERIFY(QFile::link("/dev/null", linkPath));
    else if (path == "dangling")
        QVERIFY(QFile::link(root.path() + "/nothing", linkPath));
    else if (path == "file")
        Touch(linkPath);
    if (path != "kernel")
        device = linkPath;

    const TPortIdentity id = PortIdentityIn(device, sys);
    QCOMPARE(id.Found, found);
    QCOMPARE(id.ViaSymlink, viaSymlink);
    QCOMPARE(id.HasUsb, hasUsb);
    QCOMPARE(int(id.VendorId), vendor);
    QCOMPARE(int(id.ProductId), product);
    QCOMPARE(id.SerialNumber, serial);
    QCOMPARE(id.UsbPlace, place.isEmpty() ? QString() : QFileInfo(devices).canonicalFilePath() + "/" + place);
}

// A device that comes or goes shows on the next tick; a tick on which
// nothing came or went reads no folder.
void TestComm::portListFollowsTheWatchedFolder()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString dev = root.path() + "/dev", sys = root.path() + "/sys";
    QVERIFY(QDir().mkpath(dev));
    MakeCharDevice(dev + "/ttyUSB0");
    auto *watch = new TSerialPortWatch(dev, sys);
    QVERIFY(watch->Watching());
    Link link({}, true, watch);
    QCOMPARE(watch->Scans(), 1); // at creation

    link.Tick();
    QCOMPARE(link.RowTexts(), QByteArrayList({"Disable", QFile::encodeName(dev + "/ttyUSB0")}));
    link.Tick(60);
    QCOMPARE(watch->Scans(), 1);

    // Any entry that comes and goes has the list read again (once)...
    Touch(dev + "/ttyUSB0.lock");
    QVERIFY(QFile::remove(dev + "/ttyUSB0.lock"));
    link.Tick();
    const int afterLock = watch->Scans();
    QCOMPARE(afterLock, 2);
    // ...but writing to a device and changing its rights say nothing about
    // which ports there are.
    // (A link to /dev/null stands in for the node without root; its
    // rights are not the test's to change.)
    if (!QFileInfo(dev + "/ttyUSB0").isSymLink())
        QVERIFY(::chmod(QFile::encodeName(dev + "/ttyUSB0").constData(), 0660) == 0);
    {
        QFile node(dev + "/ttyUSB0");
        if (node.open(QIODevice::WriteOnly))
            node.write("x");
    }
    link.Tick(5);
    QCOMPARE(watch->Scans(), afterLock);

    // Plugged in: on the next tick.
    MakeCharDevice(dev + "/ttyACM0");
    link.Tick();
    QCOMPARE(link.RowTexts(),
             QByteArrayList({"Disable", QFile::encodeName(dev + "/ttyUSB0"), QFile::encodeName(dev + "/ttyACM0")}));
    // Pulled out: on the next tick.
    QVERIFY(QFile::remove(dev + "/ttyUSB0"));
    link.Tick();
    QCOMPARE(link.RowTexts(), QByteArrayList({"Disable", QFile::encodeName(dev + "/ttyACM0")}));
    // Renamed into a port's name.
    MakeCharDevice(dev + "/new-node");
    link.Tick();
    QVERIFY(QFile::rename(dev + "/new-node", dev + "/rfcomm0"));
    link.Tick();
    QCOMPARE(link.RowTexts(),
             QByteArrayList({"Disable", QFile::encodeName(dev + "/rfcomm0"), QFile::encodeName(dev + "/ttyACM0")}));
    const int scans = watch->Scans();
    link.Tick(60);
    QCOMPARE(watch->Scans(), scans);
}

// Without a folder to watch the list is read every second; once the folder
// is there again it is watched, and changes show on the next tick.
void TestComm::portListFallsBackWhereNothingCanBeWatched()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString dev = root.path() + "/dev", sys = root.path() + "/sys";
    auto *watch = new TSerialPortWatch(dev, sys);
    QVERIFY(!watch->Watching());
    Link link({}, true, watch);
    QCOMPARE(watch->Scans(), 1);
    link.Tick(TSerialPortWatch::FallbackLooks - 1);
    QCOMPARE(watch->Scans(), 1);
    link.Tick();
    QCOMPARE(watch->Scans(), 2);
    QCOMPARE(link.RowTexts(), QByteArrayList({"Disable"}));

    QVERIFY(QDir().mkpath(dev));
    MakeCharDevice(dev + "/ttyUSB3");
    link.Tick(TSerialPortWatch::FallbackLooks);
    QCOMPARE(watch->Scans(), 3);
    QCOMPARE(link.RowTexts(), QByteArrayList({"Disable", QFile::encodeName(dev + "/ttyUSB3")}));
    QVERIFY(watch->Watching());

    MakeCharDevice(dev + "/ttyUSB4");
    link.Tick();
    QCOMPARE(link.RowTexts(),
             QByteArrayList({"Disable", QFile::encodeName(dev + "/ttyUSB3"), QFile::encodeName(dev + "/ttyUSB4")}));
    link.Tick(2 * TSerialPortWatch::FallbackLooks);
    QCOMPARE(watch->Scans(), 4);

    // The folder goes: the list empties on the next tick, and the watch
    // falls back to reading now and then.
    QVERIFY(QDir(dev).removeRecursively());
    link.Tick();
    QCOMPARE(link.RowTexts(), QByteArrayList({"Disable"}));
    QVERIFY(!watch->Watching());
    const int scans = watch->Scans();
    link.Tick(TSerialPortWatch::FallbackLooks);
    QCOMPARE(watch->Scans(), scans + 1);
}

QTEST_MAIN(TestComm)
#include "tst_comm.moc"
