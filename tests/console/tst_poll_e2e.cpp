// The real program on a pseudo-terminal: radio 1 is served by antenna
// switch 1. Once the switch reports it is polled with radio 1's selection,
// and 299 ticks (about 18 s) after its last report it is polled no more.
#include "devsim/Program.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The device side of the line: the pty master. The test keeps the slave open
// as well, so the line stays up while the program opens and sets it.
class PtyPeer
{
public:
    struct TLine {
        QByteArray Text; // without its carriage return
        qint64 AtMs;
    };

    ~PtyPeer()
    {
        if (FMaster >= 0)
            ::close(FMaster);
        if (FSlave >= 0)
            ::close(FSlave);
    }

    bool Open()
    {
        if (::openpty(&FMaster, &FSlave, nullptr, nullptr, nullptr) != 0)
            return false;
        termios tio{};
        ::tcgetattr(FSlave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(FSlave, TCSANOW, &tio);
        ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);
        FSlavePath = QString::fromLocal8Bit(::ttyname(FSlave));
        FClock.start();
        return !FSlavePath.isEmpty();
    }

    QString SlavePath() const { return FSlavePath; }
    qint64 Now() const { return FClock.elapsed(); }

    void Send(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(FMaster, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
    }

    // Reads for the given time, answering every keep-alive as the link unit
    // does, and keeps every line the program wrote.
    void Pump(int ms)
    {
        const qint64 until = Now() + ms;
        do {
            pollfd p{FMaster, POLLIN, 0};
            if (::poll(&p, 1, int(std::clamp<qint64>(until - Now(), 0, 20))) <= 0)
                continue;
            char buf[512];
            const ssize_t n = ::read(FMaster, buf, sizeof buf);
            for (ssize_t i = 0; i < n; ++i) {
                if (buf[i] != '\r') {
                    FPartial.append(buf[i]);
                    continue;
                }
                Lines.append({FPartial, Now()});
                if (FPartial == "[LINK]")
                    Send("[LINKOK]\r");
                FPartial.clear();
            }
        } while (Now() < until);
    }

    QList<qint64> TimesOf(const QByteArray &text, qint64 fromMs = 0) const
    {
        QList<qint64> at;
        for (const TLine &l : Lines)
            if (l.Text == text && l.AtMs >= fromMs)
                at.append(l.AtMs);
        return at;
    }

    QList<TLine> Lines;

private:
    int FMaster = -1;
    int FSlave = -1;
    QString FSlavePath;
    QByteArray FPartial;
    QElapsedTimer FClock;
};

const QByteArray SwitchStatus = "[T18R0021HFFM01000000]\r"; // switch 1 reports
const QByteArray BandReport = "[T13R0011H00M0107]\r";       // radio 1 is on 20 m
const QByteArray Poll = "[R21T11H04000000]";                // antenna 3, the band's default

} // namespace

class TestPollEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void switchIsPolledUntilItFallsSilent()
    {
        PtyPeer line;
        QVERIFY(line.Open());

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString exe = dir.filePath("tolvenar");
        QVERIFY(QFile::copy(TOLVENAR_EXE, exe));
        {
            QFile ini(dir.filePath("tolvenar.ini"));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Comm]\nUsbPort=" + line.SlavePath().toLocal8Bit() +
                      "\n[Device]\nType_1=1\nSwitch_1=1\nUnitId_1=1\n"
                      "[Main]\nDefaultAntennas-20=3\n");
        }

        DevSim::TChildProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.path());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        DevSim::StartBuilt(program, exe);
        QVERIFY(program.waitForStarted(5000));
        struct Stopper {
            DevSim::TChildProcess &p;
            ~Stopper()
            {
                p.kill();
                p.waitForFinished(3000);
            }
        } stopper{program};

        // The link writes its keep-alive at once once it has opened the port.
        const qint64 startMs = line.Now();
        const qint64 upWithin = 3000 * DevSim::EmulatorSlowdown;
        while (line.TimesOf("[LINK]").isEmpty() && line.Now() - startMs < upWithin)
            line.Pump(50);
        QVERIFY2(!line.TimesOf("[LINK]").isEmpty(),
                 qPrintable(QString("no keep-alive within %1 s").arg(upWithin / 1000)));
        QVERIFY(line.TimesOf(Poll).isEmpty());

        // The switch and the radio report once a second for six seconds;
        // the band report goes on to the end so that the selection stays.
        const qint64 reportsFrom = line.Now();
        qint64 lastStatus = 0;
        qint64 next = reportsFrom;
        while (line.Now() - reportsFrom < 6000) {
            if (line.Now() >= next) {
                line.Send(BandReport);
                line.Send(SwitchStatus);
                lastStatus = line.Now();
                next += 1000;
            }
            line.Pump(20);
        }
        const QList<qint64> whileHeard = line.TimesOf(Poll);
        QVERIFY2(whileHeard.size() >= 2, qPrintable(QString::number(whileHeard.size())));
        for (int i = 1; i < whileHeard.size(); ++i) {
            // One poll per cycle of 31 ticks of 60 ms.
            const qint64 gap = whileHeard[i] - whileHeard[i - 1];
            QVERIFY2(gap >= 1500 && gap <= 2500, qPrintable(QString::number(gap)));
        }

        while (line.Now() - lastStatus < 25500) {
            if (line.Now() >= next) {
                line.Send(BandReport);
                next += 1000;
            }
            line.Pump(20);
        }
        const QList<qint64> afterSilence = line.TimesOf(Poll, lastStatus);
        QVERIFY(!afterSilence.isEmpty());
        // The switch counts as gone 299 ticks (17.9 s) after its last
        // report; the last poll falls within the cycle before that.
        const qint64 lastPoll = afterSilence.last() - lastStatus;
        QVERIFY2(lastPoll >= 15500 && lastPoll <= 22500, qPrintable(QString::number(lastPoll)));
        qInfo("last poll %lld ms after the last report, %d polls while heard", lastPoll, int(whileHeard.size()));
        // Up to then it was polled on every cycle.
        for (int i = 1; i < afterSilence.size(); ++i)
            QVERIFY(afterSilence[i] - afterSilence[i - 1] <= 2500);
        QVERIFY(program.state() == QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestPollEndToEnd)
#include "tst_poll_e2e.moc"
