#include "platform/PortCheck.h"
#include <QFile>
#include <QList>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A small file of /proc read whole with plain calls (these are read once per
// look, and the process table once per open): empty when it cannot be read.
QByteArray ReadSmall(const QByteArray &path, qsizetype limit)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray text(limit, '\0');
    qsizetype got = 0;
    while (got < limit) {
        const ssize_t n = ::read(fd, text.data() + got, size_t(limit - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    text.truncate(got);
    return text;
}

// The terminal field (tty_nr) of a process's stat line as a device number,
// 0 when it has none. The command name, in parentheses, may hold spaces and
// parentheses, so the fields are counted from the last ')'. The kernel's
// encoding (minor bits 0-7 and 20-31, major bits 8-19) is the same on every
// architecture.
std::uint64_t TerminalOfStat(const QByteArray &text)
{
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return 0;
    // state, ppid, pgrp, session, tty_nr
    qsizetype at = close + 1;
    for (int field = 0; field < 5; ++field) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        if (field == 4)
            break;
        while (at < text.size() && text[at] != ' ')
            ++at;
    }
    qsizetype end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    bool ok = false;
    const std::uint32_t tty = text.mid(at, end - at).toUInt(&ok);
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
    if (deviceNumber == TerminalOfStat(ReadSmall(QFile::encodeName(procRoot + QStringLiteral("/self/stat")), 4096)))
        return true;
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat st {
        };
        if (::isatty(fd) && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == deviceNumber)
            return true;
    }
    return false;
}

// The kernel writes its console to every device of procRoot/consoles: one
// line per console, its name, flags and "major:minor" last.
bool IsKernelConsole(std::uint64_t deviceNumber, const QString &procRoot)
{
    const QByteArray text = ReadSmall(QFile::encodeName(procRoot + QStringLiteral("/consoles")), 16384);
    for (const QByteArray &line : text.split('\n')) {
        const QByteArray last = line.trimmed().split(' ').last();
        const qsizetype colon = last.indexOf(':');
        if (colon <= 0)
            continue;
        bool majorOk = false, minorOk = false;
        const unsigned number = last.left(colon).toUInt(&majorOk);
        const unsigned sub = last.mid(colon + 1).toUInt(&minorOk);
        if (majorOk && minorOk && makedev(number, sub) == deviceNumber)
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

// The numbers the kernel gives these for good (major 5: /dev/tty,
// /dev/console, /dev/ptmx; major 4 below 64: /dev/tty0 and the virtual
// consoles, above: ttyS*). SerialPort for any other number.
TPortKind FixedKind(std::uint64_t deviceNumber)
{
    const unsigned number = major(deviceNumber), sub = minor(deviceNumber);
    if (number == 5 && sub == 0)
        return TPortKind::ControllingTerminal;
    if (number == 5 && sub == 1)
        return TPortKind::SystemConsole;
    if (number == 5 && sub == 2)
        return TPortKind::PtyMaster;
    if (number == 4 && sub < 64)
        return TPortKind::SystemConsole;
    return TPortKind::SerialPort;
}

// The kind, and whether the number is a pseudo-terminal's slave side (the
// driver says "pty:slave"; without the table, the fixed slave majors).
TPortKind KindIn(std::uint64_t deviceNumber, const QString &procRoot, bool &ptySlave)
{
    const unsigned number = major(deviceNumber), sub = minor(deviceNumber);
    ptySlave = number >= 136 && number <= 143;
    const TPortKind fixed = FixedKind(deviceNumber);
    if (fixed != TPortKind::SerialPort)
        return fixed;
    if (IsOwnTerminal(deviceNumber, procRoot))
        return TPortKind::ControllingTerminal;
    if (IsKernelConsole(deviceNumber, procRoot))
        return TPortKind::KernelConsole;

    // One line per driver: name, node prefix, major, minors ("64-111" or
    // "64"), type. The name is padded, so the line is read from its end.
    const QByteArray table = ReadSmall(QFile::encodeName(procRoot + QStringLiteral("/tty/drivers")), 65536);
    if (table.isEmpty())
        return TPortKind::SerialPort; // the open descriptor is checked instead
    for (const QByteArray &line : table.split('\n')) {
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
        if (firstOk && lastOk && sub >= first && sub <= last) {
            ptySlave = f.last() == "pty:slave";
            return KindOfDriver(f.last());
        }
    }
    ptySlave = false;
    return TPortKind::NotTerminal;
}

std::int64_t Nanoseconds(const struct timespec &t)
{
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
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
    case TPortKind::KernelConsole:
        return QStringLiteral("a console of the kernel");
    case TPortKind::SessionTerminal:
        return QStringLiteral("the terminal of a running session");
    case TPortKind::StaleLink:
        return QStringLiteral("a link older than the pseudo-terminal it leads to");
    case TPortKind::LockNameTooLong:
        return QStringLiteral("a path too long for its lock file");
    case TPortKind::NameNotUtf8:
        return QStringLiteral("a name that is not UTF-8 text");
    }
    return {};
}

QString RefusedLine(TPortKind kind, const QString &path)
{
    QString what;
    switch (kind) {
    case TPortKind::KernelConsole:
        what = QStringLiteral("Kernel console");
        break;
    case TPortKind::SessionTerminal:
        what = QStringLiteral("Terminal of a running session");
        break;
    case TPortKind::StaleLink:
        what = QStringLiteral("Link older than its terminal");
        break;
    case TPortKind::LockNameTooLong:
        what = QStringLiteral("Too long for a lock file");
        break;
    case TPortKind::NameNotUtf8:
        what = QStringLiteral("Not UTF-8");
        break;
    default:
        what = QStringLiteral("Not a serial port");
        break;
    }
    return what + QStringLiteral(": ") + path;
}

QString PortPath(const QString &name)
{
    if (name.startsWith('/') || name.startsWith(QLatin1String("./")) || name.startsWith(QLatin1String("../")))
        return name;
    return QStringLiteral("/dev/") + name;
}

QByteArray LockFileName(const QString &path)
{
    QByteArray below = QFile::encodeName(path);
    if (below.startsWith("/dev/"))
        below.remove(0, 5);
    below.replace('/', '_');
    return "LCK.." + below;
}

TPortKind NameKind(const QString &path)
{
    return LockFileName(path).size() > NAME_MAX ? TPortKind::LockNameTooLong : TPortKind::SerialPort;
}

TPortKind PortKindIn(std::uint64_t deviceNumber, const QString &procRoot)
{
    bool ptySlave = false;
    return KindIn(deviceNumber, procRoot, ptySlave);
}

TPortNode LookAtPort(const QString &path, const QString &procRoot)
{
    TPortNode node;
    const QByteArray p = QFile::encodeName(path);
    struct stat st {
    };
    if (::lstat(p.constData(), &st) != 0)
        return node;
    node.ViaSymlink = S_ISLNK(st.st_mode);
    if (node.ViaSymlink) {
        node.LinkInode = st.st_ino;
        node.LinkChangedNs = Nanoseconds(st.st_ctim);
    }
    if (::stat(p.constData(), &st) != 0)
        return node;
    node.Found = true;
    if (!S_ISCHR(st.st_mode))
        return node;
    node.DeviceNumber = st.st_rdev;
    bool ptySlave = false;
    node.Kind = KindIn(st.st_rdev, procRoot, ptySlave);
    // A pseudo-terminal node is made when its master is opened. A link to
    // one made before that was made for an earlier one of that number: a
    // bridge that went, and the number is another program's now. Made at
    // the same moment (the same clock tick) is made for it.
    if (node.Kind == TPortKind::SerialPort && node.ViaSymlink && ptySlave &&
        node.LinkChangedNs < Nanoseconds(st.st_ctim))
        node.Kind = TPortKind::StaleLink;
    return node;
}

TPortKind PortKindOf(const QString &path, const QString &procRoot)
{
    return LookAtPort(path, procRoot).Kind;
}

TPortKind SessionKindIn(std::uint64_t deviceNumber, const QString &procRoot)
{
    if (deviceNumber == 0)
        return TPortKind::SerialPort;
    const QByteArray root = QFile::encodeName(procRoot);
    DIR *dir = ::opendir(root.constData());
    if (!dir)
        return TPortKind::SerialPort; // the open descriptor is checked instead
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    TPortKind kind = TPortKind::SerialPort;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] < '1' || name[0] > '9' || std::strspn(name, "0123456789") != std::strlen(name))
            continue;
        if (TerminalOfStat(ReadSmall(root + '/' + name + "/stat", 1024)) != deviceNumber)
            continue;
        kind = self == name ? TPortKind::ControllingTerminal : TPortKind::SessionTerminal;
        break;
    }
    ::closedir(dir);
    return kind;
}

TPortKind KindOfOpened(int fd)
{
    if (!::isatty(fd))
        return TPortKind::NotTerminal;
    // Only a master has a pty number to give; the request is the same
    // constant on every architecture's headers.
    unsigned int ptyNumber = 0;
    if (::ioctl(fd, TIOCGPTN, &ptyNumber) == 0)
        return TPortKind::PtyMaster;
    // The terminal of the program's own session, whatever its name (the
    // kernel gives the session only to a process of that session; another
    // session's terminal is the process table's to tell, before the open).
    pid_t session = -1;
    if (::ioctl(fd, TIOCGSID, &session) == 0 && session > 0 && session == ::getsid(0))
        return TPortKind::ControllingTerminal;
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return TPortKind::NotCharDevice;
    return FixedKind(st.st_rdev);
}

namespace {

QString Escaped(const QString &text, bool bytes)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0);
        if (control || (bytes && u >= 0x80))
            out += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QChar('0'));
        else
            out += c;
    }
    return out;
}

} // namespace

QString PrintablePath(const QString &path)
{
    return Escaped(path, false);
}

QString PrintableBytes(const QString &latin1)
{
    return Escaped(latin1, true);
}
