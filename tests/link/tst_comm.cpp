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
#include "support/PaintCounter.h"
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
#include <optional>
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
    // Runs inside each open: a device that takes the name meanwhile.
    std::function<void()> OnOpen;
    // The device number the open descriptor reports; none: the port cannot
    // tell, as a recording port.
    std::optional<std::uint64_t> Descriptor;

    bool Open() override
    {
        ++Opens;
        OpenedBaud = BaudRate;
        OpenedDevice = Device;
        if (OnOpen)
            OnOpen();
        return OpenSucceeds && RecordingPort::Open();
    }
    std::optional<std::uint64_t> OpenedDeviceNumber() const override { return Descriptor; }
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
    id.Interface = 0;
    return id;
}

// The bus adapter of these tests, reached by its kernel name.
TPortIdentity BusAdapter()
{
    return UsbDevice(0x0403, 0x6001, "A50285BI", AdapterPlace);
}

// A pseudo-terminal or built-in UART, by its kernel name or through a link
// (linkInode tells one making of the link from another).
TPortIdentity WithoutUsb(bool viaSymlink, std::uint64_t linkInode = 1)
{
    TPortIdentity id;
    id.Found = true;
    id.ViaSymlink = viaSymlink;
    if (viaSymlink) {
        id.LinkInode = linkInode;
        id.LinkChangedNs = 1700000000000000000;
    }
    return id;
}

// Something at the path that is no serial port.
TPortIdentity NotAPort(TPortKind kind, bool viaSymlink = false)
{
    TPortIdentity id = WithoutUsb(viaSymlink, 2);
    id.Kind = kind;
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
    // prepare sees the fixture before the window opens its saved port.
    explicit Link(const QString &ini = {}, bool portOpens = true, TSerialPortWatch *watch = nullptr,
                  const std::function<void(Link &)> &prepare = {})
    {
        TestSupport::WriteIni(ini);
        Comm = new TfmComm;
        Port = new TestPort;
        Port->OpenSucceeds = portOpens;
        Port->IdentitySource = [this](const QString &) { return Behind; };
        if (prepare)
            prepare(*this);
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

    // The operator chooses a port of the list (row 1 is the first device):
    // the handler runs once, as for one tap.
    void Choose(int row)
    {
        Comm->ui->ComListBox->SetItemIndex(row);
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
Q_DECLARE_METATYPE(TPortKind)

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
    void choosingAPortOpensItOnce();
    void savedDeviceAtStart_data();
    void savedDeviceAtStart();
    void swapBetweenLookAndOpen_data();
    void swapBetweenLookAndOpen();
    void portLineFollowsThePath();

    // the whole station: reports reach the main window
    void linkStateReachesTheMainWindowLed();
    void switchStatusReachesTheMainWindowLeds();

    // device list
    void portListOrderAndFilter();
    void permissionHintNamesTheOwningGroup();
    void portIdentityFromTheDeviceTree_data();
    void portIdentityFromTheDeviceTree();
    void portKindFromTheDriverTable_data();
    void portKindFromTheDriverTable();
    void portKindOfWhatIsThere_data();
    void portKindOfWhatIsThere();
    void portListFollowsTheWatchedFolder();
    void portListFallsBackWhereNothingCanBeWatched();

    // one look at the one path, and what the port line says
    void savedNameIsLookedAtAsOnePath_data();
    void savedNameIsLookedAtAsOnePath();
    void savedNameOfOtherBytes_data();
    void savedNameOfOtherBytes();
    void savedDeviceBelongsToItsPort_data();
    void savedDeviceBelongsToItsPort();
    void choiceSavesThePortWithItsDevice();
    void sessionsAreScannedOncePerLook();
    void portLineWhenNothingWaits_data();
    void portLineWhenNothingWaits();
    void describeNamesOnlyWhatIsKnown_data();
    void describeNamesOnlyWhatIsKnown();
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
    QTest::addColumn<TPortIdentity>("behind");
    QTest::addColumn<QString>("device"); // saved beside the port

    const QString opened = "[Comm]\nUsbPort=/dev/ttyUSB0\nUsbDevice=" + BusAdapter().SavedText() + "\n";
    const TPortIdentity adapter = BusAdapter();
    const QString saved = "0403:6001 serial A50285BI interface 0";
    QTest::newRow("a device") << QString() << 2 << false << true << true << 57600 << "Using /dev/ttyUSB1"
                              << "/dev/ttyUSB1" << QList<int>{0, 1} << adapter << saved;
    QTest::newRow("a device, Legacy") << "[Comm]\nLegacy=1\n"
                                      << 1 << false << true << true << 9600 << "Using /dev/ttyUSB0"
                                      << "/dev/ttyUSB0" << QList<int>{0, 1} << adapter << saved;
    QTest::newRow("a device without a serial number")
        << QString() << 2 << false << true << true << 57600 << "Using /dev/ttyUSB1"
        << "/dev/ttyUSB1" << QList<int>{0, 1} << UsbDevice(0x1a86, 0x7523, "", OtherPlace)
        << "1a86:7523 at 1-1.3:1.0 interface 0";
    QTest::newRow("a port without USB identity")
        << opened << 2 << false << true << true << 57600 << "Using /dev/ttyUSB1"
        << "/dev/ttyUSB1" << QList<int>{0, 1} << WithoutUsb(false) << "";
    QTest::newRow("Disable closes the open port") << opened << 0 << false << true << false << 0 << "Using /dev/ttyUSB0"
                                                  << "" << QList<int>{0} << adapter << "";
    QTest::newRow("nothing selected") << opened << -1 << false << true << false << 0 << "Using /dev/ttyUSB0"
                                      << "" << QList<int>{0} << adapter << "";
    QTest::newRow("chosen, then deselected") << opened << 2 << true << true << false << 0 << "Using /dev/ttyUSB0"
                                             << "" << QList<int>{0} << adapter << "";
    QTest::newRow("device does not open") << opened << 2 << false << false << false << 57600 << "Using /dev/ttyUSB0"
                                          << "" << QList<int>{0} << adapter << "";
    // Not opened at all, and the operator is told why.
    QTest::newRow("no serial port") << opened << 2 << false << true << false << 0 << "Not a serial port: /dev/ttyUSB1"
                                    << "" << QList<int>{0} << NotAPort(TPortKind::NotTerminal) << "";
    QTest::newRow("nothing there") << opened << 2 << false << true << false << 0 << "Using /dev/ttyUSB0"
                                   << "" << QList<int>{0} << TPortIdentity() << "";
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
    QFETCH(TPortIdentity, behind);
    QFETCH(QString, device);

    Link link(ini);
    link.Tick(); // "Disable" comes in
    link.Behind = behind;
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
    QLabel *lblPort = link.Comm->ui->lblPort;
    QCOMPARE(lblPort->text(), label.startsWith("Using ")
                                  ? label
                                  : lblPort->fontMetrics().elidedText(label, Qt::ElideMiddle, lblPort->width()));
    QCOMPARE(link.Saved("UsbPort"), saved);
    QCOMPARE(link.Saved("UsbDevice"), device);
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
    // lblPort while "now" is there (before it is fitted to the label).
    QTest::addColumn<QString>("line");
    // What standard error says of it, once; empty: nothing.
    QTest::addColumn<QString>("told");
    // Then this comes to the path; invalid: nothing more.
    QTest::addColumn<TPortIdentity>("returning");
    QTest::addColumn<bool>("backWhenItReturns");

    const QString lost = "Lost: /dev/ttyUSB1, waiting";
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
    // The radio's port on the same two-port adapter: all alike but the
    // interface (and so the place).
    TPortIdentity sibling = adapter;
    sibling.Interface = 1;
    sibling.UsbPlace = AdapterPlace.chopped(1) + "1";
    // One adapter serving two ports from one interface.
    TPortIdentity secondPort = adapter;
    secondPort.PortNumber = 1;
    const TPortIdentity plain = UsbDevice(0x1a86, 0x7523, "", AdapterPlace);
    TPortIdentity plainElsewhere = plain;
    plainElsewhere.UsbPlace = OtherPlace;
    const TPortIdentity link = WithoutUsb(true, 10), linkAgain = WithoutUsb(true, 11);
    TPortIdentity linkTouched = link;
    linkTouched.LinkChangedNs += 1;
    TPortIdentity adapterAsMaster = adapter;
    adapterAsMaster.Kind = TPortKind::PtyMaster;
    const TPortIdentity none;
    const QString isNow = "/dev/ttyUSB1 is now ";

    QTest::newRow("USB, same serial number, other socket") << adapter << elsewhere << true << ""
                                                           << "" << none << true;
    QTest::newRow("USB through its by-id link, same device") << byId << byId << true << ""
                                                             << "" << none << true;
    QTest::newRow("USB, other serial number") << adapter << otherSerial << false << "Other: 0403:6001 FT9XK2QL"
                                              << isNow + otherSerial.Describe() << adapter << true;
    QTest::newRow("USB, same serial number, other make") << adapter << otherMake << false << "Other: 10c4:ea60 A50285BI"
                                                         << isNow + otherMake.Describe() << adapter << true;
    QTest::newRow("USB, the sibling port of the adapter")
        << adapter << sibling << false << "Other: 0403:6001 A50285BI interface 1" << isNow + sibling.Describe()
        << adapter << true;
    QTest::newRow("USB, the adapter's other port on its interface")
        << adapter << secondPort << false << "Other: 0403:6001 A50285BI interface 0 port 1"
        << isNow + secondPort.Describe() << adapter << true;
    QTest::newRow("USB, the sibling went, the bus's port comes")
        << sibling << adapter << false << "Other: 0403:6001 A50285BI interface 0" << isNow + adapter.Describe()
        << sibling << true;
    QTest::newRow("USB without serial number, same place") << plain << plain << true << ""
                                                           << "" << none << true;
    QTest::newRow("USB without serial number, other place")
        << plain << plainElsewhere << false << "Other: 1a86:7523 at 1-1.3" << isNow + plainElsewhere.Describe() << plain
        << true;
    QTest::newRow("USB, now a port without USB identity")
        << adapter << WithoutUsb(false) << false << "Other: no USB identity" << isNow + WithoutUsb(false).Describe()
        << adapter << true;
    QTest::newRow("USB, now something that is no serial port")
        << adapter << adapterAsMaster << false << "Not a serial port: /dev/ttyUSB1"
        << "/dev/ttyUSB1 is a pseudo-terminal master, not a serial port; not opened" << adapter << true;
    QTest::newRow("USB, nothing there yet") << adapter << none << false << lost << "" << adapter << true;
    QTest::newRow("link without USB identity, made again") << link << linkAgain << true << ""
                                                           << "" << none << true;
    QTest::newRow("link without USB identity, changed since") << link << linkTouched << true << ""
                                                              << "" << none << true;
    QTest::newRow("link without USB identity, left behind")
        << link << link << false << lost << "was not made again since its device went" << linkAgain << true;
    QTest::newRow("link made again, now to a pty master")
        << link << NotAPort(TPortKind::PtyMaster, true) << false << "Not a serial port: /dev/ttyUSB1"
        << "/dev/ttyUSB1 is a pseudo-terminal master, not a serial port; not opened" << linkAgain << true;
    QTest::newRow("link made again, now to the console")
        << link << NotAPort(TPortKind::SystemConsole, true) << false << "Not a serial port: /dev/ttyUSB1"
        << "/dev/ttyUSB1 is the system console, not a serial port; not opened" << linkAgain << true;
    QTest::newRow("link without USB identity, now to a USB device")
        << link << byId << false << "Other: 0403:6001 A50285BI" << isNow + byId.Describe() << linkAgain << true;
    QTest::newRow("kernel name without USB identity")
        << WithoutUsb(false) << WithoutUsb(false) << false << "Choose /dev/ttyUSB1 again"
        << "/dev/ttyUSB1 names whichever device comes next" << WithoutUsb(false) << false;
}

void TestComm::lostPortReturnsOnlyAsItsDevice()
{
    QFETCH(TPortIdentity, opened);
    QFETCH(TPortIdentity, now);
    QFETCH(bool, reopened);
    QFETCH(QString, line);
    QFETCH(QString, told);
    QFETCH(TPortIdentity, returning);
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
    QLabel *lblPort = link.Comm->ui->lblPort;
    if (reopened) {
        QCOMPARE(link.Port->Opens, opens + 1);
        QCOMPARE(lblPort->text(), QString("Using /dev/ttyUSB1"));
        QVERIFY(link.Port->Written.contains("[LINK]\r"));
        return;
    }
    // Not a byte, not even an open: opening alone resets some boards.
    QCOMPARE(link.Port->Opens, opens);
    QVERIFY(link.Port->Written.isEmpty());
    // As much as the line holds where the font is wider than here.
    QCOMPARE(lblPort->text(), lblPort->fontMetrics().elidedText(line, Qt::ElideMiddle, lblPort->width()));
    // Told once, though it was looked at five times, and by what it is.
    const QString said = err.Text();
    if (told.isEmpty()) {
        QVERIFY2(!said.contains("/dev/ttyUSB1 is"), qPrintable(said));
    } else {
        QCOMPARE(said.count(told), 1);
        if (told.startsWith("/dev/ttyUSB1 is now "))
            QVERIFY2(said.contains(told + ", not the device that went (" + opened.Describe() + ")"), qPrintable(said));
    }

    // What is there leaves the name; the device that went takes it again.
    if (!returning.Found)
        return;
    link.Behind = returning;
    link.Tick(20);
    QCOMPARE(link.Port->Active(), backWhenItReturns);
    QCOMPARE(link.Port->Opens, opens + (backWhenItReturns ? 1 : 0));
    QCOMPARE(lblPort->text(), backWhenItReturns
                                  ? QString("Using /dev/ttyUSB1")
                                  : lblPort->fontMetrics().elidedText(line, Qt::ElideMiddle, lblPort->width()));
    QCOMPARE(link.Port->Written.contains("[LINK]\r"), backWhenItReturns);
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
    QTest::newRow("link without USB identity, made again") << WithoutUsb(true, 1) << WithoutUsb(true, 2) << true;
    QTest::newRow("link without USB identity, left behind") << WithoutUsb(true, 1) << WithoutUsb(true, 1) << false;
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

// The helper above and the list itself run the handler once per choice:
// one open each, counted.
void TestComm::choosingAPortOpensItOnce()
{
    Link link;
    link.Tick();
    link.Choose(2);
    QCOMPARE(link.Port->Opens, 1);
    link.Choose(2);
    QCOMPARE(link.Port->Opens, 2);
    // A tap on an entry, as the operator makes it.
    QListWidget *list = link.Comm->ui->ComListBox;
    list->show();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCOMPARE(link.Port->Opens, 3);
    QCOMPARE(link.Port->OpenedDevice, QString("/dev/ttyUSB0"));
}

void TestComm::savedDeviceAtStart_data()
{
    QTest::addColumn<QString>("key");       // the UsbDevice line, empty: none
    QTest::addColumn<TPortIdentity>("now"); // at the saved port at start
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("line"); // lblPort after creation
    // The saved device comes to the name a second later: opened then.
    QTest::addColumn<bool>("waited");

    const TPortIdentity adapter = BusAdapter();
    TPortIdentity radio = adapter;
    radio.SerialNumber = "FT9XK2QL";
    TPortIdentity sibling = adapter;
    sibling.Interface = 1;
    sibling.UsbPlace = AdapterPlace.chopped(1) + "1";
    TPortIdentity moved = adapter;
    moved.UsbPlace = OtherPlace;
    const TPortIdentity plain = UsbDevice(0x1a86, 0x7523, "", AdapterPlace);
    TPortIdentity plainMoved = plain;
    plainMoved.UsbPlace = OtherPlace;
    const QString key = "UsbDevice=" + adapter.SavedText() + "\n";
    const QString using1 = "Using /dev/ttyUSB1";

    QTest::newRow("no key: whatever is there") << QString() << radio << true << using1 << false;
    QTest::newRow("no key, a port without USB identity") << QString() << WithoutUsb(false) << true << using1 << false;
    QTest::newRow("an empty key") << QString("UsbDevice=\n") << radio << true << using1 << false;
    QTest::newRow("a key that is no saved device")
        << QString("UsbDevice=FTDI cable\n") << radio << true << using1 + " (saved UsbDevice unreadable)" << false;
    QTest::newRow("the saved device") << key << adapter << true << using1 << false;
    QTest::newRow("the saved device, plugged in elsewhere") << key << moved << true << using1 << false;
    QTest::newRow("saved without a serial number, same place") << "UsbDevice=" + plain.SavedText() + "\n"
                                                               << plain << true << using1 << false;
    QTest::newRow("saved without a serial number, other place")
        << "UsbDevice=" + plain.SavedText() + "\n"
        << plainMoved << false << "Other: 1a86:7523 at 1-1.3" << false;
    QTest::newRow("another adapter has the name") << key << radio << false << "Other: 0403:6001 FT9XK2QL" << true;
    QTest::newRow("the sibling port has the name")
        << key << sibling << false << "Other: 0403:6001 A50285BI interface 1" << true;
    QTest::newRow("a port without USB identity has the name")
        << key << WithoutUsb(false) << false << "Other: no USB identity" << true;
    QTest::newRow("nothing at the name yet")
        << key << TPortIdentity() << false << "Lost: /dev/ttyUSB1, waiting" << true;
    QTest::newRow("no serial port at the name")
        << key << NotAPort(TPortKind::NotCharDevice) << false << "Not a serial port: /dev/ttyUSB1" << false;
}

void TestComm::savedDeviceAtStart()
{
    QFETCH(QString, key);
    QFETCH(TPortIdentity, now);
    QFETCH(bool, opened);
    QFETCH(QString, line);
    QFETCH(bool, waited);
    StderrCapture err;
    const QString ini = "[Comm]\nUsbPort=/dev/ttyUSB1\n" + key;
    Link link(ini, true, nullptr, [&](Link &l) { l.Behind = now; });

    QLabel *lblPort = link.Comm->ui->lblPort;
    QCOMPARE(link.Port->Active(), opened);
    QCOMPARE(link.Port->Opens, opened ? 1 : 0);
    QCOMPARE(lblPort->text(), line.startsWith("Using")
                                  ? line
                                  : lblPort->fontMetrics().elidedText(line, Qt::ElideMiddle, lblPort->width()));
    QCOMPARE(link.Comm->LinkState, opened ? lsConnecting : lsDisconnected);
    if (!opened && line.startsWith("Other"))
        QCOMPARE(err.Text().count("/dev/ttyUSB1 is now " + now.Describe()), 1);
    // Nothing is written to the file at start.
    QCOMPARE(TestSupport::ReadIni(), ini);

    // The bus adapter comes to the name.
    link.Behind = BusAdapter();
    link.Tick(20);
    QCOMPARE(link.Port->Active(), opened || waited);
    if (opened)
        return;
    QCOMPARE(link.Port->Opens, waited ? 1 : 0);
    if (waited) {
        QCOMPARE(lblPort->text(), QString("Using /dev/ttyUSB1"));
        QVERIFY(link.Port->Written.contains("[LINK]\r"));
        // The settings are the operator's: still as they were.
        QCOMPARE(TestSupport::ReadIni(), ini);
        return;
    }

    // Chosen again in the link window: the device there now is taken and
    // saved as the port's.
    link.Behind = now.Kind == TPortKind::SerialPort ? now : BusAdapter();
    link.Choose(2);
    QVERIFY(link.Port->Active());
    QCOMPARE(lblPort->text(), QString("Using /dev/ttyUSB1"));
    QCOMPARE(link.Saved("UsbPort"), QString("/dev/ttyUSB1"));
    QCOMPARE(link.Saved("UsbDevice"), link.Behind.SavedText());
    QVERIFY(SameDevice(TPortIdentity::FromSaved(link.Saved("UsbDevice")), link.Behind));
}

void TestComm::swapBetweenLookAndOpen_data()
{
    QTest::addColumn<QString>("when");            // "choice", "start" or "return"
    QTest::addColumn<TPortIdentity>("swappedIn"); // what takes the name during the open
    QTest::addColumn<bool>("opened");             // at the end
    QTest::addColumn<int>("opens");

    TPortIdentity radio = BusAdapter();
    radio.SerialNumber = "FT9XK2QL";
    radio.DeviceNumber = 0xbc01;
    TPortIdentity adapterAgain = BusAdapter();
    adapterAgain.DeviceNumber = 0xbc02;
    // The operator's choice takes what is there once it has been looked at.
    QTest::newRow("choice, another adapter took the name") << "choice" << radio << true << 2;
    // At start and on a return only the device asked for is taken.
    QTest::newRow("start, another adapter took the name") << "start" << radio << false << 1;
    QTest::newRow("return, another adapter took the name") << "return" << radio << false << 1;
    QTest::newRow("return, the adapter itself again") << "return" << adapterAgain << true << 2;
}

// The device is looked at by its path and then opened by it; another can
// take the name in between. The descriptor shows which was opened: one that
// is not the device looked at is closed before a byte is written, and what
// is there now is looked at afresh.
void TestComm::swapBetweenLookAndOpen()
{
    QFETCH(QString, when);
    QFETCH(TPortIdentity, swappedIn);
    QFETCH(bool, opened);
    QFETCH(int, opens);
    TPortIdentity adapter = BusAdapter();
    adapter.DeviceNumber = 0xbc00;
    bool swapped = false;
    int writtenToTheSwapped = 0;
    // The next open finds swappedIn's descriptor, and the name leads there
    // from then on.
    const auto arm = [&](Link &l) {
        l.Port->Opens = 0;
        l.Port->Written.clear();
        l.Port->OnOpen = [&swapped, &l, swappedIn]() {
            if (swapped)
                return;
            swapped = true;
            l.Behind = swappedIn;
            l.Port->Descriptor = swappedIn.DeviceNumber;
        };
        l.Port->OnWrite = [&writtenToTheSwapped, port = l.Port, swappedIn](const QByteArray &) {
            if (port->Descriptor == swappedIn.DeviceNumber && port->Opens == 1)
                ++writtenToTheSwapped;
        };
    };
    const QString ini = "[Comm]\nUsbPort=/dev/ttyUSB1\nUsbDevice=" + adapter.SavedText() + "\n";
    StderrCapture err;
    Link link(when == "choice" ? QString() : ini, true, nullptr, [&](Link &l) {
        l.Behind = adapter;
        l.Port->Descriptor = adapter.DeviceNumber;
        if (when == "start")
            arm(l);
    });
    link.Tick();
    if (when == "choice") {
        arm(link);
        link.Choose(2);
    } else if (when == "return") {
        QVERIFY(link.Port->Active());
        LoseDevice(link.Port);
        arm(link);
        link.Tick(20);
    }
    link.Tick(46);
    QVERIFY(swapped);
    QCOMPARE(link.Port->Opens, opens);
    QCOMPARE(link.Port->Active(), opened);
    // The open that found another device than the one looked at never
    // carried a byte.
    QCOMPARE(writtenToTheSwapped, 0);
    QCOMPARE(err.Text().count("another device took /dev/ttyUSB1 while it was opened"), 1);
    if (opened) {
        // The device recorded is the one opened, and the one saved.
        QCOMPARE(link.Comm->ChosenIdentity, swappedIn);
        QVERIFY(link.Port->Written.contains("[LINK]\r"));
        if (when == "choice")
            QCOMPARE(link.Saved("UsbDevice"), swappedIn.SavedText());
    } else {
        QVERIFY(link.Port->Written.isEmpty());
        QLabel *lblPort = link.Comm->ui->lblPort;
        QCOMPARE(lblPort->text(),
                 lblPort->fontMetrics().elidedText("Other: 0403:6001 FT9XK2QL", Qt::ElideMiddle, lblPort->width()));
    }
}

// The port line tells the operator what the link waits for, and changes
// only when that changes: a look that finds what the last one found costs
// no paint.
void TestComm::portLineFollowsThePath()
{
    Link link;
    link.Tick();
    link.Choose(2);
    QLabel *lblPort = link.Comm->ui->lblPort;
    const auto shows = [lblPort](const QString &text) {
        return lblPort->text() == lblPort->fontMetrics().elidedText(text, Qt::ElideMiddle, lblPort->width());
    };
    QCOMPARE(lblPort->text(), QString("Using /dev/ttyUSB1"));
    link.Comm->show();
    QVERIFY(QTest::qWaitForWindowExposed(link.Comm));

    const TPortIdentity adapter = BusAdapter();
    TPortIdentity radio = adapter;
    radio.SerialNumber = "FT9XK2QL";
    link.Behind = TPortIdentity();
    LoseDevice(link.Port);
    QVERIFY(shows("Lost: /dev/ttyUSB1, waiting"));
    struct Step {
        TPortIdentity Behind;
        QString Line;
    };
    const QList<Step> steps{
        {radio, "Other: 0403:6001 FT9XK2QL"},
        {TPortIdentity(), "Lost: /dev/ttyUSB1, waiting"},
        {NotAPort(TPortKind::NotTerminal), "Not a serial port: /dev/ttyUSB1"},
        {radio, "Other: 0403:6001 FT9XK2QL"},
    };
    for (const Step &step : steps) {
        link.Behind = step.Behind;
        link.Tick(20);
        QVERIFY2(shows(step.Line), qPrintable(lblPort->text() + " for " + step.Line));
        // Ten more looks at the same: not a paint.
        PaintCounter::Flush();
        QTest::qWait(20);
        PaintCounter paints(lblPort);
        link.Tick(200);
        PaintCounter::Flush();
        QTest::qWait(20);
        QCOMPARE(paints.Count, 0);
    }
    link.Behind = adapter;
    link.Tick(20);
    QCOMPARE(lblPort->text(), QString("Using /dev/ttyUSB1"));

    // A kernel name the next device may get is left to the operator.
    link.Behind = WithoutUsb(false);
    link.Choose(1);
    LoseDevice(link.Port);
    QVERIFY(shows("Choose /dev/ttyUSB0 again"));
    link.Tick(40);
    QVERIFY(shows("Choose /dev/ttyUSB0 again"));
    link.Comm->hide();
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
    QTest::addColumn<int>("interfaceNumber");
    QTest::addColumn<int>("port");
    QTest::addColumn<TPortKind>("kind");

    const QString adapter = "pci0000:00/0000:00:14.0/usb1/1-1/1-1.2/1-1.2:1.0";
    const QString second = "pci0000:00/0000:00:14.0/usb1/1-1/1-1.2/1-1.2:1.1";
    const TPortKind port = TPortKind::SerialPort;
    QTest::newRow("usb-serial adapter, kernel name")
        << "usb-serial"
        << "kernel" << true << false << true << 0x0403 << 0x6001 << "A50285BI" << adapter << 0 << 0 << port;
    QTest::newRow("usb-serial adapter through a link")
        << "usb-serial"
        << "link" << true << true << true << 0x0403 << 0x6001 << "A50285BI" << adapter << 0 << 0 << port;
    QTest::newRow("second port of a two-port adapter")
        << "usb-serial if1"
        << "kernel" << true << false << true << 0x0403 << 0x6001 << "A50285BI" << second << 1 << 0 << port;
    QTest::newRow("second port on the adapter's one interface")
        << "usb-serial port1"
        << "kernel" << true << false << true << 0x0403 << 0x6001 << "A50285BI" << adapter << 0 << 1 << port;
    QTest::newRow("ACM device without a serial number")
        << "acm"
        << "kernel" << true << false << true << 0x2341 << 0x0043 << "" << adapter << 0 << 0 << port;
    QTest::newRow("built-in UART") << "uart"
                                   << "kernel" << true << false << false << 0 << 0 << ""
                                   << "" << -1 << 0 << port;
    QTest::newRow("pseudo-terminal: no device in sysfs") << "none"
                                                         << "kernel" << true << false << false << 0 << 0 << ""
                                                         << "" << -1 << 0 << port;
    QTest::newRow("pseudo-terminal through a link") << "none"
                                                    << "link" << true << true << false << 0 << 0 << ""
                                                    << "" << -1 << 0 << port;
    QTest::newRow("nothing at the path") << "usb-serial"
                                         << "missing" << false << false << false << 0 << 0 << ""
                                         << "" << -1 << 0 << port;
    QTest::newRow("link to nothing") << "usb-serial"
                                     << "dangling" << false << true << false << 0 << 0 << ""
                                     << "" << -1 << 0 << port;
    QTest::newRow("a plain file") << "usb-serial"
                                  << "file" << true << false << false << 0 << 0 << ""
                                  << "" << -1 << 0 << TPortKind::NotCharDevice;
    // A device of a USB gadget that is no terminal: not looked at further.
    QTest::newRow("no terminal driver serves the number") << "usb-serial no tty"
                                                          << "kernel" << true << false << false << 0 << 0 << ""
                                                          << "" << -1 << 0 << TPortKind::NotTerminal;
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
    QFETCH(int, interfaceNumber);
    QFETCH(int, port);
    QFETCH(TPortKind, kind);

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
    // The terminal drivers: /dev/null's number stands for a usb-serial
    // port here, unless the row says no driver serves it.
    const QString proc = root.path() + "/proc";
    QVERIFY(QDir().mkpath(proc + "/tty"));
    WriteAttribute(proc + "/tty/drivers",
                   QString("usbserial            /dev/ttyUSB   %1 %2-%3 serial")
                       .arg(major(null.st_rdev))
                       .arg(minor(null.st_rdev))
                       .arg(tree.endsWith("no tty") ? minor(null.st_rdev) - 1 : minor(null.st_rdev) + 7)
                       .toUtf8());
    QString classNode;
    if (tree.startsWith("usb-serial")) {
        // FTDI and the like: interface, the usb-serial port, its tty.
        WriteAttribute(usb + "/idVendor", "0403");
        WriteAttribute(usb + "/idProduct", "6001");
        WriteAttribute(usb + "/serial", "A50285BI");
        QString at = interface;
        if (tree.endsWith("if1")) {
            at = usb + "/1-1.2:1.1";
            QVERIFY(QDir().mkpath(at));
            WriteAttribute(at + "/bInterfaceNumber", "01");
        }
        classNode = at + "/ttyUSB0/tty/ttyUSB0";
        QVERIFY(QDir().mkpath(classNode));
        WriteAttribute(at + "/ttyUSB0/port_number", tree.endsWith("port1") ? "1" : "0");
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

    const TPortIdentity id = PortIdentityIn(device, sys, proc);
    QCOMPARE(id.Found, found);
    QCOMPARE(id.Kind, kind);
    QCOMPARE(id.Interface, interfaceNumber);
    QCOMPARE(id.PortNumber, port);
    QCOMPARE(id.DeviceNumber,
             found && kind != TPortKind::NotCharDevice ? std::uint64_t(null.st_rdev) : std::uint64_t(0));
    // A link is known by its own inode and change time.
    struct stat own {
    };
    if (viaSymlink) {
        QVERIFY(::lstat(QFile::encodeName(linkPath).constData(), &own) == 0);
        QCOMPARE(id.LinkInode, std::uint64_t(own.st_ino));
        QCOMPARE(id.LinkChangedNs, std::int64_t(own.st_ctim.tv_sec) * 1000000000 + own.st_ctim.tv_nsec);
    } else {
        QCOMPARE(id.LinkInode, std::uint64_t(0));
    }
    QCOMPARE(id.ViaSymlink, viaSymlink);
    QCOMPARE(id.HasUsb, hasUsb);
    QCOMPARE(int(id.VendorId), vendor);
    QCOMPARE(int(id.ProductId), product);
    QCOMPARE(id.SerialNumber, serial);
    QCOMPARE(id.UsbPlace, place.isEmpty() ? QString() : QFileInfo(devices).canonicalFilePath() + "/" + place);
}

void TestComm::portKindFromTheDriverTable_data()
{
    QTest::addColumn<int>("number"); // major
    QTest::addColumn<int>("sub");    // minor
    QTest::addColumn<bool>("table"); // the drivers table can be read
    QTest::addColumn<TPortKind>("kind");
    using K = TPortKind;
    QTest::newRow("usb-serial port") << 188 << 0 << true << K::SerialPort;
    QTest::newRow("usb-serial port, last of the range") << 188 << 511 << true << K::SerialPort;
    QTest::newRow("past the range") << 188 << 512 << true << K::NotTerminal;
    QTest::newRow("on-board UART") << 4 << 64 << true << K::SerialPort;
    QTest::newRow("pseudo-terminal slave") << 136 << 5 << true << K::SerialPort;
    QTest::newRow("pseudo-terminal slave, a big number") << 136 << 70000 << true << K::SerialPort;
    QTest::newRow("/dev/null") << 1 << 3 << true << K::NotTerminal;
    QTest::newRow("/dev/tty") << 5 << 0 << true << K::ControllingTerminal;
    QTest::newRow("/dev/console") << 5 << 1 << true << K::SystemConsole;
    QTest::newRow("/dev/ptmx") << 5 << 2 << true << K::PtyMaster;
    QTest::newRow("/dev/tty0") << 4 << 0 << true << K::SystemConsole;
    QTest::newRow("a virtual console") << 4 << 7 << true << K::SystemConsole;
    QTest::newRow("BSD pty master") << 2 << 4 << true << K::PtyMaster;
    QTest::newRow("hypervisor console") << 229 << 0 << true << K::SystemConsole;
    QTest::newRow("the controlling terminal by its name") << 136 << 300 << true << K::ControllingTerminal;
    // Without the table the fixed numbers are still known; the rest is
    // checked on the open descriptor.
    QTest::newRow("no table: /dev/ptmx") << 5 << 2 << false << K::PtyMaster;
    QTest::newRow("no table: /dev/tty") << 5 << 0 << false << K::ControllingTerminal;
    QTest::newRow("no table: a virtual console") << 4 << 1 << false << K::SystemConsole;
    QTest::newRow("no table: the controlling terminal") << 136 << 300 << false << K::ControllingTerminal;
    QTest::newRow("no table: usb-serial port") << 188 << 0 << false << K::SerialPort;
}

void TestComm::portKindFromTheDriverTable()
{
    QFETCH(int, number);
    QFETCH(int, sub);
    QFETCH(bool, table);
    QFETCH(TPortKind, kind);
    QTemporaryDir proc;
    QVERIFY(proc.isValid());
    QVERIFY(QDir().mkpath(proc.path() + "/tty") && QDir().mkpath(proc.path() + "/self"));
    if (table)
        WriteAttribute(proc.path() + "/tty/drivers", "/dev/tty             /dev/tty        5       0 system:/dev/tty\n"
                                                     "/dev/console         /dev/console    5       1 system:console\n"
                                                     "/dev/ptmx            /dev/ptmx       5       2 system\n"
                                                     "/dev/vc/0            /dev/vc/0       4       0 system:vtmaster\n"
                                                     "hvc                  /dev/hvc      229 0-7 system\n"
                                                     "usbserial            /dev/ttyUSB   188 0-511 serial\n"
                                                     "serial               /dev/ttyS       4 64-111 serial\n"
                                                     "pty_slave            /dev/pts      136 0-1048575 pty:slave\n"
                                                     "pty_master           /dev/ptm      128 0-1048575 pty:master\n"
                                                     "pty_master           /dev/pty        2 0-255 pty:master\n"
                                                     "unknown              /dev/tty        4 1-63 console");
    // Started on /dev/pts/300: tty_nr in the kernel's encoding, the minor's
    // high bits above the major. The command name holds a parenthesis.
    const unsigned ctty = (300 & 0xff) | (136 << 8) | ((300 & ~0xffu) << 12);
    WriteAttribute(proc.path() + "/self/stat",
                   QString("4242 (tolv) (x)) S 1 4242 4242 %1 4242 4194560 0 0").arg(ctty).toUtf8());
    QCOMPARE(PortKindIn(makedev(number, sub), proc.path()), kind);
}

void TestComm::portKindOfWhatIsThere_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<TPortKind>("kind");   // of the path, before an open
    QTest::addColumn<TPortKind>("opened"); // of the open descriptor
    using K = TPortKind;
    QTest::newRow("pseudo-terminal slave") << "slave" << K::SerialPort << K::SerialPort;
    QTest::newRow("pseudo-terminal master") << "master" << K::PtyMaster << K::PtyMaster;
    QTest::newRow("/dev/ptmx") << "/dev/ptmx" << K::PtyMaster << K::PtyMaster;
    QTest::newRow("/dev/pts/ptmx") << "/dev/pts/ptmx" << K::PtyMaster << K::PtyMaster;
    QTest::newRow("/dev/null") << "/dev/null" << K::NotTerminal << K::NotTerminal;
    QTest::newRow("/dev/zero") << "/dev/zero" << K::NotTerminal << K::NotTerminal;
    QTest::newRow("/dev/tty") << "/dev/tty" << K::ControllingTerminal << K::ControllingTerminal;
    QTest::newRow("/dev/console") << "/dev/console" << K::SystemConsole << K::SystemConsole;
    QTest::newRow("a regular file") << "file" << K::NotCharDevice << K::NotTerminal;
    QTest::newRow("a FIFO") << "fifo" << K::NotCharDevice << K::NotTerminal;
    QTest::newRow("a folder") << "folder" << K::NotCharDevice << K::NotTerminal;
    QTest::newRow("nothing") << "nothing" << K::NotCharDevice << K::NotTerminal;
}

// On this machine's own nodes: what a path leads to before any open, and
// what a descriptor is once open (for the nodes a test may open without
// harm: never the console or the terminal).
void TestComm::portKindOfWhatIsThere()
{
    QFETCH(QString, what);
    QFETCH(TPortKind, kind);
    QFETCH(TPortKind, opened);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    const auto closeMaster = qScopeGuard([master] { ::close(master); });
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    QString path = what;
    if (what == "slave")
        path = QString::fromLocal8Bit(::ptsname(master));
    else if (what == "file" || what == "fifo" || what == "folder" || what == "nothing" || what == "master")
        path = dir.path() + "/ttyUSB0";
    if (what == "file")
        Touch(path);
    else if (what == "fifo")
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    else if (what == "folder")
        QVERIFY(QDir().mkpath(path));
    else if (what == "master")
        path = QString("/proc/self/fd/%1").arg(master); // a link to the master itself
    if (!QFileInfo::exists(path) && what.startsWith("/dev/"))
        QSKIP(qPrintable(path + " is not on this machine"));
    QCOMPARE(PortKindOf(path), kind);
    if (what == "/dev/tty" || what == "/dev/console" || what == "nothing")
        return;
    const int mode = what == "folder" ? O_RDONLY : O_RDWR;
    const int fd =
        what == "master" ? ::dup(master) : ::open(QFile::encodeName(path).constData(), mode | O_NOCTTY | O_NONBLOCK);
    QVERIFY2(fd >= 0, qPrintable(path));
    QCOMPARE(KindOfOpened(fd), opened);
    ::close(fd);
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

// ---------------------------------------------------------------------------
// one look at the one path

namespace {

QString Elided(QLabel *label, const QString &text)
{
    return text.startsWith("Using ") ? text : label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width());
}

void WriteIniBytes(const QByteArray &content)
{
    QFile f(TestSupport::IniPath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

} // namespace

// The name as the serial layer makes it a path, looked at once and opened
// by that path; the file keeps what the operator wrote.
void TestComm::savedNameIsLookedAtAsOnePath_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("a bare kernel name") << "ttyUSB1"
                                        << "/dev/ttyUSB1";
    QTest::newRow("a bare name with a folder") << "serial/by-id/usb-FTDI_A50285BI"
                                               << "/dev/serial/by-id/usb-FTDI_A50285BI";
    QTest::newRow("a full path") << "/dev/ttyUSB1"
                                 << "/dev/ttyUSB1";
    QTest::newRow("here, as written") << "./ttyLink"
                                      << "./ttyLink";
}

void TestComm::savedNameIsLookedAtAsOnePath()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    const QString ini = "[Comm]\nUsbPort=" + name + "\n";
    QStringList looked;
    QList<std::uint64_t> scanned;
    Link link(ini, true, nullptr, [&](Link &l) {
        l.Behind.DeviceNumber = makedev(188, 1);
        l.Port->IdentitySource = [&looked, &l](const QString &at) {
            looked.append(at);
            return l.Behind;
        };
        l.Port->SessionSource = [&scanned](std::uint64_t device) {
            scanned.append(device);
            return TPortKind::SerialPort;
        };
    });
    QCOMPARE(looked, QStringList{path});
    QCOMPARE(scanned, QList<std::uint64_t>{makedev(188, 1)});
    QCOMPARE(link.Port->Opens, 1);
    QCOMPARE(link.Port->OpenedDevice, path);
    QCOMPARE(link.Port->CheckedDevice, std::optional<std::uint64_t>(makedev(188, 1)));
    QCOMPARE(link.Comm->ui->lblPort->text(), "Using " + path);
    QCOMPARE(TestSupport::ReadIni(), ini);
}

// Bytes that are no UTF-8 name no path the serial layer can be given; the
// characters of any name reach standard error escaped.
void TestComm::savedNameOfOtherBytes_data()
{
    QTest::addColumn<QByteArray>("port");
    QTest::addColumn<bool>("looked");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("told");
    QTest::newRow("a byte that is no UTF-8")
        << QByteArray("/dev/t\xffy") << false << "Not UTF-8: /dev/t\\xffy"
        << "tolvenar: /dev/t\\xffy is a name that is not UTF-8 text, not a serial port; not opened\n";
    QTest::newRow("Latin-1 letters") << QByteArray("/dev/serial/by-id/usb-\xc4rger") << false
                                     << "Not UTF-8: /dev/serial/by-id/usb-\\xc4rger"
                                     << "tolvenar: /dev/serial/by-id/usb-\\xc4rger is a name that is not UTF-8 text, "
                                        "not a serial port; not opened\n";
    QTest::newRow("control characters")
        << QByteArray("/dev/tty\x1b[2J\aUSB") << true << "Not a serial port: /dev/tty\\x1b[2J\\x07USB"
        << "tolvenar: /dev/tty\\x1b[2J\\x07USB is no device (a file, FIFO or folder), not a serial port; not opened\n";
}

void TestComm::savedNameOfOtherBytes()
{
    QFETCH(QByteArray, port);
    QFETCH(bool, looked);
    QFETCH(QString, line);
    QFETCH(QString, told);
    const QByteArray ini = "[Comm]\nUsbPort=" + port + "\n";
    WriteIniBytes(ini);
    StderrCapture err;
    int looks = 0;
    TfmComm *comm = new TfmComm;
    auto *testPort = new TestPort;
    testPort->IdentitySource = [&looks](const QString &) {
        ++looks;
        return NotAPort(TPortKind::NotCharDevice);
    };
    comm->SetSerialPort(testPort);
    comm->PacketSink = [](const TNetPacket &) {};
    comm->PortLister = []() { return QStringList(); };
    comm->FormCreate();
    comm->Timer1.stop();
    const auto done = qScopeGuard([comm] { delete comm; });
    QCOMPARE(looks, looked ? 1 : 0);
    QCOMPARE(testPort->Opens, 0);
    QCOMPARE(comm->ui->lblPort->text(), Elided(comm->ui->lblPort, line));
    QCOMPARE(err.Text(), told);
    for (int i = 0; i < 40; ++i)
        comm->Timer1Timer();
    QCOMPARE(testPort->Opens, 0);
    QFile file(TestSupport::IniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), ini);
}

// The saved device is the one of the port it was saved with; written in
// either case; a value that cannot be read is said, and the port opens as
// one without identity.
void TestComm::savedDeviceBelongsToItsPort_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<TPortIdentity>("now");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("told"); // said once on standard error; empty: nothing said

    const QString edited = "/dev/serial/by-id/usb-radio";
    const QString key = "UsbDevice=" + BusAdapter().SavedText() + "\n";
    const TPortIdentity radio = UsbDevice(0x0403, 0x6001, "FT9XK2QL", OtherPlace);
    TPortIdentity capitals = UsbDevice(0x0403, 0x600a, "A50285BI", AdapterPlace);
    const QString capitalsKey = "UsbDevice=0403:600A serial A50285BI interface 0\n";
    QTest::newRow("saved with another port: the edited one opens") << key + "UsbDevicePort=/dev/ttyUSB1\n"
                                                                   << radio << "Using " + edited << QString();
    QTest::newRow("saved with this port: its device only")
        << key + "UsbDevicePort=" + edited + "\n"
        << radio << "Other: 0403:6001 FT9XK2QL" << edited + " is now " + radio.Describe();
    QTest::newRow("saved before the port was kept: as before")
        << key << radio << "Other: 0403:6001 FT9XK2QL" << edited + " is now " + radio.Describe();
    QTest::newRow("capitals, the device saved") << capitalsKey << capitals << "Using " + edited << QString();
    QTest::newRow("capitals, another device")
        << capitalsKey << radio << "Other: 0403:6001 FT9XK2QL" << edited + " is now " + radio.Describe();
    QTest::newRow("an identity cut short")
        << QString("UsbDevice=0403:6001 serial\n") << radio << "Using " + edited + " (saved UsbDevice unreadable)"
        << "UsbDevice=0403:6001 serial cannot be read; " + edited + " is opened as a port without USB identity";
    QTest::newRow("a digit that is no hexadecimal one")
        << QString("UsbDevice=0403:60G1 serial A50285BI interface 0\n") << radio
        << "Using " + edited + " (saved UsbDevice unreadable)"
        << "UsbDevice=0403:60G1 serial A50285BI interface 0 cannot be read";
}

void TestComm::savedDeviceBelongsToItsPort()
{
    QFETCH(QString, keys);
    QFETCH(TPortIdentity, now);
    QFETCH(QString, line);
    QFETCH(QString, told);
    StderrCapture err;
    const QString ini = "[Comm]\nUsbPort=/dev/serial/by-id/usb-radio\n" + keys;
    Link link(ini, true, nullptr, [&](Link &l) { l.Behind = now; });
    const bool opened = line.startsWith("Using");
    QCOMPARE(link.Port->Opens, opened ? 1 : 0);
    QCOMPARE(link.Comm->ui->lblPort->text(), Elided(link.Comm->ui->lblPort, line));
    link.Tick(60);
    if (told.isEmpty())
        QVERIFY2(!err.Text().contains("tolvenar:"), qPrintable(err.Text()));
    else
        QCOMPARE(err.Text().count(told), 1);
    QCOMPARE(TestSupport::ReadIni(), ini);
}

// The port chosen is saved with the device, so that a hand edit of the port
// later is known as one.
void TestComm::choiceSavesThePortWithItsDevice()
{
    Link link("[Comm]\n");
    link.Tick();
    link.Choose(2);
    QCOMPARE(link.Saved("UsbPort"), QString("/dev/ttyUSB1"));
    QCOMPARE(link.Saved("UsbDevice"), BusAdapter().SavedText());
    QCOMPARE(link.Saved("UsbDevicePort"), QString("/dev/ttyUSB1"));
    // Without identity there is nothing to belong to.
    link.Behind = WithoutUsb(false);
    link.Choose(1);
    QCOMPARE(link.Saved("UsbPort"), QString("/dev/ttyUSB0"));
    QCOMPARE(link.Saved("UsbDevice"), QString());
    QCOMPARE(link.Saved("UsbDevicePort"), QString());
}

// The process table is read once per open, and while a port is waited for
// only for something new at its path, never on a tick that finds what the
// last one found.
void TestComm::sessionsAreScannedOncePerLook()
{
    StderrCapture err;
    int scans = 0;
    TPortKind session = TPortKind::SerialPort;
    Link link("[Comm]\nUsbPort=/dev/ttyBridge\n", true, nullptr, [&](Link &l) {
        l.Behind = WithoutUsb(true, 1);
        l.Behind.DeviceNumber = makedev(136, 4);
        l.Port->SessionSource = [&](std::uint64_t device) {
            ++scans;
            return device == makedev(136, 4) ? session : TPortKind::SerialPort;
        };
    });
    QCOMPARE(scans, 1);
    QVERIFY(link.Port->Active());
    link.Tick(100);
    QCOMPARE(scans, 1);

    // Away: a path with nothing behind it is no session's.
    LoseDevice(link.Port);
    link.Behind = TPortIdentity();
    link.Tick(100);
    QCOMPARE(scans, 1);

    // Made again, to a shell's terminal: one scan, refused, told once.
    link.Behind = WithoutUsb(true, 2);
    link.Behind.DeviceNumber = makedev(136, 4);
    session = TPortKind::SessionTerminal;
    const int opens = link.Port->Opens;
    link.Tick(20);
    QCOMPARE(scans, 2);
    QCOMPARE(link.Port->Opens, opens);
    QCOMPARE(link.Comm->ui->lblPort->text(),
             Elided(link.Comm->ui->lblPort, "Terminal of a running session: /dev/ttyBridge"));
    link.Tick(200);
    QCOMPARE(scans, 2);
    QCOMPARE(link.Port->Opens, opens);
    QCOMPARE(err.Text().count("/dev/ttyBridge is the terminal of a running session, not a serial port; not opened"), 1);

    // Made again once more, to the bridge's new terminal: scanned and opened.
    link.Behind = WithoutUsb(true, 3);
    link.Behind.DeviceNumber = makedev(136, 5);
    link.Tick(20);
    QCOMPARE(scans, 3);
    QVERIFY(link.Port->Active());
    QCOMPARE(link.Comm->ui->lblPort->text(), QString("Using /dev/ttyBridge"));
}

// Once nothing waits for the port that went, the line no longer says so:
// it shows what it showed before the loss, as after any failed choice.
void TestComm::portLineWhenNothingWaits_data()
{
    QTest::addColumn<bool>("atStart"); // waited for since start, never opened
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("line");
    QTest::newRow("Disable") << false << "disable"
                             << "Using /dev/ttyUSB1";
    QTest::newRow("a choice that fails to open") << false << "fails"
                                                 << "Using /dev/ttyUSB1";
    QTest::newRow("a choice refused") << false << "refused"
                                      << "Not a serial port: /dev/ttyUSB0";
    QTest::newRow("Disable, waited for since start") << true << "disable"
                                                     << "Port";
    QTest::newRow("a choice that fails, waited for since start") << true << "fails"
                                                                 << "Port";
}

void TestComm::portLineWhenNothingWaits()
{
    QFETCH(bool, atStart);
    QFETCH(QString, how);
    QFETCH(QString, line);
    const QString saved = "UsbDevice=" + BusAdapter().SavedText() + "\n";
    Link link("[Comm]\nUsbPort=/dev/ttyUSB1\n" + (atStart ? saved : QString()), true, nullptr,
              [&](Link &l) { l.Behind = atStart ? TPortIdentity() : BusAdapter(); });
    link.Tick(5);
    if (!atStart) {
        QCOMPARE(link.Comm->ui->lblPort->text(), QString("Using /dev/ttyUSB1"));
        LoseDevice(link.Port);
        link.Behind = TPortIdentity();
        link.Tick(25);
    }
    QCOMPARE(link.Comm->ui->lblPort->text(), Elided(link.Comm->ui->lblPort, "Lost: /dev/ttyUSB1, waiting"));
    QVERIFY(link.Comm->PortLost);

    link.Behind = how == "refused" ? NotAPort(TPortKind::PtyMaster) : BusAdapter();
    link.Port->OpenSucceeds = how != "fails";
    const int opens = link.Port->Opens;
    link.Choose(how == "disable" ? 0 : 1);
    QVERIFY(!link.Comm->PortLost);
    QCOMPARE(link.Comm->ui->lblPort->text(), Elided(link.Comm->ui->lblPort, line));
    // Nothing is tried by itself after that, and the line stays.
    const int chosen = link.Port->Opens;
    QCOMPARE(chosen, opens + (how == "fails" ? 1 : 0));
    link.Behind = BusAdapter();
    link.Port->OpenSucceeds = true;
    link.Tick(60);
    QCOMPARE(link.Port->Opens, chosen);
    QCOMPARE(link.Comm->ui->lblPort->text(), Elided(link.Comm->ui->lblPort, line));
}

// A saved identity of an adapter with a serial number keeps no place; the
// message names the places it knows.
void TestComm::describeNamesOnlyWhatIsKnown_data()
{
    QTest::addColumn<TPortIdentity>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("found, with a serial number") << BusAdapter() << "USB device 0403:6001 serial A50285BI at 1-1.2:1.0";
    QTest::newRow("saved, with a serial number")
        << TPortIdentity::FromSaved(BusAdapter().SavedText()) << "USB device 0403:6001 serial A50285BI";
    const TPortIdentity plain = UsbDevice(0x1a86, 0x7523, "", AdapterPlace);
    QTest::newRow("saved, without a serial number")
        << TPortIdentity::FromSaved(plain.SavedText()) << "USB device 1a86:7523 without a serial number at 1-1.2:1.0";
    QTest::newRow("saved in capitals") << TPortIdentity::FromSaved("1A86:7523 AT 1-1.2:1.0 interface 0") << "nothing";
    QTest::newRow("saved in capitals, ids only") << TPortIdentity::FromSaved("1A86:7A23 at 1-1.2:1.0 interface 0")
                                                 << "USB device 1a86:7a23 without a serial number at 1-1.2:1.0";
}

void TestComm::describeNamesOnlyWhatIsKnown()
{
    QFETCH(TPortIdentity, id);
    QFETCH(QString, text);
    QCOMPARE(id.Describe(), text);
    QVERIFY(!id.Describe().contains(" at )"));
}

QTEST_MAIN(TestComm)
#include "tst_comm.moc"
