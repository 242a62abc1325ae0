#pragma once
#include <QString>
#include <cstdint>

// Whether a port name may be opened as the station bus, and why not: the
// one path the serial layer opens for a name, what stands there, and the
// checks before and after the open. Worked out once per open; the USB
// identity of what is found lives apart (SerialPortIdentity).

// What a device path leads to, as far as the bus may go there. Only a
// terminal device that is nobody's terminal and none of the system's own is
// a serial port; the others are told apart so the operator can be told why.
enum class TPortKind {
    SerialPort,          // a terminal device of a serial or pty-slave driver
    NotCharDevice,       // a regular file, a FIFO, a folder, a socket...
    NotTerminal,         // a character device of no terminal driver (/dev/null)
    ControllingTerminal, // /dev/tty, or the terminal the program was started on
    SystemConsole,       // /dev/console, /dev/tty0 and the virtual consoles
    PtyMaster,           // /dev/ptmx, /dev/pts/ptmx, a pty master of any kind
    KernelConsole,       // a port the kernel writes its console to (/proc/consoles)
    SessionTerminal,     // the controlling terminal of another running session
    StaleLink,           // a link made before the pseudo-terminal it now leads to
    LockNameTooLong,     // a path whose lock file name the system cannot make
    NameNotUtf8,         // a saved name whose bytes are not UTF-8 text
};

// For messages: "no device (a file, FIFO or folder)", "the terminal of a
// running session", ...
QString DescribeKind(TPortKind kind);
// The port line for a refused port: "Not a serial port: /dev/null",
// "Terminal of a running session: /dev/pts/4", ...
QString RefusedLine(TPortKind kind, const QString &path);

// The path the serial layer opens for a port name: a name that starts with
// "/", "./" or "../" as it is, any other under /dev ("ttyUSB0" is
// /dev/ttyUSB0, "serial/by-id/x" /dev/serial/by-id/x). Everything is looked
// at, locked and opened by this path, never by the name.
QString PortPath(const QString &name);
// The name of the lock file the serial layer makes for that path, without
// its folder: "LCK.." and the path below /dev with "/" made "_".
QByteArray LockFileName(const QString &path);
// What the path alone says: LockNameTooLong when the system cannot make a
// file of that lock name, SerialPort otherwise.
TPortKind NameKind(const QString &path);

// One look at a path, without opening anything: what the path is, what it
// leads to, and its kind.
struct TPortNode {
    // Something stands behind the path (a link to nothing is nothing).
    bool Found = false;
    // The path itself is a symbolic link, with its own inode and change
    // time (which tell one making of the link from another).
    bool ViaSymlink = false;
    std::uint64_t LinkInode = 0;
    std::int64_t LinkChangedNs = 0;
    // The node's device number (st_rdev), 0 when it is no device.
    std::uint64_t DeviceNumber = 0;
    TPortKind Kind = TPortKind::NotCharDevice;
};
// lstat and stat of the path, then the kind from procRoot (normally
// "/proc"): PortKindIn, and a link to a pseudo-terminal whose node is newer
// than the link (StaleLink).
TPortNode LookAtPort(const QString &path, const QString &procRoot = QStringLiteral("/proc"));

// What a character device of this number is, without opening it: the
// terminal drivers' number ranges and types in procRoot/tty/drivers, the
// kernel's consoles in procRoot/consoles, the controlling terminal from
// procRoot/self/stat. /dev/tty, /dev/console, /dev/ptmx and the virtual
// consoles are known by their fixed numbers even where the table cannot be
// read; a number no terminal driver serves is NotTerminal, and where the
// table cannot be read any other number passes here and is checked on the
// open descriptor (KindOfOpened).
TPortKind PortKindIn(std::uint64_t deviceNumber, const QString &procRoot);
// The same for what a path leads to now (LookAtPort's kind).
TPortKind PortKindOf(const QString &path, const QString &procRoot = QStringLiteral("/proc"));

// Whether the device is the controlling terminal of any process on the
// machine: the terminal field of every procRoot/PID/stat. SessionTerminal
// (ControllingTerminal for this process's own), SerialPort when no process
// has it. Reads one small file per process: asked once per open, never on
// a tick.
TPortKind SessionKindIn(std::uint64_t deviceNumber, const QString &procRoot = QStringLiteral("/proc"));

// The check on an open descriptor, before anything is written to it,
// without reading /proc again: a terminal (isatty), not a pty master
// (TIOCGPTN answers only on one), not the program's own session's terminal
// (TIOCGSID, which answers a process of that session only), and none of
// the fixed system numbers. That it is the device looked at is the
// caller's comparison of the descriptor's device number with the look's.
TPortKind KindOfOpened(int fd);

// A path for standard error and the port line: control characters as
// \xNN, so a hand-edited name cannot move the cursor or ring the bell.
QString PrintablePath(const QString &path);
// The same for a name read from bytes that are not UTF-8, each character
// one byte: the bytes above 0x7f as \xNN as well.
QString PrintableBytes(const QString &latin1);
