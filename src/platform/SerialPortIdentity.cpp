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

} // namespace

QString TPortIdentity::Describe() const
{
    if (!Found)
        return QStringLiteral("nothing");
    if (!HasUsb)
        return QStringLiteral("a port without USB identity");
    QString text = QStringLiteral("USB device %1:%2").arg(Hex4(VendorId), Hex4(ProductId));
    text += SerialNumber.isEmpty() ? QStringLiteral(" without a serial number")
                                   : QStringLiteral(" serial %1").arg(SerialNumber);
    // A saved identity of an adapter with a serial number keeps no place.
    if (!UsbPlace.isEmpty())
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
        "^([0-9a-fA-F]{4}):([0-9a-fA-F]{4}) (?:serial (.+)|at (\\S+)) interface (-1|\\d{1,3})(?: port (\\d{1,3}))?$"));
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
    const TPortNode look = LookAtPort(path, procRoot);
    id.ViaSymlink = look.ViaSymlink;
    id.LinkInode = look.LinkInode;
    id.LinkChangedNs = look.LinkChangedNs;
    id.Found = look.Found;
    id.Kind = look.Found ? look.Kind : TPortKind::SerialPort;
    id.DeviceNumber = look.DeviceNumber;
    if (!look.Found || id.Kind != TPortKind::SerialPort)
        return id;
    const std::uint64_t rdev = look.DeviceNumber;

    // By the device number, not the name: a node that udev named otherwise,
    // and a link to it, lead to the same sysfs device. A pseudo-terminal
    // has none there.
    const QString node = QStringLiteral("%1/dev/char/%2:%3").arg(sysRoot).arg(major(rdev)).arg(minor(rdev));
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
