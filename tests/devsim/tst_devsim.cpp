// The simulated device bus itself, driven through a plain file descriptor
// on the pty's slave side: what it records, how it answers, and going away.
#include "devsim/PtyBus.h"
#include "devsim/SimDevices.h"
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace DevSim;

namespace {

// The program's side of the line.
struct SlaveEnd {
    int Fd = -1;
    explicit SlaveEnd(const QString &path)
    {
        Fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    ~SlaveEnd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    void Write(const QByteArray &b) const { QCOMPARE(::write(Fd, b.constData(), size_t(b.size())), ssize_t(b.size())); }
    // Everything that arrives within ms (or until enough bytes came).
    QByteArray ReadFor(int ms, qsizetype enough = -1) const
    {
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        char buf[1024];
        while (clock.elapsed() < ms && (enough < 0 || got.size() < enough)) {
            QCoreApplication::processEvents();
            const ssize_t n = ::read(Fd, buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
            else
                QThread::msleep(2);
        }
        return got;
    }
};

} // namespace

class TestDevSim : public QObject
{
    Q_OBJECT
private slots:
    void parseRequest_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("with data") << QByteArray("[R21T0AH01FF]") << true << 0x21 << 0x0A << QByteArray("\x01\xff");
        QTest::newRow("no data") << QByteArray("[RFAT14H]") << true << 0xFA << 0x14 << QByteArray();
        QTest::newRow("lower case") << QByteArray("[R21T0aH]") << false << 0 << 0 << QByteArray();
        QTest::newRow("odd data") << QByteArray("[R21T0AH011]") << false << 0 << 0 << QByteArray();
        QTest::newRow("no bracket") << QByteArray("[R21T0AH01") << false << 0 << 0 << QByteArray();
        QTest::newRow("keep-alive") << QByteArray("[LINK]") << false << 0 << 0 << QByteArray();
    }
    void parseRequest()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, valid);
        const TRequest r = ParseRequest(line);
        QCOMPARE(r.Valid, valid);
        if (!valid)
            return;
        QFETCH(int, address);
        QFETCH(int, command);
        QFETCH(QByteArray, data);
        QCOMPARE(int(r.Address), address);
        QCOMPARE(int(r.Command), command);
        QCOMPARE(r.Data, data);
    }

    void replyLine()
    {
        QCOMPARE(ReplyLine(24, 0, 0x21, 0, Payload({5, 2, 0, 0xEE})), QByteArray("[T18R0021H00M050200EE]"));
        QCOMPARE(ReplyLine(0xC1, 0x12, 0x31, 0x7F, QByteArray()), QByteArray("[TC1R1231H7FM]"));
    }

    void recordsFramesAndAnswers()
    {
        TPtyBus bus;
        QVERIFY(bus.IsOpen());
        auto *fourSquare = new TArrayController(&bus, TArrayController::FourSquare, 2);
        auto *relay = new TRelayDriver(&bus, 1);
        SlaveEnd program(bus.SlavePath());
        QVERIFY(program.Fd >= 0);

        program.Write("[LINK]\r[R72T40H04]\r[R31T03H00]\r[R99T03H00]\r");
        QVERIFY(bus.WaitForFrames("[R", 3, 2000));
        const QByteArray answers = program.ReadFor(100);
        QCOMPARE(answers, QByteArray("[LINKOK]\r[T41R0072H00M04]\r[T9BR0031H00M00]\r"));
        QCOMPARE(bus.Frames().size(), 4);
        QCOMPARE(bus.Frames()[1].Text, QByteArray("[R72T40H04]"));
        QVERIFY(bus.Frames()[0].AtMs <= bus.Frames()[3].AtMs);
        QCOMPARE(fourSquare->Received.size(), 1);
        QCOMPARE(fourSquare->Position, std::uint8_t(4));
        QCOMPARE(relay->Received.size(), 1);

        // Switched off: lines are still recorded, nothing answers.
        bus.AnswerKeepAlive = false;
        program.Write("[LINK]\r");
        QVERIFY(bus.WaitForFrames("[LINK]", 2, 2000));
        bus.Silent = true;
        program.Write("[R72T40H01]\r");
        QVERIFY(bus.WaitForFrames("[R72", 2, 2000));
        QCOMPARE(program.ReadFor(100), QByteArray());

        // Broadcasts reach every device.
        bus.Silent = false;
        program.Write("[RFAT14H00]\r");
        QVERIFY(bus.WaitForFrames("[RFA", 1, 2000));
        QCOMPARE(fourSquare->Received.size(), 2);
        QCOMPARE(relay->Received.size(), 2);
    }

    void reportsOfTheFamilies()
    {
        TPtyBus bus;
        SlaveEnd program(bus.SlavePath());
        auto *sw = new TAntennaSwitch(&bus, 1);
        sw->Selection = {0x05, 0xEE, 0x01, 0xFF};
        sw->Conflict = {0x00, 0x00, 0x04, 0x00};
        sw->SendStatus();
        (new TRadioDevice(&bus, TRadioDevice::ZN8, 2))->SendBand(3, 12);
        (new TRelayDriver(&bus, 4))->SendStatus(0x0100);
        auto *apex = new TApexLoop(&bus, 0x9B);
        apex->Mode = 2;
        apex->Direction = 3;
        apex->SendStatus();
        QCOMPARE(program.ReadFor(100), QByteArray("[T18R0021H00M05EE000001FF0400]\r"
                                                  "[T13R00EAH00M030C]\r"
                                                  "[TC1R0034H00M0100]\r"
                                                  "[T4BR009BH00M0203]\r"));
    }

    void garbageIsRepeatableAndCanAvoidLineEnds()
    {
        TPtyBus bus;
        SlaveEnd program(bus.SlavePath());
        bus.SendGarbage(3000, 42, false);
        const QByteArray first = program.ReadFor(100);
        QCOMPARE(first.size(), 3000);
        QVERIFY(!first.contains('\r'));
        bus.SendGarbage(3000, 42, false);
        QCOMPARE(program.ReadFor(100), first);
    }

    void bigWritesDoNotBlock()
    {
        // More than the pty holds while nobody reads: queued, not blocking.
        TPtyBus bus;
        SlaveEnd program(bus.SlavePath());
        QElapsedTimer clock;
        clock.start();
        bus.SendGarbage(200000, 1, true);
        QVERIFY(clock.elapsed() < 1000);
        QCOMPARE(program.ReadFor(5000, 200000).size(), 200000);
    }

    void vanishClosesTheLine()
    {
        TPtyBus bus;
        SlaveEnd program(bus.SlavePath());
        bus.Vanish();
        QVERIFY(!bus.IsOpen());
        // The program's side is hung up: end of file (or EIO on older
        // kernels), and poll reports the hang-up.
        char c;
        const ssize_t n = ::read(program.Fd, &c, 1);
        QVERIFY(n == 0 || (n < 0 && errno == EIO));
        pollfd p{program.Fd, POLLIN, 0};
        QCOMPARE(::poll(&p, 1, 0), 1);
        QVERIFY(p.revents & POLLHUP);
        bus.SendLine("ignored"); // harmless once gone
    }
};

QTEST_GUILESS_MAIN(TestDevSim)
#include "tst_devsim.moc"
