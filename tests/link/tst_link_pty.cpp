// The link window with the real serial layer, in process, against the
// simulated device bus on a pseudo-terminal: line settings, keep-alive,
// request and reply, a reply awaited from inside the data handler, lines
// received inside another nested event loop, garbage, overlong lines and a
// vanished device.
#include "devsim/PtyBus.h"
#include "devsim/SimDevices.h"
#include "link/Comm.h"
#include "platform/TIniFile.h"
#include "platform/TLed.h"
#include "support/StderrCapture.h"
#include "support/TestSupport.h"
#include "ui_TfmComm.h"
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace DevSim;

namespace {

struct PtyLink {
    TPtyBus Bus;
    TfmComm *Comm = nullptr;
    QList<TNetPacket> Packets;

    // The port is the bus's pty unless given; prepare sees the serial port
    // before the saved port is opened.
    explicit PtyLink(const QString &extraIni = {}, const QString &port = {},
                     const std::function<void(TSerialPort *)> &prepare = {})
    {
        TestSupport::WriteIni("[Comm]\nUsbPort=" + (port.isEmpty() ? Bus.SlavePath() : port) + "\n" + extraIni);
        Comm = new TfmComm;
        if (prepare)
            prepare(Comm->Serial());
        Comm->PacketSink = [this](const TNetPacket &p) { Packets.append(p); };
        Comm->PortLister = []() { return QStringList(); };
        Comm->FormCreate();
        Comm->Timer1.stop();
    }
    ~PtyLink() { delete Comm; }
    PtyLink(const PtyLink &) = delete;
    PtyLink &operator=(const PtyLink &) = delete;

    QList<TNetPacket> WithCmd(int cmd) const
    {
        QList<TNetPacket> found;
        for (const TNetPacket &p : Packets)
            if (p.Cmd == cmd && !(cmd == 1 && p.Source == 0))
                found.append(p);
        return found;
    }
};

} // namespace

class TestLinkPty : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        AppReady = true;
        IniFileName = TestSupport::IniPath();
    }
    void cleanup()
    {
        AppReady = false;
        TestSupport::RemoveIni();
    }

    void opensAtTheLineSettings_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("baud");
        QTest::newRow("normal") << QString() << 57600;
        QTest::newRow("legacy") << QString("Legacy=1\n") << 9600;
    }
    void opensAtTheLineSettings()
    {
        QFETCH(QString, ini);
        QFETCH(int, baud);
        PtyLink link(ini);
        QVERIFY(link.Bus.IsOpen());
        QVERIFY2(link.Comm->Serial()->Active(), qPrintable(link.Comm->Serial()->ErrorString()));
        QCOMPARE(link.Comm->ui->lblPort->text(), "Using " + link.Bus.SlavePath());
        QCOMPARE(link.Bus.LineBaud(), baud);
        termios tio{};
        QVERIFY(link.Bus.LineSettings(tio));
        QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
        QCOMPARE(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR), tcflag_t(0));
        QCOMPARE(tio.c_lflag & (ICANON | ECHO), tcflag_t(0));
    }

    void keepAliveAnswerConnects()
    {
        PtyLink link;
        QCOMPARE(link.Comm->LinkState, lsConnecting);
        link.Bus.AnswerKeepAlive = false;
        link.Comm->Timer1Timer();
        QVERIFY(link.Bus.WaitForFrames("[LINK]", 1, 2000));
        QCOMPARE(link.Bus.Frames().first().Text, QByteArray("[LINK]"));
        QTest::qWait(100);
        QCOMPARE(link.Comm->LinkState, lsConnecting);

        link.Bus.AnswerKeepAlive = true;
        for (int i = 0; i < 46; ++i)
            link.Comm->Timer1Timer();
        QVERIFY(link.Bus.WaitForFrames("[LINK]", 2, 2000));
        QTRY_COMPARE_WITH_TIMEOUT(link.Comm->LinkState, lsConnected, 2000);
        QCOMPARE(link.Comm->ui->ledComm->Caption(), QString("Connected"));
        QCOMPARE(link.Comm->LinkTimeout, 300);
    }

    void keepAliveEvery46TicksOfTheRunningTimer()
    {
        // The link timer running as in the program, the port the real one:
        // each tick is counted as it ends and the line read at once, so a
        // keep-alive is known by its tick however late the ticks come on a
        // loaded machine.
        PtyLink link;
        link.Bus.AnswerKeepAlive = false;
        int tick = 0;
        QList<int> keepAliveTicks;
        // Connected after the window's own handler, so it runs after it.
        connect(&link.Comm->Timer1, &QTimer::timeout, this, [&]() {
            ++tick;
            const qsizetype before = link.Bus.FramesStartingWith("[LINK]").size();
            link.Bus.ReadNow();
            if (link.Bus.FramesStartingWith("[LINK]").size() > before)
                keepAliveTicks.append(tick);
        });
        link.Comm->Timer1.start();
        QTRY_VERIFY_WITH_TIMEOUT(keepAliveTicks.size() >= 4, 4 * 46 * 50 * 4);
        link.Comm->Timer1.stop();
        QCOMPARE(keepAliveTicks.mid(0, 4), QList<int>({1, 47, 93, 139}));
    }
    void requestAndReply()
    {
        PtyLink link;
        link.Comm->Timer1.start();
        auto *fourSquare = new TArrayController(&link.Bus, TArrayController::FourSquare, 1);
        QElapsedTimer clock;
        clock.start();
        link.Comm->SendCommand(0x71, 64, QByteArray(1, '\x03'), 65);
        QVERIFY2(clock.elapsed() < 800, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(link.Bus.FramesStartingWith("[R").size(), 1);
        QCOMPARE(link.Bus.FramesStartingWith("[R").first().Text, QByteArray("[R71T40H03]"));
        QCOMPARE(fourSquare->Received.size(), 1);
        const QList<TNetPacket> replies = link.WithCmd(65);
        QCOMPARE(replies.size(), 1);
        QCOMPARE(int(replies[0].Source), 0x71);
        QCOMPARE(replies[0].Data, QByteArray(1, '\x03'));
    }

    void waitInsideTheDataHandlerReadsThePort()
    {
        // QSerialPort raises no data event while its handler runs, so a
        // request sent from a packet handler would never see its reply
        // unless the wait reads the port itself.
        PtyLink link;
        link.Comm->Timer1.start();
        auto *radio = new TRadioDevice(&link.Bus, TRadioDevice::YG8, 1);
        new TArrayController(&link.Bus, TArrayController::FourSquare, 1);
        qint64 waited = -1;
        bool replyInside = false;
        link.Comm->PacketSink = [&](const TNetPacket &p) {
            link.Packets.append(p);
            if (p.Cmd != 19)
                return;
            QElapsedTimer clock;
            clock.start();
            link.Comm->SendCommand(0x71, 64, QByteArray(1, '\x02'), 65);
            waited = clock.elapsed();
            replyInside = !link.WithCmd(65).isEmpty();
        };
        radio->SendBand(1, 5);
        QTRY_VERIFY_WITH_TIMEOUT(waited >= 0, 5000);
        QVERIFY(replyInside);
        QCOMPARE(link.Bus.FramesStartingWith("[R71").size(), 1);
        QVERIFY2(waited < 800, qPrintable(QString::number(waited)));
        const QList<TNetPacket> band = link.WithCmd(19);
        QCOMPARE(band.size(), 1);
        QCOMPARE(band[0].Data, QByteArray("\x01\x05"));
        QCOMPARE(int(band[0].Source), 0x19);
    }

    void manyLinesAtOnceArriveInOrder()
    {
        PtyLink link;
        auto *sw = new TAntennaSwitch(&link.Bus, 2);
        QByteArray burst;
        for (int i = 0; i < 200; ++i) {
            sw->Selection[0] = std::uint8_t(i);
            burst += ReplyLine(24, 0, sw->Address(), 0, sw->StatusData()) + '\r';
        }
        link.Bus.Send(burst);
        QTRY_COMPARE_WITH_TIMEOUT(link.WithCmd(24).size(), 200, 5000);
        const QList<TNetPacket> got = link.WithCmd(24);
        for (int i = 0; i < 200; ++i) {
            QCOMPARE(int(got[i].Source), 0x22);
            QCOMPARE(got[i].Data.size(), 8);
            QCOMPARE(int(std::uint8_t(got[i].Data[0])), i);
        }
    }

    void garbageThenAStatusLine_data()
    {
        QTest::addColumn<bool>("withCarriageReturns");
        QTest::newRow("noise with line ends") << true;
        QTest::newRow("noise without line ends") << false;
    }
    void garbageThenAStatusLine()
    {
        QFETCH(bool, withCarriageReturns);
        PtyLink link;
        link.Bus.SendGarbage(20000, 7, withCarriageReturns);
        link.Bus.Send("\r");
        auto *relay = new TRelayDriver(&link.Bus, 1);
        relay->SendStatus(0x8001);
        QTRY_VERIFY_WITH_TIMEOUT(!link.WithCmd(193).isEmpty(), 5000);
        const TNetPacket last = link.WithCmd(193).last();
        QCOMPARE(int(last.Source), 0x31);
        QCOMPARE(last.Data, QByteArray("\x80\x01"));
        QVERIFY(link.Comm->Serial()->Active());
    }

    void overlongLineDroppedUpToCarriageReturn()
    {
        PtyLink link;
        const int max = TfmComm::MaxLineLength;
        link.Bus.Send(QByteArray(max, 'A'));
        QTRY_COMPARE_WITH_TIMEOUT(int(link.Comm->RxLine.size()), max, 5000);
        // One byte past the bound the line is dropped, and all that follows
        // up to the carriage return with it: this packet text never starts
        // a line of its own.
        link.Bus.Send("[T18R0021HFFM01000000]");
        QTRY_VERIFY_WITH_TIMEOUT(link.Comm->RxLine.isEmpty(), 5000);
        link.Bus.Send("\r");
        auto *relay = new TRelayDriver(&link.Bus, 1);
        relay->SendStatus(0x0102);
        QTRY_VERIFY_WITH_TIMEOUT(!link.WithCmd(193).isEmpty(), 5000);
        QCOMPARE(link.WithCmd(193).first().Data, QByteArray("\x01\x02"));
        QCOMPARE(link.WithCmd(0x18).size(), 0);
        QVERIFY(link.Comm->RxLine.isEmpty());
    }

    void linesArriveInsideANestedEventLoop()
    {
        // A packet handler that opens a modal prompt runs an event loop of
        // its own, outside any reply wait; the device's next reports must
        // come in while it runs, in order, and none may be lost.
        PtyLink link;
        auto *relay = new TRelayDriver(&link.Bus, 1);
        QEventLoop *nested = nullptr;
        int seenInside = -1;
        qint64 nestedMs = -1;
        link.Comm->PacketSink = [&](const TNetPacket &p) {
            link.Packets.append(p);
            if (p.Cmd != 193 || seenInside >= 0)
                return;
            if (nested) {
                if (link.WithCmd(193).size() == 3)
                    nested->quit();
                return;
            }
            QEventLoop loop;
            nested = &loop;
            QTimer::singleShot(0, relay, [relay]() {
                relay->SendStatus(0x0002);
                relay->SendStatus(0x0003);
            });
            QTimer::singleShot(2000, &loop, &QEventLoop::quit);
            QElapsedTimer clock;
            clock.start();
            loop.exec();
            nestedMs = clock.elapsed();
            seenInside = int(link.WithCmd(193).size());
            nested = nullptr;
            relay->SendStatus(0x0004);
        };
        relay->SendStatus(0x0001);
        QTRY_VERIFY_WITH_TIMEOUT(seenInside >= 0, 5000);
        QVERIFY2(seenInside == 3, qPrintable(QString("%1 reports in a loop of %2 ms").arg(seenInside).arg(nestedMs)));
        QTRY_COMPARE_WITH_TIMEOUT(link.WithCmd(193).size(), 4, 5000);
        QList<int> relays;
        for (const TNetPacket &p : link.WithCmd(193))
            relays.append(int(std::uint8_t(p.Data[1])));
        QCOMPARE(relays, QList<int>({1, 2, 3, 4}));
        QVERIFY(link.Comm->RxLine.isEmpty());
    }

    void vanishedDeviceClosesThePort()
    {
        // Noticed from the line itself, without a write failing first.
        PtyLink link;
        QVERIFY(link.Comm->Serial()->Active());
        link.Bus.Vanish();
        QTRY_VERIFY_WITH_TIMEOUT(!link.Comm->Serial()->Active(), 1000);
        // Sending and ticking go on quietly with the port closed.
        link.Comm->SendCommand(0x21, 0x0A, QByteArray(), 0);
        link.Comm->Timer1Timer();
        QVERIFY(!link.Comm->Serial()->Active());
    }

    void usbIdentityDecidesTheReturn_data()
    {
        QTest::addColumn<bool>("sameAdapter");
        QTest::addColumn<bool>("sibling"); // the other port of the same adapter
        QTest::newRow("the same adapter comes back") << true << false;
        QTest::newRow("another adapter of that make takes the name") << false << false;
        QTest::newRow("the sibling port of the adapter takes the name") << false << true;
    }
    void usbIdentityDecidesTheReturn()
    {
        // The real serial layer on pseudo-terminals behind a by-id style
        // link; its port information says which USB adapter each pty is.
        QFETCH(bool, sameAdapter);
        QFETCH(bool, sibling);
        TPortLink name;
        auto next = std::make_unique<TPtyBus>();
        TPortIdentity adapter;
        adapter.Found = adapter.HasUsb = true;
        adapter.VendorId = 0x0403;
        adapter.ProductId = 0x6001;
        adapter.SerialNumber = "A50285BI";
        adapter.UsbPlace = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.2/1-1.2:1.0";
        adapter.Interface = 0;
        TPortIdentity other = adapter;
        if (sibling) {
            other.Interface = 1;
            other.UsbPlace = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1.2/1-1.2:1.1";
        } else {
            other.SerialNumber = "FT9XK2QL";
        }
        const auto identity = [&](const QString &path) {
            TPortIdentity id = PortIdentityOf(path);
            // Found and the link as the machine has them; the USB part made up.
            if (!id.Found || id.HasUsb)
                return id;
            const QString target = QFileInfo(path).canonicalFilePath();
            const TPortIdentity &usb = target == next->SlavePath() ? (sameAdapter ? adapter : other) : adapter;
            TPortIdentity made = usb;
            made.ViaSymlink = id.ViaSymlink;
            made.Kind = id.Kind;
            made.DeviceNumber = id.DeviceNumber;
            return made;
        };
        PtyLink link({}, name.Path(), [&](TSerialPort *port) {
            QVERIFY(name.PointAt(link.Bus));
            port->IdentitySource = identity;
        });
        QVERIFY2(link.Comm->Serial()->Active(), qPrintable(link.Comm->Serial()->ErrorString()));
        // Without the made-up part a pty has no USB identity.
        QVERIFY(PortIdentityOf(link.Bus.SlavePath()).Found);
        QVERIFY(!PortIdentityOf(link.Bus.SlavePath()).HasUsb);
        QVERIFY(link.Comm->ChosenIdentity.HasUsb);

        name.Remove();
        link.Bus.Vanish();
        QTRY_VERIFY_WITH_TIMEOUT(link.Comm->PortLost, 2000);
        QVERIFY(next->IsOpen());
        QVERIFY(name.PointAt(*next));
        for (int i = 0; i < TfmComm::ReopenTicks; ++i)
            link.Comm->Timer1Timer();
        QCOMPARE(link.Comm->Serial()->Active(), sameAdapter);
        if (sameAdapter) {
            QVERIFY(next->WaitForFrames("[LINK]", 1, 2000));
            QCOMPARE(link.Comm->ui->lblPort->text(), "Using " + name.Path());
        } else {
            if (next->WaitForFrames("", 1, 1500))
                QFAIL(qPrintable("written to the other adapter: " + next->Frames().first().Text));
            QLabel *line = link.Comm->ui->lblPort;
            const QString expected = sibling ? "Other: 0403:6001 A50285BI interface 1" : "Other: 0403:6001 FT9XK2QL";
            QCOMPARE(line->text(), line->fontMetrics().elidedText(expected, Qt::ElideMiddle, line->width()));
        }
    }

    void notASerialPortIsNeverOpened_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("atStart"); // the saved port, or the operator's choice
        for (const char *what : {"a regular file", "a FIFO", "a folder", "/dev/null", "/dev/zero", "/dev/ptmx",
                                 "/dev/pts/ptmx", "/dev/tty", "nothing"}) {
            QTest::newRow(qPrintable(QString("%1, at start").arg(what))) << QString(what) << true;
            QTest::newRow(qPrintable(QString("%1, chosen").arg(what))) << QString(what) << false;
        }
    }
    void notASerialPortIsNeverOpened()
    {
        // The real serial layer: what is no serial port is not opened at
        // all, so QSerialPort makes no lock file for it either; the
        // operator is told once, on standard error and in the port line.
        QFETCH(QString, what);
        QFETCH(bool, atStart);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString path = what;
        const QByteArray kept = "frames must not land here\n";
        if (!what.startsWith("/dev/"))
            path = dir.path() + QString("/ttyNotAPort%1").arg(QCoreApplication::applicationPid());
        const QByteArray p = QFile::encodeName(path);
        if (what == "a regular file") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(kept);
        } else if (what == "a FIFO") {
            QVERIFY(::mkfifo(p.constData(), 0600) == 0);
        } else if (what == "a folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (what.startsWith("/dev/") && !QFileInfo::exists(path)) {
            QSKIP(qPrintable(path + " is not on this machine"));
        }
        // Anything written into the FIFO waits for this reader.
        const int reader = what == "a FIFO" ? ::open(p.constData(), O_RDONLY | O_NONBLOCK) : -1;
        const auto closeReader = qScopeGuard([reader] {
            if (reader >= 0)
                ::close(reader);
        });
        struct stat before {
        };
        ::stat(p.constData(), &before);

        // QSerialPort's lock file for the port is made in the first of its
        // lock folders it may write to; all of them are watched. It is
        // named after the path below /dev, slashes made underscores.
        QString lockName = path;
        if (lockName.startsWith("/dev/"))
            lockName = lockName.mid(5);
        lockName = "LCK.." + lockName.replace('/', '_');
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        int watched = 0;
        for (const char *lockDir : {"/var/lock", "/run/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                                    "/tmp", "/var/lib/lockdev"})
            if (::inotify_add_watch(watch, lockDir, IN_CREATE) >= 0)
                ++watched;
        QVERIFY(watched > 0);

        StderrCapture err;
        PtyLink link({}, atStart ? path : QString());
        if (!atStart) {
            link.Comm->PortLister = [path]() { return QStringList{path}; };
            link.Comm->Timer1Timer();
            link.Comm->ui->ComListBox->SetItemIndex(1);
            link.Comm->ComListBoxClick();
        }
        for (int i = 0; i < 60; ++i)
            link.Comm->Timer1Timer();
        QCoreApplication::processEvents();

        QVERIFY(!link.Comm->Serial()->Active() || link.Comm->Serial()->Device != path);
        if (!atStart)
            QVERIFY(!link.Comm->Serial()->Active());
        // No lock file was made for it (QSerialPort makes one before it
        // opens anything).
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
            for (const char *e = events; e < events + n;) {
                const auto *ev = reinterpret_cast<const inotify_event *>(e);
                if (ev->len > 0)
                    QVERIFY2(QString::fromLocal8Bit(ev->name) != lockName, qPrintable("a lock file for " + path));
                e += sizeof(inotify_event) + ev->len;
            }
        if (what == "a regular file") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), kept);
            struct stat after {
            };
            QVERIFY(::stat(p.constData(), &after) == 0);
            QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        }
        if (reader >= 0) {
            char b[64];
            QCOMPARE(::read(reader, b, sizeof b), ssize_t(0));
        }
        QLabel *line = link.Comm->ui->lblPort;
        const QString said = err.Text();
        if (what == "nothing") {
            // As for any port that does not open.
            QCOMPARE(line->text(), atStart ? QString("Port") : "Using " + link.Bus.SlavePath());
        } else {
            QCOMPARE(line->text(),
                     line->fontMetrics().elidedText("Not a serial port: " + path, Qt::ElideMiddle, line->width()));
            QCOMPARE(said.count(path + " is "), 1);
            QVERIFY2(said.contains("not a serial port; not opened"), qPrintable(said));
        }

        if (!atStart) {
            TIniFile ini(TestSupport::IniPath());
            QCOMPARE(ini.ReadString("Comm", "UsbPort", "<missing>"), QString());
        }
    }

    void swapBetweenLookAndOpen_data()
    {
        QTest::addColumn<bool>("onReturn");
        // The operator's choice: what took the name is looked at and taken.
        QTest::newRow("chosen") << false;
        // The lost adapter was asked for, another took the name: left alone.
        QTest::newRow("on a return") << true;
    }
    void swapBetweenLookAndOpen()
    {
        // The name is pointed at another pty right after the look, so the
        // open reaches that one. Its descriptor tells, and it is closed
        // before the link writes a byte.
        QFETCH(bool, onReturn);
        TPortLink name;
        TPtyBus first, second;
        QVERIFY(first.IsOpen() && second.IsOpen());
        QVERIFY(name.PointAt(first));
        bool armed = false;
        TPortIdentity adapter;
        adapter.Found = adapter.HasUsb = true;
        adapter.VendorId = 0x0403;
        adapter.ProductId = 0x6001;
        adapter.SerialNumber = "A50285BI";
        adapter.Interface = 0;
        const auto identity = [&](const QString &path) {
            TPortIdentity id = PortIdentityOf(path);
            if (onReturn && id.Found) {
                // The first pty is the bus adapter, the second another one.
                TPortIdentity made = adapter;
                if (QFileInfo(path).canonicalFilePath() == second.SlavePath())
                    made.SerialNumber = "FT9XK2QL";
                made.ViaSymlink = id.ViaSymlink;
                made.Kind = id.Kind;
                made.DeviceNumber = id.DeviceNumber;
                id = made;
            }
            if (armed) {
                armed = false;
                name.PointAt(second);
            }
            return id;
        };
        StderrCapture err;
        PtyLink link({}, onReturn ? name.Path() : QString(),
                     [&](TSerialPort *port) { port->IdentitySource = identity; });
        TPtyBus third;
        if (onReturn) {
            QVERIFY(link.Comm->Serial()->Active());
            // The adapter goes, and comes back on a pty of its own; as it
            // is looked at, the other adapter takes the name.
            first.Vanish();
            QTRY_VERIFY_WITH_TIMEOUT(link.Comm->PortLost, 2000);
            QVERIFY(name.PointAt(third));
            armed = true;
            for (int i = 0; i < TfmComm::ReopenTicks; ++i)
                link.Comm->Timer1Timer();
        } else {
            link.Comm->PortLister = [&]() { return QStringList{name.Path()}; };
            link.Comm->Timer1Timer();
            armed = true;
            link.Comm->ui->ComListBox->SetItemIndex(1);
            link.Comm->ComListBoxClick();
            link.Comm->Timer1Timer();
        }
        QVERIFY(!armed);
        QCOMPARE(err.Text().count("another device took " + name.Path() + " while it was opened"), 1);
        if (onReturn) {
            QVERIFY(!link.Comm->Serial()->Active());
            if (second.WaitForFrames("", 1, 1500))
                QFAIL(qPrintable("written to the other adapter: " + second.Frames().first().Text));
            QLabel *line = link.Comm->ui->lblPort;
            QCOMPARE(line->text(),
                     line->fontMetrics().elidedText("Other: 0403:6001 FT9XK2QL", Qt::ElideMiddle, line->width()));
            return;
        }
        // Chosen: the pty behind the name now, recorded as the device opened.
        QVERIFY(link.Comm->Serial()->Active());
        struct stat st {
        };
        QVERIFY(::stat(QFile::encodeName(second.SlavePath()).constData(), &st) == 0);
        QCOMPARE(link.Comm->ChosenIdentity.DeviceNumber, std::uint64_t(st.st_rdev));
        link.Comm->SendCommand(0x21, 0x03, QByteArray(1, '\0'), 0);
        QVERIFY(second.WaitForFrames("[R21T03H00]", 1, 2000));
        // The pty looked at first was never opened.
        QVERIFY(first.Frames().isEmpty());
        QCOMPARE(first.LineBaud(), 1200);
    }

    void readFindingNothingKeepsReading_data()
    {
        QTest::addColumn<bool>("hungUp");
        QTest::newRow("line still there") << false;
        QTest::newRow("line hung up") << true;
    }
    void readFindingNothingKeepsReading()
    {
        // Under load a read can find nothing waiting (EAGAIN); the serial
        // library reports that as a resource error and stops reading. It is
        // done here the way the library does it. Only a line that is really
        // gone may close the port; otherwise the lines go on being read.
        QFETCH(bool, hungUp);
        PtyLink link;
        auto *port = link.Comm->Serial()->findChild<QSerialPort *>();
        QVERIFY(port);
        if (hungUp)
            link.Bus.Vanish();
        for (QSocketNotifier *n : port->findChildren<QSocketNotifier *>())
            if (n->type() == QSocketNotifier::Read)
                n->setEnabled(false);
        emit port->errorOccurred(QSerialPort::ResourceError);
        if (hungUp) {
            QTRY_VERIFY_WITH_TIMEOUT(!link.Comm->Serial()->Active(), 1000);
            return;
        }
        auto *sw = new TAntennaSwitch(&link.Bus, 2);
        for (int i = 0; i < 3; ++i) {
            sw->Selection[0] = std::uint8_t(1 << i);
            link.Bus.SendLine(ReplyLine(24, 0, sw->Address(), 0, sw->StatusData()));
            QTRY_COMPARE_WITH_TIMEOUT(link.WithCmd(24).size(), i + 1, 2000);
            QCOMPARE(int(std::uint8_t(link.WithCmd(24).last().Data[0])), 1 << i);
        }
        QVERIFY(link.Comm->Serial()->Active());
    }

    void portChosenRightAfterALossStaysOpen()
    {
        // The hang-up is seen while the events of one pass are handled, and
        // the port is closed from a later one; the operator's choice of
        // another port can come in between. That close belongs to the lost
        // line and must leave the new port open.
        PtyLink link;
        TPtyBus other;
        link.Comm->PortLister = [&]() { return QStringList{other.SlavePath()}; };
        link.Comm->Timer1Timer(); // the list now holds "Disable" and the other pty
        QVERIFY(link.Comm->Serial()->Active());
        link.Bus.Vanish();
        // One pass: the hang-up is noticed, its close is still to come.
        QCoreApplication::processEvents();
        link.Comm->ui->ComListBox->SetItemIndex(1);
        link.Comm->ComListBoxClick();
        QVERIFY(link.Comm->Serial()->Active());
        QCOMPARE(link.Comm->Serial()->Device, other.SlavePath());
        QTest::qWait(300);
        QVERIFY(link.Comm->Serial()->Active());
        // And it carries the requests.
        link.Comm->SendCommand(0x21, 0x03, QByteArray(1, '\0'), 0);
        QVERIFY(other.WaitForFrames("[R21T03H00]", 1, 2000));
    }
    void nameWithoutAFolderIsUnderDev_data()
    {
        QTest::addColumn<QString>("name");  // "bus" stands for the bus's own name below /dev
        QTest::addColumn<QString>("decoy"); // in the working folder: "link" to the bus, or "file"
        QTest::addColumn<bool>("heard");
        QTest::addColumn<QString>("line"); // "bus" for "Using " and the bus's path
        QTest::newRow("ptmx, a link to the bus here") << "ptmx"
                                                      << "link" << false << "Not a serial port: /dev/ptmx";
        QTest::newRow("null, a link to the bus here") << "null"
                                                      << "link" << false << "Not a serial port: /dev/null";
        QTest::newRow("a name /dev has not, a link to the bus here") << "ttyDecoy0"
                                                                     << "link" << false << "Port";
        QTest::newRow("the bus below /dev, a file of that name here") << "bus"
                                                                      << "file" << true << "bus";
    }
    void nameWithoutAFolderIsUnderDev()
    {
        // Whatever the working folder holds, a bare name is the serial
        // layer's: under /dev, looked at, locked and opened there only.
        QFETCH(QString, name);
        QFETCH(QString, decoy);
        QFETCH(bool, heard);
        QFETCH(QString, line);
        TPtyBus bus;
        QVERIFY(bus.IsOpen());
        if (name == "bus")
            name = bus.SlavePath().mid(5);
        QTemporaryDir here;
        QVERIFY(here.isValid());
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(here.path()));
        const auto back = qScopeGuard([before] { QDir::setCurrent(before); });
        const QString decoyPath = here.path() + "/" + name;
        QVERIFY(QDir().mkpath(QFileInfo(decoyPath).path()));
        if (decoy == "link")
            QVERIFY(QFile::link(bus.SlavePath(), decoyPath));
        else
            QVERIFY(QFile(decoyPath).open(QIODevice::WriteOnly));

        StderrCapture err;
        PtyLink link({}, name);
        for (int i = 0; i < 3; ++i)
            link.Comm->Timer1Timer();
        QCOMPARE(bus.WaitForFrames("[LINK]", 1, heard ? 3000 : 500), heard);
        QCOMPARE(link.Comm->Serial()->Active(), heard);
        if (!heard)
            QCOMPARE(bus.LineBaud(), 1200);
        QLabel *lbl = link.Comm->ui->lblPort;
        if (line == "bus")
            QCOMPARE(lbl->text(), "Using " + bus.SlavePath());
        else
            QCOMPARE(lbl->text(), lbl->fontMetrics().elidedText(line, Qt::ElideMiddle, lbl->width()));
        QVERIFY2(!err.Text().contains(here.path()), qPrintable(err.Text()));
        QCOMPARE(TestSupport::ReadIni(), "[Comm]\nUsbPort=" + name + "\n");
    }

    void kernelConsoleIsNeverOpened_data()
    {
        QTest::addColumn<QString>("consoles"); // "bus": the bus's pty named there
        QTest::addColumn<bool>("heard");
        QTest::newRow("the bus's terminal is a console") << "bus" << false;
        QTest::newRow("another device is the console") << "ttyS0 -W- (EC p a) 4:64\n" << true;
        QTest::newRow("no consoles table") << "" << true;
    }
    void kernelConsoleIsNeverOpened()
    {
        // The kernel's tables through a folder of the test's own: its
        // consoles made up, the terminal drivers this machine's.
        QFETCH(QString, consoles);
        QFETCH(bool, heard);
        QTemporaryDir proc;
        QVERIFY(proc.isValid());
        QVERIFY(QDir().mkpath(proc.path() + "/tty"));
        QVERIFY(QFile::copy("/proc/tty/drivers", proc.path() + "/tty/drivers"));
        struct stat node {
        };
        StderrCapture err;
        PtyLink link({}, {}, [&](TSerialPort *port) {
            port->ProcRoot = proc.path();
            QVERIFY(::stat(QFile::encodeName(link.Bus.SlavePath()).constData(), &node) == 0);
            if (consoles == "bus")
                consoles = QString("pts%1 -W- (EC p a) %2:%3\n")
                               .arg(minor(node.st_rdev))
                               .arg(major(node.st_rdev))
                               .arg(minor(node.st_rdev));
            if (!consoles.isEmpty()) {
                QFile f(proc.path() + "/consoles");
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(consoles.toUtf8());
            }
        });
        for (int i = 0; i < 3; ++i)
            link.Comm->Timer1Timer();
        QCOMPARE(link.Bus.WaitForFrames("[LINK]", 1, heard ? 3000 : 500), heard);
        QCOMPARE(link.Comm->Serial()->Active(), heard);
        QLabel *lbl = link.Comm->ui->lblPort;
        if (heard) {
            QCOMPARE(lbl->text(), "Using " + link.Bus.SlavePath());
            return;
        }
        QCOMPARE(link.Bus.LineBaud(), 1200);
        QCOMPARE(lbl->text(), lbl->fontMetrics().elidedText("Kernel console: " + link.Bus.SlavePath(), Qt::ElideMiddle,
                                                            lbl->width()));
        QCOMPARE(err.Text().count(link.Bus.SlavePath() + " is a console of the kernel, not a serial port; not opened"),
                 1);
    }

    void lockFileNameTooLong_data()
    {
        QTest::addColumn<int>("extra"); // bytes beyond the longest name a lock file can have
        QTest::newRow("as long as a lock file allows") << 0;
        QTest::newRow("one byte more") << 1;
    }
    void lockFileNameTooLong()
    {
        // A link to the bus of a path whose lock file name ("LCK.." and the
        // path, slashes made underscores) is NAME_MAX bytes or one more.
        QFETCH(int, extra);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const int room = NAME_MAX - 5 - int(QFile::encodeName(dir.path()).size()) - 1 + extra;
        QVERIFY(room > 0 && room <= NAME_MAX);
        const QString path = dir.path() + "/" + QString(room, 'y');
        StderrCapture err;
        PtyLink link({}, path, [&](TSerialPort *) { QVERIFY(QFile::link(link.Bus.SlavePath(), path)); });
        link.Comm->Timer1Timer();
        const bool opens = extra == 0;
        QCOMPARE(link.Bus.WaitForFrames("[LINK]", 1, opens ? 3000 : 500), opens);
        QCOMPARE(link.Comm->Serial()->Active(), opens);
        if (!opens) {
            QCOMPARE(link.Bus.LineBaud(), 1200);
            QVERIFY2(err.Text().contains("cannot open serial port " + path +
                                         ": not opened: a path too long for its lock file"),
                     qPrintable(err.Text()));
            QVERIFY(!err.Text().contains("Permission"));
        }
    }
    void portLooksByItselfWhenNobodyLooked_data()
    {
        QTest::addColumn<QString>("what");  // "bus": the bus's pty
        QTest::addColumn<QString>("error"); // empty: opens
        QTest::newRow("the bus by its name") << "bus" << QString();
        QTest::newRow("the bus by a bare name") << "bare" << QString();
        QTest::newRow("/dev/ptmx") << "/dev/ptmx"
                                   << "not a serial port: a pseudo-terminal master";
        QTest::newRow("/dev/null") << "/dev/null"
                                   << "not a serial port: a device that is no terminal";
        QTest::newRow("nothing") << "/dev/ttyNothing0" << QString::fromLocal8Bit(std::strerror(ENOENT));
    }
    void portLooksByItselfWhenNobodyLooked()
    {
        // The serial port used without the link window's look before it
        // makes the same look itself.
        QFETCH(QString, what);
        QFETCH(QString, error);
        TPtyBus bus;
        QVERIFY(bus.IsOpen());
        std::unique_ptr<TSerialPort> port(CreateSystemSerialPort(nullptr));
        port->Device = what == "bus" ? bus.SlavePath() : what == "bare" ? bus.SlavePath().mid(5) : what;
        QCOMPARE(port->Open(), error.isEmpty());
        QCOMPARE(port->Active(), error.isEmpty());
        if (!error.isEmpty()) {
            QCOMPARE(port->ErrorString(), error);
            return;
        }
        QVERIFY(port->WriteData("[LINK]\r"));
        QVERIFY(bus.WaitForFrames("[LINK]", 1, 3000));
    }
    void portTakesTheLookItWasGiven()
    {
        // One look per open: the link window's. Its look says serial port,
        // while the tables under the port's ProcRoot would call the bus a
        // kernel console; a port that looked again would refuse it.
        QTemporaryDir proc;
        QVERIFY(proc.isValid());
        QVERIFY(QDir().mkpath(proc.path() + "/tty"));
        QVERIFY(QFile::copy("/proc/tty/drivers", proc.path() + "/tty/drivers"));
        int looks = 0;
        PtyLink link({}, {}, [&](TSerialPort *port) {
            struct stat node {
            };
            QVERIFY(::stat(QFile::encodeName(link.Bus.SlavePath()).constData(), &node) == 0);
            QFile f(proc.path() + "/consoles");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QString("pts -W- (EC p a) %1:%2\n").arg(major(node.st_rdev)).arg(minor(node.st_rdev)).toUtf8());
            port->ProcRoot = proc.path();
            port->IdentitySource = [&looks, rdev = std::uint64_t(node.st_rdev)](const QString &) {
                ++looks;
                TPortIdentity id;
                id.Found = true;
                id.DeviceNumber = rdev;
                return id;
            };
            port->SessionSource = [](std::uint64_t) { return TPortKind::SerialPort; };
        });
        QCOMPARE(looks, 1);
        QVERIFY2(link.Comm->Serial()->Active(), qPrintable(link.Comm->Serial()->ErrorString()));
        link.Comm->Timer1Timer();
        QVERIFY(link.Bus.WaitForFrames("[LINK]", 1, 3000));
    }
};

QTEST_MAIN(TestLinkPty)
#include "tst_link_pty.moc"
