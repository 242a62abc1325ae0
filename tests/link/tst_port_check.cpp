// What may be opened as the bus: the path a port name stands for and its
// lock file, the process table's terminals, the kernel's consoles, a link
// older than its pseudo-terminal, and the check on an open descriptor. The
// kernel's tables are made up in a folder of the test's own where the case
// needs it; the nodes are this machine's.
#include "platform/PortCheck.h"
#include "platform/SerialPortIdentity.h"
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void WriteFile(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A terminal number as the kernel writes it in a process's stat line.
unsigned TtyNr(unsigned number, unsigned sub)
{
    return (sub & 0xff) | (number << 8) | ((sub & ~0xffu) << 12);
}

QByteArray StatLine(int pid, const QByteArray &command, unsigned tty)
{
    return QByteArray::number(pid) + " (" + command + ") S 1 " + QByteArray::number(pid) + ' ' +
           QByteArray::number(pid) + ' ' + QByteArray::number(tty) + " -1 4194560 120 0 0 0 3 1 0 0 20 0 1 0\n";
}

// The terminal drivers of a common PC, the numbers these tests use.
const QByteArray Drivers = "/dev/tty             /dev/tty        5       0 system:/dev/tty\n"
                           "/dev/console         /dev/console    5       1 system:console\n"
                           "/dev/ptmx            /dev/ptmx       5       2 system\n"
                           "usbserial            /dev/ttyUSB   188 0-511 serial\n"
                           "serial               /dev/ttyS       4 64-111 serial\n"
                           "pty_slave            /dev/pts      136 0-1048575 pty:slave\n"
                           "pty_master           /dev/ptm      128 0-1048575 pty:master\n";

std::int64_t ChangedNs(const struct stat &st)
{
    return std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
}

// A pseudo-terminal of the test's own, its slave by name.
struct Pty {
    int Master = -1;
    QString Slave;
    Pty()
    {
        Master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (Master >= 0 && ::grantpt(Master) == 0 && ::unlockpt(Master) == 0)
            Slave = QString::fromLocal8Bit(::ptsname(Master));
    }
    ~Pty()
    {
        if (Master >= 0)
            ::close(Master);
    }
    Pty(const Pty &) = delete;
    Pty &operator=(const Pty &) = delete;
};

} // namespace

Q_DECLARE_METATYPE(TPortKind)

class TestPortCheck : public QObject
{
    Q_OBJECT
private slots:
    // The serial layer was watched (strace) opening these: a name that does
    // not start at "/", "./" or "../" is under /dev, a folder in it
    // included, and its lock file is named after the path below /dev.
    void pathAsTheSerialLayerOpensIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("lock");
        QTest::newRow("a bare kernel name") << "ttyUSB0"
                                            << "/dev/ttyUSB0" << QByteArray("LCK..ttyUSB0");
        QTest::newRow("a bare system name") << "ptmx"
                                            << "/dev/ptmx" << QByteArray("LCK..ptmx");
        QTest::newRow("a name with a folder") << "pts/7"
                                              << "/dev/pts/7" << QByteArray("LCK..pts_7");
        QTest::newRow("a full path under /dev") << "/dev/serial/by-id/usb-FTDI_A50285BI-if00-port0"
                                                << "/dev/serial/by-id/usb-FTDI_A50285BI-if00-port0"
                                                << QByteArray("LCK..serial_by-id_usb-FTDI_A50285BI-if00-port0");
        QTest::newRow("a full path elsewhere") << "/tmp/ttyLink"
                                               << "/tmp/ttyLink" << QByteArray("LCK.._tmp_ttyLink");
        QTest::newRow("here") << "./ttyLink"
                              << "./ttyLink" << QByteArray("LCK..._ttyLink");
        QTest::newRow("one folder up") << "../ttyLink"
                                       << "../ttyLink" << QByteArray("LCK...._ttyLink");
    }
    void pathAsTheSerialLayerOpensIt()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QByteArray, lock);
        QCOMPARE(PortPath(name), path);
        QCOMPARE(LockFileName(path), lock);
        QCOMPARE(NameKind(path), TPortKind::SerialPort);
    }

    // The lock file is one name of a folder: at most NAME_MAX bytes with its
    // "LCK.." before the path.
    void lockFileNameLimit_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<TPortKind>("kind");
        const int room = NAME_MAX - 5;
        const QString ae = QString::fromUtf8("\u00e4"); // two bytes
        QTest::newRow("under /dev, as long as it can be") << "/dev/" + QString(room, 'x') << TPortKind::SerialPort;
        QTest::newRow("under /dev, one byte more") << "/dev/" + QString(room + 1, 'x') << TPortKind::LockNameTooLong;
        QTest::newRow("elsewhere, as long as it can be") << "/tmp/" + QString(room - 5, 'x') << TPortKind::SerialPort;
        QTest::newRow("elsewhere, one byte more") << "/tmp/" + QString(room - 4, 'x') << TPortKind::LockNameTooLong;
        QTest::newRow("two-byte characters, as long as it can be")
            << "/tmp/" + ae.repeated((room - 5) / 2) << TPortKind::SerialPort;
        QTest::newRow("two-byte characters, one more")
            << "/tmp/" + ae.repeated((room - 5) / 2 + 1) << TPortKind::LockNameTooLong;
    }
    void lockFileNameLimit()
    {
        QFETCH(QString, path);
        QFETCH(TPortKind, kind);
        QCOMPARE(NameKind(path), kind);
    }

    // Every process's terminal field, counted after the last ")" of its
    // command name.
    void terminalOfAnySession_data()
    {
        QTest::addColumn<QByteArrayList>("stats"); // "pid:line"
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("sub");
        QTest::addColumn<TPortKind>("kind");
        using K = TPortKind;
        const QByteArray me = QByteArray::number(qint64(::getpid()));
        const QByteArrayList table{"1:" + StatLine(1, "init", 0), "812:" + StatLine(812, "bash", TtyNr(136, 4)),
                                   "903:" + StatLine(903, "agetty", TtyNr(4, 64)),
                                   "977:" + StatLine(977, "vim", TtyNr(136, 300))};
        QTest::newRow("a shell's pseudo-terminal") << table << 136 << 4 << K::SessionTerminal;
        QTest::newRow("a login on a serial line") << table << 4 << 64 << K::SessionTerminal;
        QTest::newRow("a minor above 255") << table << 136 << 300 << K::SessionTerminal;
        QTest::newRow("the low bits of that minor alone") << table << 136 << 300 % 256 << K::SerialPort;
        QTest::newRow("nobody's terminal") << table << 136 << 5 << K::SerialPort;
        QTest::newRow("no device") << table << 0 << 0 << K::SerialPort;
        // The name may hold what looks like the fields: counted from the
        // first ")" it would read 136:4.
        QTest::newRow("a command name of spaces and parentheses")
            << QByteArrayList{"4242:4242 (x) S 1 1 1 " + QByteArray::number(TtyNr(136, 4)) +
                              " 1) S 1 4242 4242 0 -1 0\n"}
            << 136 << 4 << K::SerialPort;
        QTest::newRow("this program's own terminal")
            << QByteArrayList{me + ":" + StatLine(int(::getpid()), "tolvenar", TtyNr(136, 9))} << 136 << 9
            << K::ControllingTerminal;
        // Only the folders of processes count.
        QTest::newRow("entries that are no process")
            << QByteArrayList{"self:" + StatLine(1, "x", TtyNr(136, 4)), "12ab:" + StatLine(1, "x", TtyNr(136, 4)),
                              "0:" + StatLine(0, "x", TtyNr(136, 4))}
            << 136 << 4 << K::SerialPort;
        QTest::newRow("a stat line cut short") << QByteArrayList{"55:55 (sh) S 1 55 55"} << 136 << 4 << K::SerialPort;
    }
    void terminalOfAnySession()
    {
        QFETCH(QByteArrayList, stats);
        QFETCH(int, number);
        QFETCH(int, sub);
        QFETCH(TPortKind, kind);
        QTemporaryDir proc;
        QVERIFY(proc.isValid());
        for (const QByteArray &entry : stats) {
            const qsizetype colon = entry.indexOf(':');
            WriteFile(proc.path() + '/' + QString::fromLatin1(entry.left(colon)) + "/stat", entry.mid(colon + 1));
        }
        QCOMPARE(SessionKindIn(number == 0 ? 0 : makedev(number, sub), proc.path()), kind);
    }

    void kernelConsoles_data()
    {
        QTest::addColumn<QByteArray>("consoles"); // empty: no file
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("sub");
        QTest::addColumn<TPortKind>("kind");
        using K = TPortKind;
        const QByteArray two = "ttyS0                -W- (EC p a)    4:64\n"
                               "ttyUSB1              -W- (E  p  )  188:1\n";
        QTest::newRow("the console on ttyS0") << two << 4 << 64 << K::KernelConsole;
        QTest::newRow("the port beside it") << two << 4 << 65 << K::SerialPort;
        QTest::newRow("a second console on a USB adapter") << two << 188 << 1 << K::KernelConsole;
        QTest::newRow("the adapter's first port") << two << 188 << 0 << K::SerialPort;
        QTest::newRow("a pseudo-terminal as console")
            << QByteArray("pts0 -W- (E p ) 136:0\n") << 136 << 0 << K::KernelConsole;
        QTest::newRow("no consoles file") << QByteArray() << 4 << 64 << K::SerialPort;
        QTest::newRow("a line without numbers") << QByteArray("ttyS0 -W- (EC p a)\n") << 4 << 64 << K::SerialPort;
    }
    void kernelConsoles()
    {
        QFETCH(QByteArray, consoles);
        QFETCH(int, number);
        QFETCH(int, sub);
        QFETCH(TPortKind, kind);
        QTemporaryDir proc;
        QVERIFY(proc.isValid());
        WriteFile(proc.path() + "/tty/drivers", Drivers);
        if (!consoles.isEmpty())
            WriteFile(proc.path() + "/consoles", consoles);
        QCOMPARE(PortKindIn(makedev(number, sub), proc.path()), kind);
    }

    // A link is judged by its own change time against the node's, for a
    // pseudo-terminal only; the same look gives the identity its kind.
    void linkOlderThanItsTerminal_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<TPortKind>("kind");
        QTest::newRow("made after the pseudo-terminal") << "after" << TPortKind::SerialPort;
        QTest::newRow("made in the same clock tick") << "equal" << TPortKind::SerialPort;
        QTest::newRow("made before the node changed") << "before" << TPortKind::StaleLink;
        QTest::newRow("the pseudo-terminal by its name, node newer") << "by name" << TPortKind::SerialPort;
        QTest::newRow("a device node newer than its link") << "device" << TPortKind::SerialPort;
    }
    void linkOlderThanItsTerminal()
    {
        QFETCH(QString, how);
        QFETCH(TPortKind, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString proc = dir.path() + "/proc";
        WriteFile(proc + "/tty/drivers", Drivers);
        const QString link = dir.path() + "/ttyLink";
        const QByteArray linkBytes = QFile::encodeName(link);
        std::unique_ptr<Pty> pty;
        QString target;
        struct stat node {
        }, own{};
        if (how == "device") {
            // An on-board UART's number, made after the link to it.
            target = dir.path() + "/ttyS0";
            QVERIFY(::symlink(QFile::encodeName(target).constData(), linkBytes.constData()) == 0);
            QTest::qWait(30);
            if (::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0600, makedev(4, 64)) != 0)
                QSKIP("device nodes cannot be made here");
        } else if (how == "equal") {
            // The clock the file systems stamp with moves in ticks: a link
            // made right after the node mostly shares its tick.
            for (int attempt = 0; attempt < 200; ++attempt) {
                pty = std::make_unique<Pty>();
                QVERIFY(!pty->Slave.isEmpty());
                ::unlink(linkBytes.constData());
                QVERIFY(::symlink(QFile::encodeName(pty->Slave).constData(), linkBytes.constData()) == 0);
                QVERIFY(::lstat(linkBytes.constData(), &own) == 0 &&
                        ::stat(QFile::encodeName(pty->Slave).constData(), &node) == 0);
                if (ChangedNs(own) == ChangedNs(node))
                    break;
            }
            QCOMPARE(ChangedNs(own), ChangedNs(node));
        } else {
            pty = std::make_unique<Pty>();
            QVERIFY(!pty->Slave.isEmpty());
            target = pty->Slave;
            if (how == "after")
                QTest::qWait(30);
            QVERIFY(::symlink(QFile::encodeName(target).constData(), linkBytes.constData()) == 0);
            if (how == "before" || how == "by name") {
                // The node changes after the link was made, as a node made
                // anew for another master of that number does.
                QTest::qWait(30);
                QVERIFY(::chmod(QFile::encodeName(target).constData(), 0620) == 0);
            }
        }
        QVERIFY(::lstat(linkBytes.constData(), &own) == 0);
        const QString looked = how == "by name" ? target : link;
        const TPortNode found = LookAtPort(looked, proc);
        QVERIFY(found.Found);
        QCOMPARE(found.Kind, kind);
        QCOMPARE(found.ViaSymlink, how != "by name");
        if (how != "by name")
            QCOMPARE(found.LinkChangedNs, ChangedNs(own));
        QCOMPARE(PortIdentityIn(looked, dir.path() + "/sys", proc).Kind, kind);
    }

    // A session's terminal on this machine: the program's own is known on
    // the open descriptor (TIOCGSID) whatever its name and whatever the
    // tables said; another's, from the process table before any open.
    void sessionOfTheOpenDescriptor_data()
    {
        QTest::addColumn<QString>("whose");
        QTest::addColumn<TPortKind>("kind");
        QTest::newRow("this process's own session, on the descriptor") << "own" << TPortKind::ControllingTerminal;
        QTest::newRow("another session, in the process table") << "other" << TPortKind::SessionTerminal;
        QTest::newRow("nobody's, on the descriptor") << "nobody" << TPortKind::SerialPort;
        QTest::newRow("nobody's, in the process table") << "nobody's table" << TPortKind::SerialPort;
    }
    void sessionOfTheOpenDescriptor()
    {
        QFETCH(QString, whose);
        QFETCH(TPortKind, kind);
        Pty pty;
        QVERIFY(!pty.Slave.isEmpty());
        const QByteArray slave = QFile::encodeName(pty.Slave);
        struct stat node {
        };
        QVERIFY(::stat(slave.constData(), &node) == 0);
        if (whose == "nobody's table") {
            QCOMPARE(SessionKindIn(node.st_rdev), kind);
            return;
        }
        if (whose == "nobody") {
            const int fd = ::open(slave.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            QVERIFY(fd >= 0);
            QCOMPARE(KindOfOpened(fd), kind);
            ::close(fd);
            return;
        }
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // A session of its own with the pty as its terminal, as a shell
            // in a terminal window has.
            ::setsid();
            const int ctty = ::open(slave.constData(), O_RDWR);
            if (ctty < 0 || ::ioctl(ctty, TIOCSCTTY, 0) != 0)
                ::_exit(100);
            if (whose == "own") {
                // qemu-user answers the question of a terminal's session
                // without giving the session: nothing to check there.
                pid_t sid = -1;
                if (::ioctl(ctty, TIOCGSID, &sid) != 0 || sid != ::getsid(0))
                    ::_exit(103);
                // Opened again by name, as the port would be.
                const int fd = ::open(slave.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
                ::_exit(fd < 0 ? 101 : int(KindOfOpened(fd)));
            }
            const char byte = 1;
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(102);
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        const auto reap = qScopeGuard([&] {
            ::close(ready[0]);
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        });
        if (whose == "own") {
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status));
            if (WEXITSTATUS(status) == 103)
                QSKIP("this system does not tell a terminal's session (TIOCGSID), as qemu-user does not");
            QCOMPARE(WEXITSTATUS(status), int(kind));
            return;
        }
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        QCOMPARE(SessionKindIn(node.st_rdev), kind);
    }

    // Standard error and the port line show a hand-edited name without
    // letting it steer the terminal.
    void printablePaths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a plain path") << "/dev/ttyUSB0" << false << "/dev/ttyUSB0";
        QTest::newRow("letters beyond ASCII") << QString::fromUtf8("/dev/serial/by-id/usb-Ärger") << false
                                              << QString::fromUtf8("/dev/serial/by-id/usb-Ärger");
        QTest::newRow("an escape sequence and a bell") << "/dev/tty\x1b[2J\a" << false << "/dev/tty\\x1b[2J\\x07";
        QTest::newRow("a line break and delete") << "/dev/a\nb\x7f" << false << "/dev/a\\x0ab\\x7f";
        QTest::newRow("a C1 control") << QString("/dev/a") + QChar(0x9b) + "2J" << false << "/dev/a\\x9b2J";
        QTest::newRow("bytes that are no UTF-8") << QString::fromLatin1("/dev/t\xffy") << true << "/dev/t\\xffy";
    }
    void printablePaths()
    {
        QFETCH(QString, text);
        QFETCH(bool, bytes);
        QFETCH(QString, shown);
        QCOMPARE(bytes ? PrintableBytes(text) : PrintablePath(text), shown);
    }
};

QTEST_MAIN(TestPortCheck)
#include "tst_port_check.moc"
