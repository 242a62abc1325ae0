#pragma once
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

    bool operator==(const TPortIdentity &) const = default;

    // For messages: "USB device 0403:6001 serial A50285BI at 1-1.2:1.0",
    // "a port without USB identity", "nothing".
    QString Describe() const;
    // What fits on one line of the link window: "0403:6001 A50285BI",
    // "1a86:7523 at 1-1.2", "no USB identity".
    QString Brief() const;
};

// What stands behind path now, read from sysRoot (normally "/sys"): the
// path is followed to its device node, the node's device number to its
// sysfs device, and that up to the USB device. A handful of small files,
// no listing of all ports, nothing opened.
TPortIdentity PortIdentityIn(const QString &path, const QString &sysRoot);
// The same on the machine's own /sys.
TPortIdentity PortIdentityOf(const QString &path);

// Whether the port at a path may be opened again by itself after its line
// hung up, without the operator choosing it: only when what stood behind
// the path can come back there, that is a USB device or a symlink. A kernel
// name without USB identity is the next device's as soon as it comes.
bool MayReturnByItself(const TPortIdentity &opened);

// Whether now, found at the path where opened hung up, can be that same
// device: a USB device with the same vendor, product and serial number (and,
// for one without a serial number, at the same place); a port without USB
// identity only through the symlink again. False when nothing is there.
bool SameDevice(const TPortIdentity &opened, const TPortIdentity &now);
