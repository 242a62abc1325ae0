#include "platform/SerialPortIdentity.h"
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// One attribute of a sysfs device; empty when it is not there.
QString ReadAttribute(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(256)).trimmed();
}

QString Hex4(std::uint16_t value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QChar('0'));
}

// The last step of the sysfs path: "1-1.2:1.0", bus 1, hub port 1, port 2,
// configuration 1, interface 0.
QString PlaceName(const QString &place)
{
    return place.mid(place.lastIndexOf('/') + 1);
}

// The socket of that place without the interface ("1-1.2"), which only an
// adapter of several ports has more than one of.
QString SocketName(const QString &place)
{
    return PlaceName(place).section(':', 0, 0);
}

// The device number of the program's controlling terminal, 0 when it has
// none: field 7 of the process's stat line, in the kernel's own encoding
// (minor bits 0-7 and 20-31, major bits 8-19), which is the same on every
// architecture.
std::uint64_t ControllingTerminal(const QString &procRoot)
{
    QFile stat(procRoot + QStringLiteral("/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.read(4096);
    // The command name, in parentheses, may hold spaces and parentheses.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    // state, ppid, pgrp, session, tty_nr
    if (fields.size() < 5)
        return 0;
    bool ok = false;
    const std::uint32_t tty = fields[4].toUInt(&ok);
    if (!ok || tty == 0)
        return 0;
    const unsigned ttyMajor = (tty >> 8) & 0xfff;
    const unsigned ttyMinor = (tty & 0xff) | ((tty >> 12) & 0xfff00);
    return makedev(ttyMajor, ttyMinor);
}

// The terminal the program was started on, by its own name (/dev/pts/3):
// its controlling terminal, and a terminal its standard input, output or
// error is on (where the process's stat line does not tell, as under an
// emulator).
bool IsOwnTerminal(std::uint64_t deviceNumber, const QString &procRoot)
{
    if (deviceNumber == ControllingTerminal(procRoot))
        return true;
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat st {
        };
        if (::isatty(fd) && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == deviceNumber)
            return true;
    }
    return false;
}

// A terminal driver's type, as the kernel writes it in tty/drivers.
TPortKind KindOfDriver(const QByteArray &type)
{
    if (type == "system:/dev/tty")
        return TPortKind::ControllingTerminal;
    // /dev/console, /dev/tty0 ("system:vtmaster"), hypervisor consoles.
    if (type.startsWith("system") || type == "console")
        return TPortKind::SystemConsole;
    if (type == "pty:master")
        return TPortKind::PtyMaster;
    return TPortKind::SerialPort;
}

} // namespace

QString DescribeKind(TPortKind kind)
{
    switch (kind) {
    case TPortKind::SerialPort:
        return QStringLiteral("a serial port");
    case TPortKind::NotCharDevice:
        return QStringLiteral("no device (a file, FIFO or folder)");
    case TPortKind::NotTerminal:
        return QStringLiteral("a device that is no terminal");
    case TPortKind::ControllingTerminal:
        return QStringLiteral("the program's own terminal");
    case TPortKind::SystemConsole:
        return QStringLiteral("the system console");
    case TPortKind::PtyMaster:
        return QStringLiteral("a pseudo-terminal master");
    }
    return {};
}

TPortKind PortKindIn(std::uint64_t deviceNumber, const QString &procRoot)
{
    const unsigned number = major(deviceNumber), sub = minor(deviceNumber);
    // The numbers the kernel gives these for good (major 5: /dev/tty,
    // /dev/console, /dev/ptmx; major 4 below 64: /dev/tty0 and the virtual
    // consoles, above: ttyS*).
    if (number == 5 && sub == 0)
        return TPortKind::ControllingTerminal;
    if (number == 5 && sub == 1)
        return TPortKind::SystemConsole;
    if (number == 5 && sub == 2)
        return TPortKind::PtyMaster;
    if (number == 4 && sub < 64)
        return TPortKind::SystemConsole;
    if (IsOwnTerminal(deviceNumber, procRoot))
        return TPortKind::ControllingTerminal;

    // One line per driver: name, node prefix, major, minors ("64-111" or
    // "64"), type. The name is padded, so the line is read from its end.
    QFile drivers(procRoot + QStringLiteral("/tty/drivers"));
    if (!drivers.open(QIODevice::ReadOnly))
        return TPortKind::SerialPort; // the open descriptor is checked instead
    const QList<QByteArray> lines = drivers.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 5)
            continue;
        bool ok = false;
        if (f[f.size() - 3].toUInt(&ok) != number || !ok)
            continue;
        const QList<QByteArray> range = f[f.size() - 2].split('-');
        bool firstOk = false, lastOk = true;
        const unsigned first = range[0].toUInt(&firstOk);
        const unsigned last = range.size() > 1 ? range[1].toUInt(&lastOk) : first;
        if (firstOk && lastOk && sub >= first && sub <= last)
            return KindOfDriver(f.last());
    }
    return TPortKind::NotTerminal;
}

TPortKind PortKindOf(const QString &path, const QString &procRoot)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return TPortKind::NotCharDevice;
    return PortKindIn(st.st_rdev, procRoot);
}

TPortKind KindOfOpened(int fd, const QString &procRoot)
{
    if (!::isatty(fd))
        return TPortKind::NotTerminal;
    // Only a master has a pty number to give; the request is the same
    // constant on every architecture's headers.
    unsigned int ptyNumber = 0;
    if (::ioctl(fd, TIOCGPTN, &ptyNumber) == 0)
        return TPortKind::PtyMaster;
    // The terminal of the program's own session, whatever its name.
    pid_t session = -1;
    if (::ioctl(fd, TIOCGSID, &session) == 0 && session > 0 && session == ::getsid(0))
        return TPortKind::ControllingTerminal;
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return TPortKind::NotCharDevice;
    // A terminal it is; the table decides only whether it is one of the
    // system's own.
    const TPortKind kind = PortKindIn(st.st_rdev, procRoot);
    return kind == TPortKind::NotTerminal ? TPortKind::SerialPort : kind;
}

QString TPortIdentity::Describe() const
{
    if (!Found)
        return QStringLiteral("nothing");
    if (!HasUsb)
        return QStringLiteral("a port without USB identity");
    QString text = QStringLiteral("USB device %1:%2").arg(Hex4(VendorId), Hex4(ProductId));
    text += SerialNumber.isEmpty() ? QStringLiteral(" without a serial number")
                                   : QStringLiteral(" serial %1").arg(SerialNumber);
    text += QStringLiteral(" at %1").arg(PlaceName(UsbPlace));
    return PortNumber > 0 ? text + QStringLiteral(" port %1").arg(PortNumber) : text;
}

QString TPortIdentity::Brief(bool withPort) const
{
    if (!Found)
        return QStringLiteral("nothing");
    if (Kind != TPortKind::SerialPort)
        return QStringLiteral("no serial port");
    if (!HasUsb)
        return QStringLiteral("no USB identity");
    const QString ids = Hex4(VendorId) + ':' + Hex4(ProductId);
    QString text = SerialNumber.isEmpty() ? ids + QStringLiteral(" at ") + SocketName(UsbPlace)
                                          : ids + ' ' + SerialNumber;
    if (withPort && Interface >= 0)
        text += QStringLiteral(" interface %1").arg(Interface);
    if (withPort && PortNumber > 0)
        text += QStringLiteral(" port %1").arg(PortNumber);
    return text;
}

QString TPortIdentity::SavedText() const
{
    if (!Found || !HasUsb)
        return {};
    QString text = Hex4(VendorId) + ':' + Hex4(ProductId);
    // Where it is plugged in counts only for an adapter without a serial
    // number, as on a return.
    text += SerialNumber.isEmpty() ? QStringLiteral(" at ") + PlaceName(UsbPlace)
                                   : QStringLiteral(" serial ") + SerialNumber;
    text += QStringLiteral(" interface %1").arg(Interface);
    if (PortNumber > 0)
        text += QStringLiteral(" port %1").arg(PortNumber);
    return text;
}

TPortIdentity TPortIdentity::FromSaved(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(
        "^([0-9a-f]{4}):([0-9a-f]{4}) (?:serial (.+)|at (\\S+)) interface (-1|\\d{1,3})(?: port (\\d{1,3}))?$"));
    TPortIdentity id;
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return id;
    id.Found = id.HasUsb = true;
    id.VendorId = m.captured(1).toUShort(nullptr, 16);
    id.ProductId = m.captured(2).toUShort(nullptr, 16);
    id.SerialNumber = m.captured(3);
    id.UsbPlace = m.captured(4);
    id.Interface = m.captured(5).toInt();
    id.PortNumber = m.captured(6).toInt();
    return id;
}

TPortIdentity PortIdentityIn(const QString &path, const QString &sysRoot, const QString &procRoot)
{
    TPortIdentity id;
    const QByteArray p = QFile::encodeName(path);
    struct stat st {
    };
    if (::lstat(p.constData(), &st) != 0)
        return id;
    id.ViaSymlink = S_ISLNK(st.st_mode);
    if (id.ViaSymlink) {
        id.LinkInode = st.st_ino;
        id.LinkChangedNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    }
    if (::stat(p.constData(), &st) != 0)
        return id;
    id.Found = true;
    if (!S_ISCHR(st.st_mode)) {
        id.Kind = TPortKind::NotCharDevice;
        return id;
    }
    id.DeviceNumber = st.st_rdev;
    id.Kind = PortKindIn(st.st_rdev, procRoot);
    if (id.Kind != TPortKind::SerialPort)
        return id;

    // By the device number, not the name: a node that udev named otherwise,
    // and a link to it, lead to the same sysfs device. A pseudo-terminal
    // has none there.
    const QString node = QStringLiteral("%1/dev/char/%2:%3").arg(sysRoot).arg(major(st.st_rdev)).arg(minor(st.st_rdev));
    QString dir = QFileInfo(node + QStringLiteral("/device")).canonicalFilePath();
    const QString top = QFileInfo(sysRoot + QStringLiteral("/devices")).canonicalFilePath();
    if (dir.isEmpty() || top.isEmpty())
        return id;
    // Up from the port (a usb-serial port, or the interface of an ACM
    // device) to the USB device, which carries the ids.
    // A usb-serial port says which of its interface's ports it is.
    const int portNumber = ReadAttribute(dir + QStringLiteral("/port_number")).toInt();
    QString below;
    while (dir.startsWith(top + '/')) {
        const QString vendor = ReadAttribute(dir + QStringLiteral("/idVendor"));
        const QString product = ReadAttribute(dir + QStringLiteral("/idProduct"));
        if (!vendor.isEmpty() && !product.isEmpty()) {
            bool vendorOk = false, productOk = false;
            id.VendorId = vendor.toUShort(&vendorOk, 16);
            id.ProductId = product.toUShort(&productOk, 16);
            if (!vendorOk || !productOk) {
                id.VendorId = id.ProductId = 0;
                return id;
            }
            id.HasUsb = true;
            id.SerialNumber = ReadAttribute(dir + QStringLiteral("/serial"));
            const QString interface =
                below.isEmpty() ? QString() : ReadAttribute(below + QStringLiteral("/bInterfaceNumber"));
            bool interfaceOk = false;
            const int number = interface.toInt(&interfaceOk, 16);
            id.UsbPlace = interfaceOk ? below : dir;
            id.Interface = interfaceOk ? number : -1;
            id.PortNumber = portNumber;
            return id;
        }
        below = dir;
        dir.truncate(dir.lastIndexOf('/'));
    }
    return id;
}

TPortIdentity PortIdentityOf(const QString &path)
{
    return PortIdentityIn(path, QStringLiteral("/sys"));
}

bool MayReturnByItself(const TPortIdentity &opened)
{
    return opened.Found && (opened.HasUsb || opened.ViaSymlink);
}

bool SameAdapter(const TPortIdentity &a, const TPortIdentity &b)
{
    // Without a serial number, the same adapter is the one in the same
    // socket.
    return a.HasUsb && b.HasUsb && a.VendorId == b.VendorId && a.ProductId == b.ProductId &&
           a.SerialNumber == b.SerialNumber &&
           (!a.SerialNumber.isEmpty() || SocketName(a.UsbPlace) == SocketName(b.UsbPlace));
}

bool SameDevice(const TPortIdentity &opened, const TPortIdentity &now)
{
    if (!MayReturnByItself(opened) || !now.Found || now.Kind != TPortKind::SerialPort)
        return false;
    if (opened.HasUsb) {
        // The ports of one adapter share the rest; the interface tells the
        // bus's from a sibling's.
        if (!SameAdapter(opened, now) || now.Interface != opened.Interface || now.PortNumber != opened.PortNumber)
            return false;
        // Without a serial number, two adapters of one make differ only by
        // where they are plugged in. By the place's name, which is unique
        // on the machine and is all a saved identity keeps.
        return !opened.SerialNumber.isEmpty() || PlaceName(now.UsbPlace) == PlaceName(opened.UsbPlace);
    }
    // A link made for a device without USB identity names it again only
    // once it has been made again: a link left behind by a bridge that went
    // names whatever pseudo-terminal gets the old number next.
    return now.ViaSymlink && !now.HasUsb &&
           (now.LinkInode != opened.LinkInode || now.LinkChangedNs != opened.LinkChangedNs);
}
