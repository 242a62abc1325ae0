#include "link/Comm.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "link/Codec.h"
#include "platform/TBCPanel.h"
#include "platform/TIniFile.h"
#include "platform/TLed.h"
#include "setup/SettingsWrite.h"
#include "ui_TfmComm.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// The settings file. The main window sets IniFileName first thing at start;
// a link window built on its own (tests) falls back to the same rule.
QString SettingsPath()
{
    return IniFileName.isEmpty() ? DefaultSettingsPath() : IniFileName;
}

// How long one try of a reply wait may last by the clock. The ticks of
// Timer1 normally end it; this bound ends it when the timer is stopped
// (window closed, program closing) or starved by a busy event queue.
qint64 TryTimeLimitMs(bool timerRunning)
{
    const qint64 ticks = qint64(TfmComm::AckTicks) * TfmComm::TickMs;
    return timerRunning ? ticks + 2 * TfmComm::TickMs : ticks;
}

constexpr int WaitSliceMs = 5;
constexpr const char *DisableEntry = "Disable";

} // namespace

TfmComm::TfmComm(QWidget *parent)
    : TForm(parent), ui(std::make_unique<Ui::TfmComm>()), FPortWatch(std::make_unique<TSerialPortWatch>())
{
    ui->setupUi(this);
    FPortLine = ui->lblPort->text();
    // A dialog border without the title bar's buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setColor(0x333333);
    QPalette pal = ui->lblPort->palette();
    pal.setColor(QPalette::WindowText, ToQColor(0x90F0F0));
    ui->lblPort->setPalette(pal);

    Timer1.setInterval(TickMs);
    Timer1.setTimerType(Qt::PreciseTimer);
    RxBuf = QByteArray(RingStartSize, '\0');
    LinkPacket = Codec::LinkStatePacket(lsDisconnected);

    ConnectHandlers();
    AttachPort(CreateSystemSerialPort(this));
}

TfmComm::~TfmComm() = default;

void TfmComm::ConnectHandlers()
{
    connect(&Timer1, &QTimer::timeout, this, &TfmComm::Timer1Timer);
    connect(ui->ComListBox, &TListBox::OnClick, this, [this]() { ComListBoxClick(); });
    connect(ui->btnApply, &QPushButton::clicked, this, [this]() { ComListBoxClick(); });
    connect(ui->btnClose, &QPushButton::clicked, this, [this]() {
        setModalResult(mrClose);
        Close();
    });
    connect(ui->udUpDown, &TUpDown::OnClick, this, &TfmComm::udUpDownClick);
    connect(ui->btnLegacy, &TBCPanel::OnClick, this, [this](TBCPanel *) { btnLegacyClick(); });
}

void TfmComm::AttachPort(TSerialPort *port)
{
    FSerial = port;
    FSerial->setParent(this);
    connect(FSerial, &TSerialPort::OnRxData, this, &TfmComm::SerialRxData);
    connect(FSerial, &TSerialPort::OnLost, this, &TfmComm::SerialLost);
}

void TfmComm::SetSerialPort(TSerialPort *port)
{
    if (FSerial) {
        disconnect(FSerial, nullptr, this, nullptr);
        FSerial->Close();
        FSerial->deleteLater();
    }
    ForgetChosenPort();
    AttachPort(port);
}

// ---------------------------------------------------------------------------
// Creation, port choice, closing

void TfmComm::FormCreate()
{
    ScaleBy(ScalePercent);
    RefreshPortList();
    FillComListBox(false); // the first tick adds "Disable"

    LinkPacket = Codec::LinkStatePacket(lsDisconnected);
    SetLinkState(lsDisconnected);

    QString usbPort;
    QString savedKey;
    bool keyForThisPort = true;
    bool utf8 = true;
    {
        TIniFile ini(SettingsPath());
        Legacy = ini.ReadBool("Comm", "Legacy", false);
        // A path longer than any the system opens names no port; a
        // hand-edited one of megabytes is not tried and told on standard
        // error at every start. The system counts the bytes the path is
        // opened by, its terminating zero included: no character takes less
        // than one, so these characters tell whether it fits.
        usbPort = ini.ReadString("Comm", "UsbPort", "", PATH_MAX);
        if (QFile::encodeName(usbPort).size() >= PATH_MAX)
            usbPort.clear();
        // Bytes that are no UTF-8 read as Latin-1 characters, which name
        // another file: such a name is refused, not opened under that one.
        utf8 = usbPort.isEmpty() || ini.IsUtf8Value("Comm", "UsbPort");
        savedKey = ini.ReadString("Comm", SavedDeviceKey, "", 512);
        if (ini.ValueExists("Comm", SavedDevicePortKey))
            keyForThisPort = ini.ReadString("Comm", SavedDevicePortKey, "", PATH_MAX) == usbPort;
    }
    SetScheme(ui->btnLegacy, Legacy ? SchemeOrange : SchemeNormal);

    // USB names are handed out in the order the adapters are found: after a
    // reboot the saved name can be another adapter's (the radio's own
    // port). A file without the key, or a port chosen without USB
    // identity, opens whatever is there, as before the key was kept.
    TPortIdentity savedDevice;
    QString unreadable;
    if (!usbPort.isEmpty() && !savedKey.isEmpty() && keyForThisPort) {
        savedDevice = TPortIdentity::FromSaved(savedKey);
        if (!savedDevice.HasUsb) {
            unreadable = savedKey;
            std::fprintf(stderr, "tolvenar: %s=%s cannot be read; %s is opened as a port without USB identity\n",
                         SavedDeviceKey, qPrintable(PrintablePath(savedKey)), qPrintable(PrintablePath(usbPort)));
        }
    }
    TAccept theSavedDevice;
    if (savedDevice.HasUsb)
        theSavedDevice = [savedDevice](const TPortIdentity &now) { return SameDevice(savedDevice, now); };

    // A saved port that does not open stays saved for the next start.
    if (!usbPort.isEmpty() && !utf8) {
        FLooked = {};
        FLooked.Found = true;
        FLooked.Kind = TPortKind::NameNotUtf8;
        ReportNotAPort(PrintableBytes(usbPort), FLooked);
    } else if (!usbPort.isEmpty()) {
        const QString path = PortPath(usbPort);
        const TOpen opened = OpenPort(path, theSavedDevice);
        if (opened == TOpen::Opened) {
            SetPortLine("Using " + path +
                        (unreadable.isEmpty() ? QString() : QStringLiteral(" (saved UsbDevice unreadable)")));
            SetLinkState(lsConnecting);
            LinkTimeout = LinkTimeoutTicks;
            ChosenPort = path;
        } else if (opened == TOpen::Refused) {
            ReportNotAPort(path, FLooked);
        } else if (savedDevice.HasUsb && (opened == TOpen::Other || opened == TOpen::Missing)) {
            // Known by its identity, it is waited for at its name as after
            // a loss; choosing the port again takes what is there.
            ChosenPort = path;
            ChosenIdentity = savedDevice;
            StartWaiting(opened);
        }
    }
    Timer1.start();
}

TfmComm::TOpen TfmComm::OpenPort(const QString &path, const TAccept &accept, bool quiet)
{
    // Twice at most: a device that took the name between the look and the
    // open is looked at once more; a name that keeps changing waits for the
    // next try.
    for (int round = 0; round < 2; ++round) {
        FLooked = FSerial->IdentityOf(path);
        const TPortIdentity &now = FLooked;
        if (!now.Found) {
            if (!quiet)
                std::fprintf(stderr, "tolvenar: cannot open serial port %s: %s\n", qPrintable(PrintablePath(path)),
                             std::strerror(ENOENT));
            return TOpen::Missing;
        }
        if (now.Kind == TPortKind::StaleLink && accept) {
            // A link left behind since the device went is that, whatever
            // it leads to now; one made again for an older pseudo-terminal
            // is refused for its age.
            TPortIdentity asPort = now;
            asPort.Kind = TPortKind::SerialPort;
            if (!accept(asPort))
                return TOpen::Other;
        }
        if (now.Kind != TPortKind::SerialPort)
            return TOpen::Refused;
        if (accept && !accept(now))
            return TOpen::Other;
        // Nobody's terminal: the process table, once for what stands at the
        // path now (a port waited for is not scanned again every second for
        // the same thing).
        if (!(FSessionRefused.Found && now == FSessionRefused)) {
            FSessionRefused = {};
            FSessionKind = FSerial->SessionKindOf(now.DeviceNumber);
            if (FSessionKind != TPortKind::SerialPort)
                FSessionRefused = now;
        }
        if (FSessionRefused.Found) {
            FLooked.Kind = FSessionKind;
            return TOpen::Refused;
        }
        FSerial->Device = path;
        FSerial->BaudRate = Legacy ? 9600 : 57600;
        FSerial->CheckedDevice = now.DeviceNumber;
        if (!FSerial->Open()) {
            if (!quiet)
                std::fprintf(stderr, "tolvenar: cannot open serial port %s: %s\n", qPrintable(PrintablePath(path)),
                             qPrintable(FSerial->ErrorString()));
            return TOpen::Failed;
        }
        const std::optional<std::uint64_t> opened = FSerial->OpenedDeviceNumber();
        if (!opened || *opened == now.DeviceNumber) {
            ChosenIdentity = now;
            return TOpen::Opened;
        }
        // Nothing has been written yet; what is there now is looked at as
        // if it had been there from the start.
        FSerial->Close();
        std::fprintf(stderr, "tolvenar: another device took %s while it was opened; closed before use\n",
                     qPrintable(PrintablePath(path)));
    }
    return TOpen::Failed;
}

void TfmComm::StartWaiting(TOpen why)
{
    if (!PortLost)
        FLineBeforeLoss = FPortLine;
    PortLost = true;
    ReopenCountdown = ReopenTicks;
    if (why == TOpen::Other)
        ReportOtherDevice(FLooked);
    else
        SetPortLine(LostLine());
}

void TfmComm::ComListBoxClick()
{
    // The operator's choice, whatever it is, ends the wait for a lost port;
    // the line stops saying that it waits.
    if (PortLost)
        SetPortLine(FLineBeforeLoss);
    ForgetChosenPort();
    SetLinkState(lsDisconnected);
    FSerial->Close();
    QElapsedTimer closing;
    closing.start();
    while (FSerial->Active() && closing.elapsed() < 1000)
        QCoreApplication::processEvents();

    QString port = ui->ComListBox->ChosenText();
    if (port == DisableEntry)
        port.clear();
    QString device;
    if (!port.isEmpty()) {
        // The operator's choice takes whatever device is at the name now.
        const QString path = PortPath(port);
        const TOpen opened = OpenPort(path);
        if (opened == TOpen::Opened) {
            SetPortLine("Using " + path);
            SetLinkState(lsConnecting);
            LinkTimeout = LinkTimeoutTicks;
            ChosenPort = path;
            device = ChosenIdentity.SavedText();
        } else {
            if (opened == TOpen::Refused)
                ReportNotAPort(path, FLooked);
            port.clear();
        }
    }

    // The port is in use whether or not the file takes it; a failure says
    // that the next start will not find it. The device is saved with it so
    // that the next start knows it again.
    StoreSettings([&](TIniFile &ini) {
        ini.WriteString("Comm", "UsbPort", port);
        ini.WriteString("Comm", SavedDeviceKey, device);
        ini.WriteString("Comm", SavedDevicePortKey, device.isEmpty() ? QString() : port);
    });
}

void TfmComm::FormShow()
{
    CentreOver(fmMain);
}

void TfmComm::FormCloseQuery(bool &canClose)
{
    // Closing this window only hides it. The link goes on: the operator
    // picks a port here and closes the window, and the station has to stay
    // connected after that. The main window ends the link (CloseLink).
    canClose = true;
}

void TfmComm::CloseLink()
{
    ForgetChosenPort();
    FSerial->Close();
    Timer1.stop();
}

// ---------------------------------------------------------------------------
// A port that comes back

void TfmComm::ForgetChosenPort()
{
    ChosenPort.clear();
    ChosenIdentity = {};
    FOtherReported = {};
    FSessionRefused = {};
    PortLost = false;
    ReopenCountdown = 0;
}

void TfmComm::SerialLost()
{
    // Only the port the station was told to use is waited for; the serial
    // layer closed it, nobody chose to. A write that failed on the hung-up
    // line comes here too, after the write closed the port.
    if (ChosenPort.isEmpty() || FSerial->Active() || FSerial->Device != ChosenPort)
        return;
    if (!MayReturnByItself(ChosenIdentity)) {
        // The kernel gives this name to the next device that comes (another
        // program's pseudo-terminal, the radio's own USB port): the bus
        // frames must not go there. The operator knows which it is.
        std::fprintf(stderr, "tolvenar: %s names whichever device comes next; choose it again to reopen it\n",
                     qPrintable(PrintablePath(ChosenPort)));
        SetPortLine("Choose " + PrintablePath(ChosenPort) + " again");
        ForgetChosenPort();
        return;
    }
    if (!PortLost) {
        const QString device = ChosenIdentity.HasUsb
                                   ? ChosenIdentity.Describe()
                                   : QStringLiteral("the device its link names once it is made again");
        std::fprintf(stderr, "tolvenar: trying %s again every second, for %s\n", qPrintable(PrintablePath(ChosenPort)),
                     qPrintable(device));
    }
    FLooked = {};
    StartWaiting(TOpen::Missing);
}

QString TfmComm::LostLine() const
{
    return "Lost: " + PrintablePath(ChosenPort) + ", waiting";
}

void TfmComm::SetPortLine(const QString &text)
{
    // Looked at every second while a port is waited for; the same text
    // again must cost neither a fitting nor a paint.
    if (text == FPortLine)
        return;
    FPortLine = text;
    QLabel *line = ui->lblPort;
    // "Using " and the path as they are; the other lines are fitted to the
    // label, a long path shortened in its middle.
    line->setText(text.startsWith("Using ") ? text
                                            : line->fontMetrics().elidedText(text, Qt::ElideMiddle, line->width()));
}

void TfmComm::TryReopen()
{
    if (!PortLost)
        return;
    if (FSerial->Active()) {
        PortLost = false;
        return;
    }
    if (--ReopenCountdown > 0)
        return;
    ReopenCountdown = ReopenTicks;
    // The device is missing most of the time this runs; that is no news,
    // and costs one look at the path.
    const TOpen opened = OpenPort(
        ChosenPort, [this](const TPortIdentity &there) { return SameDevice(ChosenIdentity, there); }, true);
    if (opened == TOpen::Refused) {
        ReportNotAPort(ChosenPort, FLooked);
        return;
    }
    if (opened == TOpen::Other) {
        ReportOtherDevice(FLooked);
        return;
    }
    if (opened == TOpen::Missing)
        SetPortLine(LostLine());
    if (opened != TOpen::Opened)
        return;
    PortLost = false;
    FOtherReported = {};
    std::fprintf(stderr, "tolvenar: serial port %s is back\n", qPrintable(PrintablePath(ChosenPort)));
    // On as after the operator's choice of the same port; the settings
    // already name it. The keep-alive goes out on this tick, as after start,
    // so the bus hears from the station at once.
    SetPortLine("Using " + ChosenPort);
    SetLinkState(lsConnecting);
    LinkTimeout = LinkTimeoutTicks;
    KeepAliveCountdown = 0;
}

void TfmComm::ReportOtherDevice(const TPortIdentity &now)
{
    const TPortIdentity &went = ChosenIdentity;
    // A link left behind: whatever it leads to now is not what it was made
    // for; for the operator the device is still away.
    const bool leftBehind = !went.HasUsb && went.ViaSymlink && now.ViaSymlink && !now.HasUsb &&
                            now.LinkInode == went.LinkInode && now.LinkChangedNs == went.LinkChangedNs;
    // The sibling port of the same adapter looks like the device that went
    // but for its interface, which the line then shows.
    SetPortLine(leftBehind ? LostLine() : "Other: " + now.Brief(SameAdapter(went, now)));
    // Looked at every second for as long as it stays; told once per device.
    if (now == FOtherReported)
        return;
    FOtherReported = now;
    if (leftBehind)
        std::fprintf(stderr, "tolvenar: %s leads elsewhere but was not made again since its device went; left alone\n",
                     qPrintable(PrintablePath(ChosenPort)));
    else
        std::fprintf(stderr, "tolvenar: %s is now %s, not the device that went (%s); left alone\n",
                     qPrintable(PrintablePath(ChosenPort)), qPrintable(now.Describe()), qPrintable(went.Describe()));
}

void TfmComm::ReportNotAPort(const QString &device, const TPortIdentity &now)
{
    SetPortLine(RefusedLine(now.Kind, PrintablePath(device)));
    // A port waited for is looked at every second; told once.
    if (PortLost && now == FOtherReported)
        return;
    FOtherReported = now;
    std::fprintf(stderr, "tolvenar: %s is %s, not a serial port; not opened\n", qPrintable(PrintablePath(device)),
                 qPrintable(DescribeKind(now.Kind)));
}

void TfmComm::udUpDownClick(TUpDown *, TUDBtnType button)
{
    ui->ComListBox->Step(button);
}

void TfmComm::btnLegacyClick()
{
    // The Legacy setting is read from the settings file only.
}

// ---------------------------------------------------------------------------
// Port list and timer

void TfmComm::SetPortWatch(TSerialPortWatch *watch)
{
    FPortWatch.reset(watch);
}

void TfmComm::RefreshPortList()
{
    PortList = PortLister ? PortLister() : FPortWatch->Ports();
}

void TfmComm::FillComListBox(bool withDisable)
{
    // Quietly: a refill is no choice of a port.
    ui->ComListBox->SetItems(withDisable ? QStringList{DisableEntry} + PortList : PortList);
}

void TfmComm::Timer1Timer()
{
    // The list follows the machine's devices from tick to tick, but is read
    // again only when the watch saw the device folder change.
    if (PortLister || FPortWatch->Changed())
        RefreshPortList();
    if (ui->ComListBox->count() != PortList.size() + 1)
        FillComListBox(true);

    if (AckWait > 0)
        --AckWait;

    TryReopen();

    if (LinkTimeout > 0)
        --LinkTimeout;
    else
        SetLinkState(lsDisconnected);

    if (KeepAliveCountdown > 0) {
        --KeepAliveCountdown;
    } else {
        KeepAliveCountdown = KeepAliveReload;
        WriteFrame(Codec::KeepAliveFrame());
    }
}

// ---------------------------------------------------------------------------
// Link state

void TfmComm::SetLinkState(TLinkState state)
{
    LinkState = state;
    switch (state) {
    case lsConnecting:
        ui->ledComm->setColor(0x90F0F0);
        ui->ledComm->setCaption("Connecting...");
        break;
    case lsConnected:
        ui->ledComm->setColor(0xA0E0A0);
        ui->ledComm->setCaption("Connected");
        break;
    default:
        ui->ledComm->setColor(0x0000FF);
        ui->ledComm->setCaption("Disconected");
        break;
    }
    if (LinkPacket.Data.isEmpty())
        LinkPacket.Data = QByteArray(1, '\0');
    LinkPacket.Data[0] = char(state);
    DeliverPacket(LinkPacket);
}

void TfmComm::DeliverPacket(const TNetPacket &packet)
{
    // Packets are handed on from event handlers (data, timer, clicks); an
    // exception must not travel back into the event loop. It is reported and
    // the next line is handled as usual.
    try {
        if (PacketSink)
            PacketSink(packet);
        else if (fmMain)
            fmMain->HandlePacket(packet);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tolvenar: handling packet %02X from %02X failed: %s\n", packet.Cmd, packet.Source,
                     e.what());
    } catch (...) {
        std::fprintf(stderr, "tolvenar: handling packet %02X from %02X failed\n", packet.Cmd, packet.Source);
    }
}

// ---------------------------------------------------------------------------
// Sending

bool TfmComm::WriteFrame(const QByteArray &frame)
{
    if (!FSerial->Active())
        return true;
    if (FSerial->WriteData(frame))
        return true;
    std::fprintf(stderr, "tolvenar: writing to %s failed: %s; port closed\n",
                 qPrintable(PrintablePath(FSerial->Device)), qPrintable(FSerial->ErrorString()));
    FSerial->Close();
    return false;
}

void TfmComm::SendCommand(std::uint8_t address, std::uint8_t command, const QByteArray &data, std::uint8_t awaitReply)
{
    const QByteArray frame = Codec::BuildFrame(address, command, data);
    if (address == BroadcastAddress || awaitReply == 0) {
        WriteFrame(frame);
        return;
    }

    // One awaited reply at a time: a send that starts inside this wait takes
    // the fields over and clears PendingAck when it ends, which ends this
    // wait as well.
    PendingAck = awaitReply;
    RetryCount = 0;
    do {
        ++RetryCount;
        if (!WriteFrame(frame)) {
            // The port is gone; waiting out the tries would only freeze the
            // program for a reply that cannot come. Clearing PendingAck ends
            // an outer wait too, which has no port to hear from either.
            AckWait = 0;
            break;
        }
        AckWait = AckTicks;
        WaitForReply();
    } while (RetryCount < MaxTries && PendingAck != 0 && AppReady);
    PendingAck = 0;
}

void TfmComm::WaitForReply()
{
    QElapsedTimer clock;
    clock.start();
    const auto waiting = [this]() { return AckWait > 0 && PendingAck != 0 && AppReady; };
    while (waiting()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Inside the data handler the port raises no further data events,
        // so the wait reads the port itself.
        ReceiveWaiting();
        if (!waiting())
            break;
        if (clock.elapsed() >= TryTimeLimitMs(Timer1.isActive())) {
            AckWait = 0;
            break;
        }
        if (!(FSerial->Active() && FSerial->WaitForData(WaitSliceMs)))
            QThread::msleep(1);
    }
}

// ---------------------------------------------------------------------------
// Receiving

void TfmComm::SerialRxData()
{
    ReceiveWaiting();
}

void TfmComm::ReceiveWaiting()
{
    if (!FSerial->Active())
        return;
    const QByteArray bytes = FSerial->ReadData();
    if (bytes.isEmpty())
        return;
    StoreBytes(bytes);
    DrainRing();
}

void TfmComm::StoreBytes(const QByteArray &bytes)
{
    const int size = int(RxBuf.size());
    if (RxCount == 0 && size > RingStartSize) {
        // Back to the normal size once a flood has been read.
        RxBuf = QByteArray(RingStartSize, '\0');
        RxHead = RxTail = 0;
    }
    const int needed = RxCount + int(bytes.size());
    if (needed > RxBuf.size()) {
        int capacity = int(RxBuf.size());
        while (capacity < needed)
            capacity *= 2;
        QByteArray grown(capacity, '\0');
        for (int i = 0; i < RxCount; ++i)
            grown[i] = RxBuf[(RxTail + i) % RxBuf.size()];
        RxBuf = grown;
        RxTail = 0;
        RxHead = RxCount;
    }
    for (char b : bytes) {
        RxBuf[RxHead] = b;
        RxHead = (RxHead + 1) % int(RxBuf.size());
        ++RxCount;
    }
}

void TfmComm::DrainRing()
{
    // A line handler may wait for a reply and so run this loop again, nested;
    // the ring indices are members, so every byte is still taken once and in
    // order, and the size is read afresh because a nested store may grow it.
    while (RxCount > 0) {
        const auto b = std::uint8_t(RxBuf[RxTail]);
        RxTail = (RxTail + 1) % int(RxBuf.size());
        --RxCount;
        if (b == 0x0D) {
            // Take the line out before handling it: bytes that arrive during
            // a nested wait start a line of their own.
            QByteArray line;
            line.swap(RxLine);
            // Room for a whole status line, so that assembling the next one
            // does not grow the buffer byte by byte.
            RxLine.reserve(LineReserve);
            if (FDiscardingLine) {
                FDiscardingLine = false;
                continue;
            }
            HandleLine(line);
        } else if (b >= 0x1F && b <= 0x7F) {
            if (FDiscardingLine)
                continue;
            if (RxLine.size() >= MaxLineLength) {
                std::fprintf(stderr, "tolvenar: dropped a received line of more than %d characters\n", MaxLineLength);
                RxLine.clear();
                FDiscardingLine = true;
                continue;
            }
            RxLine.append(char(b));
        }
    }
}

void TfmComm::HandleLine(const QByteArray &line)
{
    if (line == Codec::KeepAliveAnswer) {
        LinkTimeout = LinkTimeoutTicks;
        SetLinkState(lsConnected);
        return;
    }
    // ParseFrame hands packets on through DeliverPacket, which keeps any
    // handler's exception out of the event loop.
    ParseFrame(line);
}

void TfmComm::ParseFrame(const QByteArray &line)
{
    const std::optional<TNetPacket> packet = Codec::ParseLine(line);
    if (!packet)
        return;
    if (PendingAck == packet->Cmd)
        PendingAck = 0;
    DeliverPacket(*packet);
}

std::uint8_t TfmComm::HexToByte(const QByteArray &text)
{
    return Codec::HexToByte(text);
}

std::uint8_t TfmComm::HexPairToByte(char high, char low)
{
    return Codec::HexPairToByte(high, low);
}
