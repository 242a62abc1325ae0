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
    // -1 until the open succeeds; the destructor closes only a non-negative descriptor, and tests
    // check Fd >= 0 before they use it.
    int Fd = -1;
    explicit SlaveEnd(const QString &path)
    {
        // O_NOCTTY keeps the pty from becoming the test's controlling terminal, and O_NONBLOCK
        // makes read return -1 at once when nothing is waiting, which ReadFor needs in order to
        // keep checking its clock.
        Fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    ~SlaveEnd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    // The whole buffer must go in one call; a short write fails the comparison, and QCOMPARE then
    // leaves only Write, not the test.
    void Write(const QByteArray &b) const { QCOMPARE(::write(Fd, b.constData(), size_t(b.size())), ssize_t(b.size())); }
    // Everything that arrives within ms (or until enough bytes came).
    QByteArray ReadFor(int ms, qsizetype enough = -1) const
    {
        // Stops at ms milliseconds, or earlier once at least enough bytes came. For example,
        // ReadFor(500, 31) returns as soon as a 30-character switch status and its '\r' are in.
        // The default of -1 always reads for the full time.
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        char buf[1024];
        while (clock.elapsed() < ms && (enough < 0 || got.size() < enough)) {
            // Gives the event loop of this thread a turn on each pass, so the bus can take in
            // requests and send its answers while the test reads.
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
        // Address and command are two hex digits each, and data is hex pairs: "01FF" becomes the
        // bytes 0x01 and 0xFF.
        QTest::newRow("with data") << QByteArray("[R21T0AH01FF]") << true << 0x21 << 0x0A << QByteArray("\x01\xff");
        QTest::newRow("no data") << QByteArray("[RFAT14H]") << true << 0xFA << 0x14 << QByteArray();
        // Rejected in turn: a lower-case hex digit, an odd count of data digits, a missing ']',
        // and the keep-alive, which is no request.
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
        // Rows that are not valid carry zeros that are never fetched.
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
        // Numbers become two hex digits: 24 is written "T18", the two bytes after R are "0021", H
        // is 00, and each payload byte follows M.
        QCOMPARE(ReplyLine(24, 0, 0x21, 0, Payload({5, 2, 0, 0xEE})), QByteArray("[T18R0021H00M050200EE]"));
        // An empty payload leaves a bare M before the ']'.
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

        // Only three of the four lines start with "[R", so waiting for three covers every request.
        // The one to 99 gets no answer, which leaves two replies after [LINKOK].
        program.Write("[LINK]\r[R72T40H04]\r[R31T03H00]\r[R99T03H00]\r");
        QVERIFY(bus.WaitForFrames("[R", 3, 2000));
        const QByteArray answers = program.ReadFor(100);
        QCOMPARE(answers, QByteArray("[LINKOK]\r[T41R0072H00M04]\r[T9BR0031H00M00]\r"));
        // Every line is recorded, the keep-alive included, in the order it arrived, so AtMs never
        // falls from first to last.
        QCOMPARE(bus.Frames().size(), 4);
        QCOMPARE(bus.Frames()[1].Text, QByteArray("[R72T40H04]"));
        QVERIFY(bus.Frames()[0].AtMs <= bus.Frames()[3].AtMs);
        QCOMPARE(fourSquare->Received.size(), 1);
        // The request's data 04 became the four-square's position, and its reply echoes it as M04.
        QCOMPARE(fourSquare->Position, std::uint8_t(4));
        QCOMPARE(relay->Received.size(), 1);

        // Switched off: lines are still recorded, nothing answers.
        bus.AnswerKeepAlive = false;
        program.Write("[LINK]\r");
        // Two, because the first [LINK] is still in Frames. With AnswerKeepAlive off it got no
        // [LINKOK], which the empty read below shows together with the silenced request.
        QVERIFY(bus.WaitForFrames("[LINK]", 2, 2000));
        bus.Silent = true;
        program.Write("[R72T40H01]\r");
        QVERIFY(bus.WaitForFrames("[R72", 2, 2000));
        QCOMPARE(program.ReadFor(100), QByteArray());

        // Broadcasts reach every device.
        bus.Silent = false;
        // Address FA is taken by both devices, so each Received grows to two.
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
        // Unprompted reports, read back in the order sent. The switch writes radios 1 and 2's
        // selections, then their conflicts, then the same for radios 3 and 4: 05 EE 00 00, then 01
        // FF 04 00.
        sw->SendStatus();
        (new TRadioDevice(&bus, TRadioDevice::ZN8, 2))->SendBand(3, 12);
        (new TRelayDriver(&bus, 4))->SendStatus(0x0100);
        auto *apex = new TApexLoop(&bus, 0x9B);
        apex->Mode = 2;
        apex->Direction = 3;
        apex->SendStatus();
        // The ZN-8 band arrives as 03 and 0C (3 and 12). The relay's 0x0100 is written high byte
        // first, as 0100.
        QCOMPARE(program.ReadFor(100), QByteArray("[T18R0021H00M05EE000001FF0400]\r"
                                                  "[T13R00EAH00M030C]\r"
                                                  "[TC1R0034H00M0100]\r"
                                                  "[T4BR009BH00M0203]\r"));
    }

    void switchGivesAnAntennaToOneRadio_data()
    {
        // Requests "radio:mask" in order, then what each radio holds and
        // what it asked for and was refused.
        using TMasks = std::array<std::uint8_t, 4>;
        QTest::addColumn<QString>("requests");
        QTest::addColumn<TMasks>("selection");
        QTest::addColumn<TMasks>("conflict");
        QTest::newRow("each on its own") << "1:04 2:10" << TMasks{0x04, 0x10, 0, 0} << TMasks{};
        QTest::newRow("asks for the other's") << "1:04 2:10 1:10" << TMasks{0, 0x10, 0, 0} << TMasks{0x10, 0, 0, 0};
        // A request replaces the radio's whole selection. Bits already held by another radio are
        // refused and kept as its conflict.
        QTest::newRow("the first holder keeps it") << "1:04 2:04" << TMasks{0x04, 0, 0, 0} << TMasks{0, 0x04, 0, 0};
        // Radio 2 moving to 0x20 frees 0x10, which goes to radio 1, the radio that was refused it.
        QTest::newRow("freed, then given") << "1:04 2:10 1:10 2:20" << TMasks{0x10, 0x20, 0, 0} << TMasks{};
        // Radio 1 asking for nothing releases 0x04 to radio 2, which was waiting for it.
        QTest::newRow("let go by none") << "1:04 2:04 1:00" << TMasks{0, 0x04, 0, 0} << TMasks{};
        // Of 0x14, radio 1 gets the free 0x04 and is refused 0x10, which radio 2 holds.
        QTest::newRow("part of a multiple choice") << "2:10 1:14" << TMasks{0x04, 0x10, 0, 0} << TMasks{0x10, 0, 0, 0};
        QTest::newRow("its own again") << "1:04 1:04" << TMasks{0x04, 0, 0, 0} << TMasks{};
        QTest::newRow("radios 3 and 4") << "3:81 4:01" << TMasks{0, 0, 0x81, 0} << TMasks{0, 0, 0, 0x01};
        // Radios 2 and 3 both wait for 0x01. When radio 1 moves to 0x02, the bit goes to radio 2,
        // the earlier asker, and radio 3 stays refused.
        QTest::newRow("waiting radios in order") << "1:01 2:01 3:01 1:02" << TMasks{0x02, 0x01, 0, 0}
                                                 << TMasks{0, 0, 0x01, 0};
    }
    void switchGivesAnAntennaToOneRadio()
    {
        QFETCH(QString, requests);
        using TMasks = std::array<std::uint8_t, 4>;
        QFETCH(TMasks, selection);
        QFETCH(TMasks, conflict);
        TPtyBus bus;
        auto *sw = new TAntennaSwitch(&bus, 1);
        for (const QString &step : requests.split(' ')) {
            const int radio = step.section(':', 0, 0).toInt();
            const auto mask = std::uint8_t(step.section(':', 1).toUInt(nullptr, 16));
            const QByteArray before = sw->StatusData();
            // On every step, Request's result must match whether the status bytes changed.
            const bool changed = sw->Request(radio, mask);
            QCOMPARE(changed, sw->StatusData() != before);
        }
        QCOMPARE(sw->Selection, selection);
        QCOMPARE(sw->Conflict, conflict);
        // Nobody holds another's antenna, and nobody is refused its own.
        for (int a = 0; a < 4; ++a) {
            // Kept after every data row: no radio is refused a bit it holds, and no two radios
            // share a bit.
            QCOMPARE(sw->Selection[a] & sw->Conflict[a], 0);
            for (int b = a + 1; b < 4; ++b)
                QCOMPARE(sw->Selection[a] & sw->Selection[b], 0);
        }
    }

    void switchTakesSelectionsOnTheBus()
    {
        TPtyBus bus;
        SlaveEnd program(bus.SlavePath());
        (new TAntennaSwitch(&bus, 1))->TakeSelections();
        // Radio 1 asks for antenna 3, radio 2 then for it too; a request of
        // zeros names no radio and changes nothing.
        program.Write("[R21T11H04000000]\r");
        // Each data byte is one radio's wanted antennas. Here radio 1 asks for 0x04, antenna 3.
        QCOMPARE(program.ReadFor(500, 31), QByteArray("[T18R0021H00M0400000000000000]\r"));
        program.Write("[R21T11H00040000]\r");
        // Radio 2 asking for the held 0x04 shows up as its conflict.
        QCOMPARE(program.ReadFor(500, 31), QByteArray("[T18R0021H00M0400000400000000]\r"));
        program.Write("[R21T11H00000000]\r");
        // The status is sent again even though nothing changed, so each request gets one.
        QCOMPARE(program.ReadFor(500, 31), QByteArray("[T18R0021H00M0400000400000000]\r"));
        // Radio 1 moves to 0x01. That frees 0x04 for radio 2, which held it as a conflict.
        program.Write("[R21T11H01000000]\r");
        QCOMPARE(program.ReadFor(500, 31), QByteArray("[T18R0021H00M0104000000000000]\r"));
    }

    void radioDeviceSetsItsRadioOnTheSwitch_data()
    {
        // The first data byte names the radio. A YG-8's 03 becomes bit 0x04 for radio 2, a ZN-8's
        // bit 04 is used as is, and an HW-8's 81 gives radio 1 antennas 1 and 8. Each reply echoes
        // the data followed by 00.
        QTest::addColumn<int>("family");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("status");
        // A YG-8 is sent the antenna's number, the others its bit.
        QTest::newRow("YG-8, antenna 3") << int(TRadioDevice::YG8) << QByteArray("[R19T35H0203]")
                                         << QByteArray("[TC3R0019H00M020300]") << QByteArray("[T18R0021H00M0004000000000000]");
        QTest::newRow("ZN-8, antenna 3") << int(TRadioDevice::ZN8) << QByteArray("[RE9T35H0204]")
                                         << QByteArray("[TCDR00E9H00M020400]") << QByteArray("[T18R0021H00M0004000000000000]");
        QTest::newRow("HW-8, antennas 1 and 8") << int(TRadioDevice::HW8) << QByteArray("[R11T35H0181]")
                                                << QByteArray("[TC6R0011H00M018100]")
                                                << QByteArray("[T18R0021H00M8100000000000000]");
    }
    void radioDeviceSetsItsRadioOnTheSwitch()
    {
        QFETCH(int, family);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, status);
        TPtyBus bus;
        SlaveEnd program(bus.SlavePath());
        auto *sw = new TAntennaSwitch(&bus, 1);
        auto *device = new TRadioDevice(&bus, TRadioDevice::TFamily(family), 1);
        // Without this link, the device's requests would not reach the switch, and no status line
        // would follow the reply.
        device->Drive(sw);
        program.Write(request + '\r');
        // Enough covers both lines and their two '\r' bytes, so the read ends as soon as the
        // switch status has arrived.
        QCOMPARE(program.ReadFor(1000, reply.size() + status.size() + 2), reply + '\r' + status + '\r');
        // The same again changes nothing on the switch: the reply alone.
        program.Write(request + '\r');
        // No status line this time, because the switch only reports a change.
        QCOMPARE(program.ReadFor(300), reply + '\r');
    }

    void overlongLineIsDropped_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("kept");
        // Exactly MaxLineLength characters is still recorded; one more is dropped.
        QTest::newRow("the longest kept") << TPtyBus::MaxLineLength << true;
        QTest::newRow("one more") << TPtyBus::MaxLineLength + 1 << false;
        QTest::newRow("a megabyte") << (1 << 20) << false;
    }
    void overlongLineIsDropped()
    {
        QFETCH(int, length);
        QFETCH(bool, kept);
        TPtyBus bus;
        SlaveEnd program(bus.SlavePath());
        QList<qint64> dropped;
        connect(&bus, &TPtyBus::LineDropped, this, [&](qint64 n) { dropped << n; });
        // Written while the bus reads: more than the pty holds.
        const QByteArray line(length, 'A');
        const QByteArray bytes = line + "\r[LINK]\r";
        // The pty takes less than the whole line at once. A non-blocking write that fails then
        // lets the event loop run, so the bus can drain the master side before the next try.
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::write(program.Fd, bytes.constData() + at, size_t(bytes.size() - at));
            if (n > 0)
                at += n;
            else
                QCoreApplication::processEvents();
        }
        QVERIFY(bus.WaitForFrames("[LINK]", 1, 5000));
        QCOMPARE(program.ReadFor(100), QByteArray("[LINKOK]\r"));
        // A kept line comes before the [LINK] frame. A dropped one leaves only [LINK], and the
        // keep-alive after it is still answered.
        QCOMPARE(bus.Frames().size(), kept ? 2 : 1);
        if (kept)
            QCOMPARE(bus.Frames()[0].Text, line);
        // LineDropped gives the dropped line's length, such as MaxLineLength + 1, once per dropped
        // line.
        QCOMPARE(dropped, kept ? QList<qint64>() : QList<qint64>{length});
    }

    void garbageIsRepeatableAndCanAvoidLineEnds()
    {
        TPtyBus bus;
        SlaveEnd program(bus.SlavePath());
        // The same length and 42 give the same 3000 bytes each time. With false as the last
        // argument, none of them is '\r'.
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
        // 200000 bytes is more than the pty holds with nobody reading, yet the call returns within
        // a second. The read below then drains every byte.
        bus.SendGarbage(200000, 1, true);
        QVERIFY(clock.elapsed() < 1000);
        QCOMPARE(program.ReadFor(5000, 200000).size(), 200000);
    }

    void vanishClosesTheLine()
    {
        TPtyBus bus;
        SlaveEnd program(bus.SlavePath());
        // Afterwards the slave side sees a hang-up, and the bus reports it is not open.
        bus.Vanish();
        QVERIFY(!bus.IsOpen());
        // The program's side is hung up: end of file (or EIO on older
        // kernels), and poll reports the hang-up.
        char c;
        const ssize_t n = ::read(program.Fd, &c, 1);
        // Either end of file or EIO counts as the hang-up, depending on the kernel.
        QVERIFY(n == 0 || (n < 0 && errno == EIO));
        pollfd p{program.Fd, POLLIN, 0};
        QCOMPARE(::poll(&p, 1, 0), 1);
        QVERIFY(p.revents & POLLHUP);
        // Sending after Vanish must not fail or crash.
        bus.SendLine("ignored"); // harmless once gone
    }
};

QTEST_GUILESS_MAIN(TestDevSim)
#include "tst_devsim.moc"
