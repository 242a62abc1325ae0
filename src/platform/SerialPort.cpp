#include "platform/SerialPort.h"
#include "platform/SerialPortScan.h"
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names compare with their digit runs taken as numbers.
bool NaturalLess(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            const QString na = a.mid(i, ei - i), nb = b.mid(j, ej - j);
            // Equal-length digit runs compare as text; a longer run (without
            // leading zeros to care about here) is the bigger number.
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (na != nb)
                return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    return (a.size() - i) < (b.size() - j);
}

// On-board UART names are created for every possible port; only those with
// a device and a known UART type stand for real hardware.
bool HasUartBehind(const QString &sysRoot, const QString &name)
{
    const QString node = sysRoot + "/class/tty/" + name;
    if (!QFileInfo::exists(node + "/device"))
        return false;
    QFile type(node + "/type");
    if (!type.open(QIODevice::ReadOnly))
        return true; // not a serial-core port; the device link is enough
    bool ok = false;
    const int value = type.readAll().trimmed().toInt(&ok);
    return !ok || value != 0;
}

// stat() follows a link and opens nothing, so a board that resets on DTR is
// left alone; a regular file or a folder left in /dev under a serial name is
// no port.
bool IsCharDevice(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace

QStringList ListSerialPortsIn(const QString &devRoot, const QString &sysRoot)
{
    struct Family {
        const char *Prefix;
        bool OnBoard;
    };
    static const Family Families[] = {
        {"rfcomm", false}, {"ttyUSB", false}, {"ttyS", true}, {"ttyACM", false}, {"ttyAM", true},
    };

    const QDir dev(devRoot);
    const QStringList names = dev.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    QStringList result;
    for (const Family &family : Families) {
        QStringList found;
        for (const QString &name : names) {
            if (!name.startsWith(QLatin1String(family.Prefix)) || !IsCharDevice(dev.absoluteFilePath(name)))
                continue;
            if (family.OnBoard && !HasUartBehind(sysRoot, name))
                continue;
            found.append(name);
        }
        std::sort(found.begin(), found.end(), NaturalLess);
        for (const QString &name : found)
            result.append(dev.absoluteFilePath(name));
    }
    return result;
}

QString PermissionHint(const QString &device)
{
    struct stat st {
    };
    const QByteArray path = QFile::encodeName(device);
    if (::stat(path.constData(), &st) != 0)
        return {};
    // The effective ids are the ones open() is checked against.
    if (::faccessat(AT_FDCWD, path.constData(), R_OK | W_OK, AT_EACCESS) == 0)
        return QStringLiteral("the device may be in use by another program");
    QString group = QString::number(st.st_gid);
    if (const struct group *g = ::getgrgid(st.st_gid))
        group = QString::fromLocal8Bit(g->gr_name);
    return QStringLiteral("the user must be a member of the group \"%1\" that owns %2").arg(group, device);
}

QStringList ListSerialPorts()
{
    return ListSerialPortsIn(QStringLiteral("/dev"), QStringLiteral("/sys"));
}

namespace {

class TSystemSerialPort : public TSerialPort
{
public:
    explicit TSystemSerialPort(QObject *parent) : TSerialPort(parent), FPort(this)
    {
        // QSerialPort raises no readyRead while a readyRead handler runs, so
        // a nested event loop inside the link's data handler (a modal prompt
        // opened by a packet handler) would hear nothing until it returned.
        // Raising the data event from a posted event of its own leaves
        // QSerialPort's emission at once, and nested loops get theirs.
        connect(&FPort, &QSerialPort::readyRead, this, [this]() { PostRxData(); });
        connect(&FPort, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) { PortError(e); });
    }

    bool Open() override
    {
        if (FPort.isOpen())
            FPort.close();
        // A close still pending for a line lost before belongs to that
        // line, not to this one.
        ++FOpenCount;
        FClosePending = false;
        FError.clear();
        // QSerialPort makes its lock file of a name made of the path; one
        // too long for the system would fail as a "permission error".
        const QString path = PortPath(Device);
        if (NameKind(path) != TPortKind::SerialPort) {
            FError = QStringLiteral("not opened: ") + DescribeKind(TPortKind::LockNameTooLong) +
                     QStringLiteral(" (a name of more than %1 bytes)").arg(NAME_MAX);
            return false;
        }
        // The caller looked at the path just now; anyone else gets the same
        // look here. A device that is not there is known from it, before
        // QSerialPort makes and removes a lock file for it (the link tries
        // a lost device again every second, all evening), and so is a file,
        // /dev/null, a terminal or a pty master, which would take the bus's
        // frames without a word.
        std::optional<std::uint64_t> mustBe;
        if (!CheckedDevice) {
            const TPortNode node = LookAtPort(path, ProcRoot);
            if (!node.Found) {
                FError = QString::fromLocal8Bit(std::strerror(ENOENT));
                return false;
            }
            const TPortKind kind =
                node.Kind == TPortKind::SerialPort ? SessionKindIn(node.DeviceNumber, ProcRoot) : node.Kind;
            if (kind != TPortKind::SerialPort) {
                FError = QStringLiteral("not a serial port: ") + DescribeKind(kind);
                return false;
            }
            mustBe = node.DeviceNumber;
        }
        // The path checked above, not the name: the one look is at what is
        // opened.
        FPort.setPortName(path);
        FPort.setBaudRate(BaudRate);
        FPort.setDataBits(QSerialPort::Data8);
        FPort.setParity(QSerialPort::NoParity);
        FPort.setStopBits(QSerialPort::OneStop);
        FPort.setFlowControl(QSerialPort::NoFlowControl);
        if (FPort.open(QIODevice::ReadWrite)) {
            // What was opened, whatever the path led to a moment before.
            const TPortKind opened = KindOfOpened(int(FPort.handle()));
            if (opened != TPortKind::SerialPort) {
                FPort.close();
                FError = QStringLiteral("not a serial port: ") + DescribeKind(opened);
                return false;
            }
            if (mustBe && OpenedDeviceNumber() != mustBe) {
                FPort.close();
                FError = QStringLiteral("another device took the path while it was opened");
                return false;
            }
            WatchForHangUp();
            return true;
        }
        FError = FPort.errorString();
        if (FPort.error() == QSerialPort::PermissionError) {
            const QString hint = PermissionHint(PortPath(Device));
            if (!hint.isEmpty())
                FError += "; " + hint;
        }
        return false;
    }

    void Close() override
    {
        if (FPort.isOpen())
            FPort.close();
    }

    bool Active() const override { return FPort.isOpen(); }

    bool WriteData(const QByteArray &bytes) override
    {
        if (!FPort.isOpen())
            return false;
        FPort.clearError();
        if (FPort.write(bytes) != bytes.size())
            return false;
        // Hand the bytes to the device now rather than on the next pass of
        // the event loop, so a failure shows at once.
        FPort.flush();
        const auto e = FPort.error();
        return e != QSerialPort::WriteError && e != QSerialPort::ResourceError;
    }

    QByteArray ReadData() override
    {
        if (!FPort.isOpen())
            return {};
        return FPort.readAll();
    }

    bool WaitForData(int msecs) override
    {
        if (!FPort.isOpen())
            return false;
        if (FPort.bytesAvailable() > 0)
            return true;
        // Polls the device itself, so it works while the readyRead handler
        // runs (QSerialPort does not raise readyRead again from inside it).
        return FPort.waitForReadyRead(msecs);
    }

    QString ErrorString() const override { return FError.isEmpty() ? FPort.errorString() : FError; }

    std::optional<std::uint64_t> OpenedDeviceNumber() const override
    {
        struct stat st {
        };
        if (!FPort.isOpen() || ::fstat(int(FPort.handle()), &st) != 0)
            return 0;
        return std::uint64_t(st.st_rdev);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A device that goes away hangs the line up. Reads then return end
        // of file, which QSerialPort takes as "no data" without an error,
        // and its read notifier fires on every pass of the event loop; the
        // port has to be closed here.
        if (event->type() == QEvent::SockAct && FPort.isOpen()) {
            pollfd p{int(FPort.handle()), POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
                Lost(QStringLiteral("the line was hung up"));
        }
        return TSerialPort::eventFilter(watched, event);
    }

private:
    void PostRxData()
    {
        // One posted event covers every byte that waits when it is handled,
        // since the handler reads them all.
        if (FRxPosted)
            return;
        FRxPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this]() {
                // Cleared first: bytes that come while the handler runs
                // post the next event.
                FRxPosted = false;
                if (FPort.isOpen() && FPort.bytesAvailable() > 0)
                    emit OnRxData();
            },
            Qt::QueuedConnection);
    }

    void WatchForHangUp()
    {
        // QSerialPort's notifiers are its children and exist once it is open.
        for (QSocketNotifier *n : FPort.findChildren<QSocketNotifier *>())
            n->installEventFilter(this);
    }

    void PortError(QSerialPort::SerialPortError e)
    {
        if (e != QSerialPort::ResourceError || !FPort.isOpen())
            return;
        // QSerialPort also calls a read that finds nothing waiting (EAGAIN,
        // seen under load) a resource error, and stops reading. Only a line
        // that is really gone is given up; otherwise reading goes on, so no
        // line is lost to a close and a reopen a second later.
        pollfd p{int(FPort.handle()), POLLIN, 0};
        if (::poll(&p, 1, 0) < 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            Lost(FPort.errorString());
            return;
        }
        std::fprintf(stderr, "tolvenar: serial port %s: %s; reading on\n", qPrintable(PrintablePath(Device)),
                     qPrintable(FPort.errorString()));
        // After QSerialPort has left the code that reported it.
        QMetaObject::invokeMethod(
            this,
            [this, opened = FOpenCount]() {
                if (opened != FOpenCount || !FPort.isOpen() || FClosePending)
                    return;
                FPort.clearError();
                for (QSocketNotifier *n : FPort.findChildren<QSocketNotifier *>())
                    if (n->type() == QSocketNotifier::Read)
                        n->setEnabled(true);
                PostRxData();
            },
            Qt::QueuedConnection);
    }

    void Lost(const QString &why)
    {
        if (FClosePending)
            return;
        // The device went away (unplugged, or the far end of a pty closed).
        // Close the port after QSerialPort has left the code that noticed.
        std::fprintf(stderr, "tolvenar: serial port %s lost: %s\n", qPrintable(PrintablePath(Device)), qPrintable(why));
        FClosePending = true;
        QMetaObject::invokeMethod(
            this,
            [this, opened = FOpenCount]() {
                if (!FClosePending || opened != FOpenCount)
                    return; // opened again meanwhile (the operator chose a port)
                FClosePending = false;
                Close();
                emit OnLost();
            },
            Qt::QueuedConnection);
    }

    QSerialPort FPort;
    QString FError;
    bool FClosePending = false;
    bool FRxPosted = false;
    int FOpenCount = 0;
};

} // namespace

TSerialPort *CreateSystemSerialPort(QObject *parent)
{
    return new TSystemSerialPort(parent);
}
