#pragma once
#include <QString>
#include <QStringList>

// The pieces of the serial layer that work on files only, apart so that they
// can be run against a made-up /dev and /sys tree.

// The serial devices found under devRoot (normally "/dev"), in the order
// rfcomm*, ttyUSB*, ttyS*, ttyACM*, ttyAM*, each family in natural order
// (ttyUSB2 before ttyUSB10), character devices only (a link to one counts).
// Nothing is opened. On-board names (ttyS*, ttyAM*) exist whether or not a
// UART stands behind them, so they are listed only when sysRoot (normally
// "/sys") shows a device for them whose reported UART type is not
// "unknown" (0).
QStringList ListSerialPortsIn(const QString &devRoot, const QString &sysRoot);

// What the operator has to do when opening device failed for lack of rights:
// names the group owning the device file (usually dialout).
QString PermissionHint(const QString &device);
