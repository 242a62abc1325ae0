#pragma once
#include "platform/SerialPort.h"
#include <QByteArrayList>

// A serial port that is always open and keeps every write. Incoming bytes
// are queued by Feed and announced like real data.
class RecordingPort : public TSerialPort
{
    Q_OBJECT
public:
    explicit RecordingPort(QObject *parent = nullptr) : TSerialPort(parent)
    {
        // Whatever path it is given leads to a serial port without USB
        // identity: the recording port is that port.
        IdentitySource = [](const QString &) {
            TPortIdentity id;
            id.Found = true;
            return id;
        };
    }

    bool Open() override
    {
        FActive = true;
        return true;
    }
    void Close() override { FActive = false; }
    bool Active() const override { return FActive; }
    bool WriteData(const QByteArray &bytes) override
    {
        if (FailWrites)
            return false;
        Written.append(bytes);
        return true;
    }
    QByteArray ReadData() override
    {
        QByteArray b = FIncoming;
        FIncoming.clear();
        return b;
    }
    bool WaitForData(int) override { return !FIncoming.isEmpty(); }
    QString ErrorString() const override { return {}; }

    // Queues bytes and raises the data event, as a device would.
    void Feed(const QByteArray &bytes)
    {
        FIncoming.append(bytes);
        emit OnRxData();
    }
    // Queues bytes without raising the event (they are read by the next
    // read, e.g. inside a reply wait).
    void Queue(const QByteArray &bytes) { FIncoming.append(bytes); }

    // Every frame written since the last call, then forgets them.
    QByteArrayList TakeWritten()
    {
        QByteArrayList w = Written;
        Written.clear();
        return w;
    }

    QByteArrayList Written;
    bool FailWrites = false;

private:
    bool FActive = true;
    QByteArray FIncoming;
};
