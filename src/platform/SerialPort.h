#pragma once
#include "platform/SerialPortIdentity.h"
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

// The one serial port of the station bus, as the link window needs it.
// The real implementation sits on QSerialPort; tests may substitute a
// recording port.
class TSerialPort : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~TSerialPort() override = default;

    QString Device;
    int BaudRate = 57600;

    // The device number the one look at Device before this open found
    // (IdentityOf, SessionKindOf), set by whoever looked; that caller then
    // compares OpenedDeviceNumber with it. Unset, Open looks by itself.
    std::optional<std::uint64_t> CheckedDevice;

    // Opens Device at BaudRate, 8 data bits, no parity, 1 stop bit, no flow
    // control. On failure the port stays closed and ErrorString() says why.
    // Only a serial port is opened (the look before, and KindOfOpened on the
    // descriptor before it is kept): anything else fails without being
    // opened, or is closed again before a byte is written.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool Active() const = 0;
    // Writes the bytes; false when the write failed.
    virtual bool WriteData(const QByteArray &bytes) = 0;
    // Every byte waiting now; empty when none (or on a failed read).
    virtual QByteArray ReadData() = 0;
    // Waits up to msecs for more bytes to arrive; used by reply waits that
    // run inside the data handler itself.
    virtual bool WaitForData(int msecs) = 0;
    virtual QString ErrorString() const = 0;
    // The device number of the open descriptor (0 when it cannot be read),
    // to be compared with the one looked up before the open; nothing where
    // the port has no descriptor to ask (a recording port).
    virtual std::optional<std::uint64_t> OpenedDeviceNumber() const { return std::nullopt; }

    // What stands behind a device path now, looked up without opening it.
    // Empty (the normal case): the machine's own (PortIdentityOf). Tests
    // put made-up devices behind paths here.
    std::function<TPortIdentity(const QString &path)> IdentitySource;
    TPortIdentity IdentityOf(const QString &path) const
    {
        return IdentitySource ? IdentitySource(path) : PortIdentityIn(path, QStringLiteral("/sys"), ProcRoot);
    }
    // Whether a device is any running session's terminal (SessionKindIn).
    // Empty (the normal case): the machine's process table under ProcRoot.
    // Tests count the scans or make up a session here.
    std::function<TPortKind(std::uint64_t device)> SessionSource;
    TPortKind SessionKindOf(std::uint64_t device) const
    {
        return SessionSource ? SessionSource(device) : SessionKindIn(device, ProcRoot);
    }
    // Where the kernel's tables are read (drivers, consoles, processes);
    // tests put made-up ones in a folder of their own.
    QString ProcRoot = QStringLiteral("/proc");

signals:
    // Raised in the GUI thread whenever bytes wait, each time from an event
    // of its own, so a handler that runs a nested event loop sees it again.
    void OnRxData();
    // Raised once the port has closed itself because the device went away
    // (the line was hung up: unplugged, or the far end of a pty closed).
    void OnLost();
};

// The serial devices of the machine, without opening any of them, in the
// order /dev/rfcomm*, /dev/ttyUSB*, /dev/ttyS*, /dev/ttyACM*, /dev/ttyAM*.
QStringList ListSerialPorts();

// The port on the real hardware.
TSerialPort *CreateSystemSerialPort(QObject *parent);
