#include "devsim/PtyBus.h"
#include "devsim/SimDevices.h"
#include "link/Comm.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QtTest/QTest>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <random>
#include <unistd.h>
#include <utility>

namespace DevSim {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ReadPair(const QByteArray &text, qsizetype at, std::uint8_t &value)
{
    if (at + 1 >= text.size())
        return false;
    const int hi = HexValue(text[at]), lo = HexValue(text[at + 1]);
    if (hi < 0 || lo < 0)
        return false;
    value = std::uint8_t(hi * 16 + lo);
    return true;
}

void AppendPair(QByteArray &out, std::uint8_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    out.append(digits[value >> 4]);
    out.append(digits[value & 15]);
}

} // namespace

const int TPtyBus::MaxLineLength = TfmComm::MaxLineLength;

TRequest ParseRequest(const QByteArray &line)
{
    // Strict on purpose: the simulator checks the program's frames, it does
    // not forgive them.
    TRequest r;
    if (line.size() < 9 || !line.startsWith("[R") || line[4] != 'T' || line[7] != 'H' || !line.endsWith(']'))
        return r;
    if (!ReadPair(line, 2, r.Address) || !ReadPair(line, 5, r.Command))
        return r;
    const qsizetype end = line.size() - 1;
    if ((end - 8) % 2 != 0)
        return r;
    for (qsizetype i = 8; i < end; i += 2) {
        std::uint8_t b = 0;
        if (!ReadPair(line, i, b))
            return r;
        r.Data.append(char(b));
    }
    r.Valid = true;
    return r;
}

QByteArray ReplyLine(std::uint8_t cmd, std::uint8_t dest, std::uint8_t source, std::uint8_t chan,
                     const QByteArray &data)
{
    QByteArray line("[T");
    AppendPair(line, cmd);
    line.append('R');
    AppendPair(line, dest);
    AppendPair(line, source);
    line.append('H');
    AppendPair(line, chan);
    line.append('M');
    for (char b : data)
        AppendPair(line, std::uint8_t(b));
    line.append(']');
    return line;
}

TPtyBus::TPtyBus(QObject *parent) : QObject(parent)
{
    FClock.start();
    termios tio{};
    ::cfmakeraw(&tio);
    // A speed the program never uses, so that its own setting shows.
    ::cfsetspeed(&tio, B1200);
    // Raw from the start: no echo and no CR/LF translation even before the
    // program has opened the port and set its own line settings.
    if (::openpty(&FMaster, &FSlave, nullptr, &tio, nullptr) != 0) {
        FMaster = FSlave = -1;
        return;
    }
    char name[256] = {};
    if (::ptsname_r(FMaster, name, sizeof name) == 0)
        FSlavePath = QString::fromLocal8Bit(name);
    // A started program must not inherit either side, or the line would not
    // go away with Vanish().
    ::fcntl(FMaster, F_SETFD, FD_CLOEXEC);
    ::fcntl(FSlave, F_SETFD, FD_CLOEXEC);
    ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    // The slave stays open here so that the master does not see a hang-up
    // before the program opens the port (and between two programs).
    FReadNotifier = new QSocketNotifier(FMaster, QSocketNotifier::Read, this);
    connect(FReadNotifier, &QSocketNotifier::activated, this, [this]() { ReadMaster(); });
    FWriteNotifier = new QSocketNotifier(FMaster, QSocketNotifier::Write, this);
    FWriteNotifier->setEnabled(false);
    connect(FWriteNotifier, &QSocketNotifier::activated, this, [this]() { Flush(); });
}

TPtyBus::~TPtyBus()
{
    Vanish();
}

bool TPtyBus::LineSettings(termios &tio) const
{
    return FSlave >= 0 && ::tcgetattr(FSlave, &tio) == 0;
}

int TPtyBus::LineBaud() const
{
    termios tio{};
    if (!LineSettings(tio))
        return 0;
    switch (::cfgetospeed(&tio)) {
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        return 0;
    }
}

void TPtyBus::Attach(TSimDevice *device)
{
    device->setParent(this);
    FDevices.append(device);
}

void TPtyBus::Send(const QByteArray &bytes)
{
    if (FMaster < 0)
        return;
    FOut.append(bytes);
    Flush();
}

void TPtyBus::SendLine(const QByteArray &line)
{
    if (FMaster < 0)
        return;
    Send(line + '\r');
    emit LineSent(line);
}

void TPtyBus::SendPacket(std::uint8_t cmd, std::uint8_t source, const QByteArray &data, std::uint8_t dest,
                         std::uint8_t chan)
{
    SendLine(ReplyLine(cmd, dest, source, chan, data));
}

void TPtyBus::SendGarbage(int count, std::uint32_t seed, bool withCarriageReturns)
{
    std::mt19937 rng(seed);
    QByteArray noise;
    noise.reserve(count);
    for (int i = 0; i < count; ++i) {
        char b = char(rng() & 0xFF);
        if (!withCarriageReturns && b == '\r')
            b = 'Z';
        noise.append(b);
    }
    Send(noise);
}

void TPtyBus::Vanish()
{
    delete FReadNotifier;
    FReadNotifier = nullptr;
    delete FWriteNotifier;
    FWriteNotifier = nullptr;
    if (FMaster >= 0)
        ::close(FMaster);
    if (FSlave >= 0)
        ::close(FSlave);
    FMaster = FSlave = -1;
    FOut.clear();
}

void TPtyBus::StartFlood(const QByteArray &line, int count, int perSecond)
{
    FFloodLine = line + '\r';
    FFloodCount = count;
    FFloodSent = 0;
    FFloodRate = perSecond;
    FFloodStart = Now();
    FFloodEndedAt = -1;
    if (!FFloodTimer) {
        FFloodTimer = new QTimer(this);
        FFloodTimer->setTimerType(Qt::PreciseTimer);
        FFloodTimer->setInterval(4);
        connect(FFloodTimer, &QTimer::timeout, this, [this]() { FloodStep(); });
    }
    FFloodTimer->start();
    FloodStep();
}

void TPtyBus::FloodStep()
{
    // The lines due by now, counted from the start, so late timer ticks
    // catch up instead of slowing the rate.
    const qint64 due = qMin<qint64>(FFloodCount, (Now() - FFloodStart) * FFloodRate / 1000 + 1);
    QByteArray batch;
    while (FFloodSent < due) {
        batch.append(FFloodLine);
        ++FFloodSent;
    }
    if (!Flooding())
        FFloodTimer->stop();
    if (!batch.isEmpty())
        Send(batch);
}

QList<TFrame> TPtyBus::FramesStartingWith(const QByteArray &prefix) const
{
    QList<TFrame> found;
    for (const TFrame &f : FFrames)
        if (f.Text.startsWith(prefix))
            found.append(f);
    return found;
}

bool TPtyBus::WaitForFrames(const QByteArray &prefix, int count, int timeoutMs)
{
    return QTest::qWaitFor([&]() { return FramesStartingWith(prefix).size() >= count; }, timeoutMs);
}

void TPtyBus::Flush()
{
    while (FMaster >= 0 && !FOut.isEmpty()) {
        const ssize_t n = ::write(FMaster, FOut.constData(), size_t(FOut.size()));
        if (n > 0) {
            FOut.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // full (EAGAIN): the write notifier takes it up again
    }
    if (FWriteNotifier)
        FWriteNotifier->setEnabled(!FOut.isEmpty());
    if (FOut.isEmpty() && FFloodCount > 0 && !Flooding() && FFloodEndedAt < 0)
        FFloodEndedAt = Now();
}

void TPtyBus::ReadMaster()
{
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(FMaster, buf, sizeof buf);
        if (n > 0) {
            const qint64 at = Now();
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] == '\r') {
                    if (FDropping >= 0) {
                        const qint64 length = std::exchange(FDropping, -1);
                        emit LineDropped(length);
                        continue;
                    }
                    const QByteArray line = FPartial;
                    FPartial.clear();
                    HandleLine(line, at);
                    if (FMaster < 0)
                        return; // a handler made the device vanish
                } else if (FDropping >= 0) {
                    ++FDropping;
                } else if (FPartial.size() >= MaxLineLength) {
                    // A line without an end must not grow without end.
                    FDropping = FPartial.size() + 1;
                    FPartial.clear();
                } else {
                    FPartial.append(buf[i]);
                }
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return; // EAGAIN: all read
    }
}

void TPtyBus::HandleLine(const QByteArray &line, qint64 at)
{
    const TFrame frame{line, at};
    FFrames.append(frame);
    emit FrameReceived(frame);
    if (Silent)
        return;
    if (line == "[LINK]") {
        if (AnswerKeepAlive)
            SendLine("[LINKOK]");
        return;
    }
    const TRequest request = ParseRequest(line);
    if (!request.Valid)
        return;
    const QList<TSimDevice *> devices = FDevices;
    for (TSimDevice *device : devices)
        if (device->Address() == request.Address || request.Address == 0xFA)
            device->Receive(request);
}

TPortLink::TPortLink()
{
    // A name of its own in a folder of its own: the serial layer locks a
    // port by its base name, and tests run side by side.
    static int made = 0;
    FDir =
        QDir::tempPath() + QStringLiteral("/tolvenar-link-%1-%2").arg(QCoreApplication::applicationPid()).arg(++made);
    QDir().mkpath(FDir);
    FPath = FDir + QStringLiteral("/ttyBridge%1-%2").arg(QCoreApplication::applicationPid()).arg(made);
}

TPortLink::~TPortLink()
{
    Remove();
    QDir().rmdir(FDir);
}

bool TPortLink::PointAt(const TPtyBus &bus)
{
    // Made beside and renamed over the old one, so the path never names
    // nothing in between.
    const QByteArray fresh = QFile::encodeName(FPath + ".new");
    ::unlink(fresh.constData());
    if (::symlink(QFile::encodeName(bus.SlavePath()).constData(), fresh.constData()) != 0)
        return false;
    return ::rename(fresh.constData(), QFile::encodeName(FPath).constData()) == 0;
}

void TPortLink::Remove()
{
    ::unlink(QFile::encodeName(FPath).constData());
}

} // namespace DevSim
