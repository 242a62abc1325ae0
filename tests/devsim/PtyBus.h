#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <termios.h>

class QSocketNotifier;
class QTimer;

// A simulated device bus on a pseudo-terminal. The program under test opens
// SlavePath() as its serial port, exactly like a USB adapter; the bus keeps
// the master side, records every line the program writes, answers the
// keep-alive and lets the attached devices answer their requests.
namespace DevSim {

class TSimDevice;

// One line the program wrote (without its carriage return), with the time
// it arrived in milliseconds since the bus was created.
struct TFrame {
    QByteArray Text;
    qint64 AtMs = 0;
};

// A request frame "[R" aa "T" cc "H" dd.. "]" taken apart; Valid is false
// for anything else (the keep-alive included).
struct TRequest {
    bool Valid = false;
    std::uint8_t Address = 0;
    std::uint8_t Command = 0;
    QByteArray Data;
};
TRequest ParseRequest(const QByteArray &line);

// The text of a reply line, without its carriage return:
// "[T" cc "R" dd ss "H" hh "M" data.. "]".
QByteArray ReplyLine(std::uint8_t cmd, std::uint8_t dest, std::uint8_t source, std::uint8_t chan,
                     const QByteArray &data);

class TPtyBus : public QObject
{
    Q_OBJECT
public:
    explicit TPtyBus(QObject *parent = nullptr);
    ~TPtyBus() override;

    // False when the pty could not be made, or after Vanish().
    bool IsOpen() const { return FMaster >= 0; }
    QString SlavePath() const { return FSlavePath; }
    // The line settings the program gave the port (speed, size, parity...).
    bool LineSettings(termios &tio) const;
    // The speed of those settings in baud (0 when unknown).
    int LineBaud() const;

    // Answer "[LINK]" with "[LINKOK]".
    bool AnswerKeepAlive = true;
    // Neither the keep-alive nor any device answers; lines are still recorded.
    bool Silent = false;

    // Devices answer requests sent to their address; they are children of
    // the bus.
    void Attach(TSimDevice *device);

    // Puts bytes on the line as they are.
    void Send(const QByteArray &bytes);
    // A line and its carriage return.
    void SendLine(const QByteArray &line);
    // A reply line from source with a carriage return.
    void SendPacket(std::uint8_t cmd, std::uint8_t source, const QByteArray &data, std::uint8_t dest = 0,
                    std::uint8_t chan = 0);
    // count bytes of noise from a fixed seed; with carriage returns or not.
    void SendGarbage(int count, std::uint32_t seed, bool withCarriageReturns);
    // The device goes away: the pty is closed.
    void Vanish();

    // A device that repeats itself: count copies of line (each with its
    // carriage return) at perSecond lines a second from now on, paced by
    // the clock, so a slow reader does not slow the flood down. Returns at
    // once; the event loop carries it.
    void StartFlood(const QByteArray &line, int count, int perSecond);
    bool Flooding() const { return FFloodSent < FFloodCount; }
    int FloodSent() const { return FFloodSent; }
    // When the flood's last byte went into the pty (ms on Now()), -1 before.
    qint64 FloodEndedAt() const { return FFloodEndedAt; }

    QList<TFrame> Frames() const { return FFrames; }
    QList<TFrame> FramesStartingWith(const QByteArray &prefix) const;
    void ClearFrames() { FFrames.clear(); }
    // Pumps the event loop until count frames starting with prefix have
    // arrived, or timeoutMs has passed.
    bool WaitForFrames(const QByteArray &prefix, int count, int timeoutMs);

    // The longest line kept, as the console keeps it: a longer one is
    // dropped up to its carriage return and told by LineDropped.
    static const int MaxLineLength;

    qint64 Now() const { return FClock.elapsed(); }
    // Reads what waits on the line now, without waiting for the event loop
    // (a test that counts the program's ticks reads right after each one).
    void ReadNow() { ReadMaster(); }

signals:
    void FrameReceived(const DevSim::TFrame &frame);
    // A line the bus or a device put on the line (without its carriage
    // return), the keep-alive answer included; raw bytes from Send() are not
    // lines and do not show here.
    void LineSent(const QByteArray &line);
    // A line longer than MaxLineLength ended; length is its whole length
    // without the carriage return.
    void LineDropped(qint64 length);

private:
    void ReadMaster();
    void Flush();
    void HandleLine(const QByteArray &line, qint64 at);

    int FMaster = -1;
    int FSlave = -1;
    QString FSlavePath;
    QSocketNotifier *FReadNotifier = nullptr;
    QSocketNotifier *FWriteNotifier = nullptr;
    QByteArray FPartial;
    // Bytes of an over-long line dropped so far, -1 while none is.
    qint64 FDropping = -1;
    QByteArray FOut;
    QElapsedTimer FClock;
    QList<TFrame> FFrames;
    QList<TSimDevice *> FDevices;
    QTimer *FFloodTimer = nullptr;
    QByteArray FFloodLine;
    int FFloodCount = 0;
    int FFloodSent = 0;
    int FFloodRate = 0;
    qint64 FFloodStart = 0;
    qint64 FFloodEndedAt = -1;
    void FloodStep();
};

// A device path that is a symbolic link in a folder of its own, as udev
// makes /dev/serial/by-id/... or a bridge its pty link. The program is told
// this path; the link can be pointed at one bus after another, or removed.
class TPortLink
{
public:
    TPortLink();
    ~TPortLink();
    TPortLink(const TPortLink &) = delete;
    TPortLink &operator=(const TPortLink &) = delete;
    QString Path() const { return FPath; }
    // Points the link at the bus's device, replacing the old link at once.
    bool PointAt(const TPtyBus &bus);
    void Remove();

private:
    QString FDir;
    QString FPath;
};

} // namespace DevSim
