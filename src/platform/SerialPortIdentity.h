#pragma once
#include "platform/PortCheck.h"
#include <QString>
#include <cstdint>

// What tells one serial device from another, looked up without opening it.
// A kernel name (/dev/ttyUSB0, /dev/pts/3) goes to whichever device comes
// next; a USB adapter carries its own identity, and a symlink made by udev
// or a bridge follows the device it was made for.
struct TPortIdentity {
    // Something stands behind the path (a link to nothing is nothing).
    bool Found = false;
    // The path itself is a symbolic link (/dev/serial/by-id/..., a udev
    // rule's name, a bridge's pty link).
    bool ViaSymlink = false;
    // The symlink's own inode and change time: a link made again (udev
    // after a replug, a bridge started anew) has others, a link left behind
    // keeps them whatever now takes the name it points to.
    std::uint64_t LinkInode = 0;
    std::int64_t LinkChangedNs = 0;
    // What the node is; anything but SerialPort is never opened. Made-up
    // identities (tests) are serial ports unless they say otherwise.
    TPortKind Kind = TPortKind::SerialPort;
    // The node's device number (st_rdev), 0 when it is no device. The open
    // descriptor must have the same, or another device took the name
    // between the look and the open.
    std::uint64_t DeviceNumber = 0;
    // The device hangs off a USB interface; the fields below are its.
    bool HasUsb = false;
    std::uint16_t VendorId = 0;
    std::uint16_t ProductId = 0;
    // Empty for adapters that have none.
    QString SerialNumber;
    // The device's place on the USB bus: the sysfs path of the USB
    // interface (what /dev/serial/by-path names), so two ports of one
    // adapter are two places.
    QString UsbPlace;
    // The USB interface the port hangs off (bInterfaceNumber), -1 when none
    // was found, and the port's number within it (usb-serial drivers that
    // serve several ports from one interface; 0 otherwise). The ports of a
    // two- or four-port adapter share vendor, product and serial number and
    // differ only here.
    int Interface = -1;
    int PortNumber = 0;

    bool operator==(const TPortIdentity &) const = default;

    // For messages: "USB device 0403:6001 serial A50285BI at 1-1.2:1.0",
    // "a port without USB identity", "nothing".
    QString Describe() const;
    // What fits on one line of the link window: "0403:6001 A50285BI",
    // "1a86:7523 at 1-1.2", "no USB identity".
    // withPort adds the interface (and port), for telling one port of an
    // adapter from its sibling: "0403:6010 FT9XK2QL interface 1".
    QString Brief(bool withPort = false) const;

    // How the device is saved beside the port in the settings, to be known
    // again at the next start: "0403:6001 serial A50285BI interface 0",
    // "1a86:7523 at 1-1.2:1.0 interface 0". Empty without USB identity.
    QString SavedText() const;
    // The identity a saved text stands for, its hexadecimal digits in
    // either case (HasUsb false when the text is empty or not one SavedText
    // makes).
    static TPortIdentity FromSaved(const QString &text);
};

// What stands behind path now, read from sysRoot (normally "/sys"): the
// path is followed to its device node, the node's device number to its
// sysfs device, and that up to the USB device. The node and its kind come
// from the one look at the path (LookAtPort, with procRoot, normally
// "/proc"). A handful of small files, no listing of all ports, nothing
// opened.
TPortIdentity PortIdentityIn(const QString &path, const QString &sysRoot,
                             const QString &procRoot = QStringLiteral("/proc"));
// The same on the machine's own /sys.
TPortIdentity PortIdentityOf(const QString &path);

// Whether the port at a path may be opened again by itself after its line
// hung up, without the operator choosing it: only when what stood behind
// the path can come back there, that is a USB device or a symlink. A kernel
// name without USB identity is the next device's as soon as it comes.
bool MayReturnByItself(const TPortIdentity &opened);

// Whether two USB identities are one adapter, whichever of its ports each
// is: vendor, product and serial number alike, and without a serial number
// plugged into the same socket.
bool SameAdapter(const TPortIdentity &a, const TPortIdentity &b);
// Whether now, found at the path where opened hung up, can be that same
// device: a USB device with the same vendor, product, serial number and
// interface (and, for one without a serial number, at the same place); a
// port without USB identity only through a symlink made again since the
// open. False when nothing is there, and for anything but a serial port.
bool SameDevice(const TPortIdentity &opened, const TPortIdentity &now);
