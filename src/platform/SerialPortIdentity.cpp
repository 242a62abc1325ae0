#include "platform/SerialPortIdentity.h"
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <sys/sysmacros.h>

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
    return text + QStringLiteral(" at %1").arg(PlaceName(UsbPlace));
}

QString TPortIdentity::Brief() const
{
    if (!Found)
        return QStringLiteral("nothing");
    if (!HasUsb)
        return QStringLiteral("no USB identity");
    const QString ids = Hex4(VendorId) + ':' + Hex4(ProductId);
    // The socket without the interface, which only an adapter of several
    // ports has more than one of.
    return SerialNumber.isEmpty() ? ids + QStringLiteral(" at ") + PlaceName(UsbPlace).section(':', 0, 0)
                                  : ids + ' ' + SerialNumber;
}

TPortIdentity PortIdentityIn(const QString &path, const QString &sysRoot)
{
    TPortIdentity id;
    const QByteArray p = QFile::encodeName(path);
    struct stat st {
    };
    if (::lstat(p.constData(), &st) != 0)
        return id;
    id.ViaSymlink = S_ISLNK(st.st_mode);
    if (::stat(p.constData(), &st) != 0)
        return id;
    id.Found = true;
    if (!S_ISCHR(st.st_mode))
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
            const bool interface = !below.isEmpty() && QFileInfo::exists(below + QStringLiteral("/bInterfaceNumber"));
            id.UsbPlace = interface ? below : dir;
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

bool SameDevice(const TPortIdentity &opened, const TPortIdentity &now)
{
    if (!MayReturnByItself(opened) || !now.Found)
        return false;
    if (opened.HasUsb) {
        if (!now.HasUsb || now.VendorId != opened.VendorId || now.ProductId != opened.ProductId ||
            now.SerialNumber != opened.SerialNumber)
            return false;
        // Without a serial number, two adapters of one make differ only by
        // where they are plugged in.
        return !opened.SerialNumber.isEmpty() || now.UsbPlace == opened.UsbPlace;
    }
    // A link made for a device without USB identity: what it names again is
    // what it was made for, unless that is now a USB device.
    return now.ViaSymlink && !now.HasUsb;
}
