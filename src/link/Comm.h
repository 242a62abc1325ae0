#pragma once
#include "platform/SerialPort.h"
#include "platform/SerialPortWatch.h"
#include "platform/TForm.h"
#include "platform/TUpDown.h"
#include "shared/Global.h"
#include <QByteArray>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

namespace Ui {
class TfmComm;
}

// The link window: owns the one serial port to the device bus, cuts the
// received bytes into lines, answers nothing itself but keeps the link alive,
// hands every packet to the main window and sends requests with their reply
// waits. Shown without being modal from the setup menu.
class TfmComm : public TForm
{
    Q_OBJECT
public:
    explicit TfmComm(QWidget *parent = nullptr);
    ~TfmComm() override;

    std::unique_ptr<Ui::TfmComm> ui;

    // --- offered to the rest of the program ---

    // The one way to send a request to a device. awaitReply is the command
    // byte of the reply to wait for, 0 for none. A wait makes up to four
    // tries of eight link ticks each and pumps the event queue meanwhile.
    void SendCommand(std::uint8_t address, std::uint8_t command, const QByteArray &data, std::uint8_t awaitReply);
    // Closes the port and stops the link timer (main window's close).
    void CloseLink();
    // Stores, shows and reports the link state (reported on every call).
    void SetLinkState(TLinkState state);

    // Replaces the serial port (tests use a recording port); takes ownership.
    void SetSerialPort(TSerialPort *port);
    TSerialPort *Serial() const { return FSerial; }

    // --- window events ---
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool &canClose) override;
    void ComListBoxClick();
    void SerialRxData();
    void Timer1Timer();
    void udUpDownClick(TUpDown *sender, TUDBtnType button);
    void btnLegacyClick();

    // --- lines and frames ---
    // One received line without its carriage return: a packet ends the
    // matching reply wait and goes to the main window; anything else is
    // dropped.
    void ParseFrame(const QByteArray &line);
    static std::uint8_t HexToByte(const QByteArray &text);
    static std::uint8_t HexPairToByte(char high, char low);
    void RefreshPortList();

    // --- seams for tests ---
    // Where packets go. Empty (the normal case): fmMain->HandlePacket.
    // Tests set it to watch exactly what the link hands on.
    std::function<void(const TNetPacket &)> PacketSink;
    // A stand-in for the machine's device list, asked on every tick. Empty
    // (the normal case): the port watch says when to read the list again.
    std::function<QStringList()> PortLister;
    // Replaces the port watch (tests watch a folder of their own); takes
    // ownership.
    void SetPortWatch(TSerialPortWatch *watch);
    TSerialPortWatch *PortWatch() const { return FPortWatch.get(); }

    // --- timing, in ticks of Timer1 ---
    static constexpr int TickMs = 50;
    static constexpr int AckTicks = 8;
    static constexpr int MaxTries = 4;
    static constexpr int KeepAliveReload = 45; // a keep-alive every 46 ticks
    static constexpr int LinkTimeoutTicks = 300;
    // A port whose device went away is tried again every 20 ticks (1 s).
    static constexpr int ReopenTicks = 20;
    // Longer lines without a carriage return are garbage; they are dropped
    // up to the next carriage return so the line cannot grow without bound.
    static constexpr int MaxLineLength = 4096;
    static constexpr int RingStartSize = 256;
    static constexpr int LineReserve = 64;

    // --- link state (window-owned for the whole run) ---
    QStringList PortList;
    // Receive ring. It starts at 256 bytes and doubles when a batch would
    // not fit, so no byte that has not been read is ever overwritten.
    QByteArray RxBuf;
    int RxHead = 0;
    int RxTail = 0;
    int RxCount = 0;
    QByteArray RxLine;
    TLinkState LinkState = lsDisconnected;
    std::int32_t PendingAck = 0;
    std::int32_t RetryCount = 0;
    std::int32_t AckWait = 0;
    std::int32_t KeepAliveCountdown = 0;
    std::int32_t LinkTimeout = 0;
    TNetPacket LinkPacket;
    bool Legacy = false;
    // The port opened at creation or by the operator's choice; empty while
    // none is.
    QString ChosenPort;
    // The device ChosenPort reached when it opened. After a hang-up the
    // path is opened again by itself only while what stands behind it can
    // be this device.
    TPortIdentity ChosenIdentity;
    // ChosenPort is closed because its device went away (or, at start, the
    // saved device is not at the saved port), and is tried again when
    // ReopenCountdown runs out.
    bool PortLost = false;
    std::int32_t ReopenCountdown = 0;

    // The key beside UsbPort in [Comm] that keeps the USB identity of the
    // device the port led to when it was chosen (TPortIdentity::SavedText).
    static constexpr const char *SavedDeviceKey = "UsbDevice";
    // The port that identity was saved with: it counts for that UsbPort
    // only, so a port written there by hand opens under the usual rules.
    // A file without this key (saved before it was kept) keeps its
    // identity for whatever UsbPort says.
    static constexpr const char *SavedDevicePortKey = "UsbDevicePort";

    QTimer Timer1;

private:
    // How an open through OpenPort ended.
    enum class TOpen {
        Opened,
        Failed,  // the open itself failed, or the name kept changing
        Missing, // nothing at the path
        Refused, // something that is no serial port (FLooked says what)
        Other,   // a serial port, but not the device asked for
    };
    // Which device may be opened at the path; empty: whatever is there.
    using TAccept = std::function<bool(const TPortIdentity &now)>;

    void ConnectHandlers();
    void AttachPort(TSerialPort *port);
    // Looks at what stands behind path (a name already made a path, as the
    // serial layer makes it: PortPath), opens it when it is a serial port
    // that accept takes and nobody's terminal, and keeps it only when the
    // descriptor is the device looked at. On success ChosenIdentity is that
    // device; FLooked is always what was found last.
    TOpen OpenPort(const QString &path, const TAccept &accept = {}, bool quiet = false);
    void StartWaiting(TOpen why);
    void SerialLost();
    void TryReopen();
    void ReportOtherDevice(const TPortIdentity &now);
    void ReportNotAPort(const QString &device, const TPortIdentity &now);
    void ForgetChosenPort();
    // The port line; a text it already shows costs nothing.
    void SetPortLine(const QString &text);
    QString LostLine() const;
    // False only when a write to the open port failed (it is closed then).
    bool WriteFrame(const QByteArray &frame);
    void WaitForReply();
    void ReceiveWaiting();
    void StoreBytes(const QByteArray &bytes);
    void DrainRing();
    void HandleLine(const QByteArray &line);
    void DeliverPacket(const TNetPacket &packet);
    void FillComListBox(bool withDisable);

    TSerialPort *FSerial = nullptr;
    // Made with the window, before the first read of the list, so that no
    // change after that read is missed.
    std::unique_ptr<TSerialPortWatch> FPortWatch;
    bool FDiscardingLine = false;
    // The other device last found where ChosenPort's went, told once.
    TPortIdentity FOtherReported;
    // What the last look at a path found.
    TPortIdentity FLooked;
    // What the process table last showed to be a session's terminal, with
    // the kind it was refused as. A port waited for is looked at every
    // second; the table is read again only for something new at its path.
    TPortIdentity FSessionRefused;
    TPortKind FSessionKind = TPortKind::SerialPort;
    // The port line before the port was lost, shown again once nothing
    // waits any more.
    QString FLineBeforeLoss;
    // The text the port line was last given (before fitting it).
    QString FPortLine;
};
