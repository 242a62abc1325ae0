// The station program (tolvenar-station) and the console together, as an
// operator tries the console without a station: the station stands at a
// symlink and the console is given that link as UsbPort=.
//
// From outside the console shows neither its link state nor its band: what
// it writes does not depend on the link state. So the built program is
// checked by what the station prints: its keep-alives are answered, and its
// polls of switch 1 carry the default antenna of the band the station
// reports for radio 1, following each move of that radio. The link state
// and the band tiles are checked on the console's own windows, built by the
// program's start-up in this process, with the real serial port on the
// station's link.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "devsim/Program.h"
#include "link/Comm.h"
#include "platform/TBCPanel.h"
#include "platform/TLed.h"
#include "shared/Global.h"
#include "support/TestSupport.h"
#include "ui_TfmComm.h"
#include "ui_TfmMain.h"
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using namespace DevSim;

namespace {

// The station as a process, its printed lines kept.
class TStationProcess
{
public:
    explicit TStationProcess(const QStringList &args)
    {
        FProc.setProcessChannelMode(QProcess::MergedChannels);
        StartBuilt(FProc, TOLVENAR_STATION_EXE, args);
        FStarted = FProc.waitForStarted(5000);
    }
    ~TStationProcess() { Stop(); }
    TStationProcess(const TStationProcess &) = delete;
    TStationProcess &operator=(const TStationProcess &) = delete;

    bool Started() const { return FStarted; }
    TChildProcess &Process() { return FProc; }
    // Stopped as an operator stops it; true when it ended of itself.
    bool Stop()
    {
        if (FProc.state() == QProcess::NotRunning)
            return true;
        FProc.terminate();
        const bool ended = FProc.waitForFinished(5000);
        if (!ended) {
            FProc.kill();
            FProc.waitForFinished(5000);
        }
        Lines();
        return ended;
    }
    QStringList Lines()
    {
        FText += QString::fromUtf8(FProc.readAll());
        return FText.split('\n', Qt::SkipEmptyParts);
    }
    // The last lines printed, for a failure's message.
    QString Tail() { return Lines().mid(qMax(0, int(Lines().size()) - 12)).join('\n'); }
    // Pumps events until a printed line matches, from line `from` on;
    // returns its index or -1.
    int WaitForLine(const QRegularExpression &re, int from, int timeoutMs)
    {
        int found = -1;
        [[maybe_unused]] const bool seen = QTest::qWaitFor(
            [&]() {
                const QStringList lines = Lines();
                for (int i = from; i < lines.size(); ++i)
                    if (re.match(lines[i]).hasMatch()) {
                        found = i;
                        return true;
                    }
                return false;
            },
            timeoutMs);
        return found;
    }

private:
    TChildProcess FProc;
    QString FText;
    bool FStarted = false;
};

int BandIndex(const QString &name)
{
    for (int b = 1; b <= 12; ++b)
        if (Global::BandNames[b] == name)
            return b;
    return 0;
}

// A default antenna of its own for each band the station moves between, so
// the antenna in a poll tells the band.
const QMap<int, int> DefaultOf = {{1, 1}, {2, 2}, {5, 5}, {7, 3}, {9, 6}, {11, 8}};

QString DefaultsIni()
{
    QString ini = "[Main]\n";
    for (auto it = DefaultOf.begin(); it != DefaultOf.end(); ++it)
        ini += QString("DefaultAntennas-%1=%2\n").arg(Global::BandNames[it.key()]).arg(it.value());
    return ini;
}

// The station's line for the console's poll of switch 1 with radio 1 on
// the given antenna.
QRegularExpression PollOf(int antenna)
{
    const QString mask = QString("%1").arg(1 << (antenna - 1), 2, 16, QChar('0')).toUpper();
    const QString frame = "[R21T11H" + mask + "000000]";
    return QRegularExpression("<- " + QRegularExpression::escape(frame));
}

const QRegularExpression AnyPollOfRadio1("<- \\[R21T11H([0-9A-F]{2})000000\\]");

bool HasScheme(const TBCPanel *t, const TGradient &s)
{
    return t->Gradient1.StartColor == s.Second && t->Gradient1.EndColor == s.First &&
           t->Gradient2.StartColor == s.First && t->Gradient2.EndColor == s.Second;
}

} // namespace

class TestStationE2E : public QObject
{
    Q_OBJECT
private slots:
    void consoleProgramFollowsTheStation()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath("ttyStation");
        TStationProcess station({"--move-every", "4", link});
        QVERIFY(station.Started());
        QVERIFY2(station.WaitForLine(QRegularExpression("a station on"), 0, 5000) >= 0, qPrintable(station.Tail()));
        QVERIFY(QFileInfo(link).isSymLink());

        TProgram console("[Comm]\nUsbPort=" + link + "\n[Device]\nType_1=1\nSwitch_1=1\n" + DefaultsIni());
        QVERIFY(console.Started());

        // The keep-alive, and the station's answer on the next line.
        const int keepAlive = station.WaitForLine(QRegularExpression("<- \\[LINK\\]"), 0, 10000);
        QVERIFY2(keepAlive >= 0, qPrintable(station.Tail() + console.ErrorOutput()));
        QCOMPARE(station.WaitForLine(QRegularExpression("-> \\[LINKOK\\]"), keepAlive, 5000), keepAlive + 1);

        // Radio 1 starts on 20 m: the console selects that band's default
        // antenna and polls the switch with it.
        QVERIFY2(station.WaitForLine(PollOf(DefaultOf[7]), keepAlive, 15000) >= 0,
                 qPrintable(station.Tail() + console.ErrorOutput()));

        // Two moves of radio 1: after each, the polls carry the new band's
        // default, and from the first such poll to the next move nothing
        // else.
        const QRegularExpression move1("radio 1 moves from (\\d+) m to (\\d+) m");
        int from = 0;
        for (int n = 0; n < 2; ++n) {
            const int moved = station.WaitForLine(move1, from, 30000);
            QVERIFY2(moved >= 0, qPrintable(station.Tail()));
            const int band = BandIndex(move1.match(station.Lines()[moved]).captured(2));
            QVERIFY2(DefaultOf.contains(band), qPrintable(station.Lines()[moved]));
            const int followed = station.WaitForLine(PollOf(DefaultOf[band]), moved, 15000);
            QVERIFY2(followed >= 0, qPrintable(station.Tail() + console.ErrorOutput()));
            const int next = station.WaitForLine(QRegularExpression("radio \\d moves"), moved + 1, 15000);
            QVERIFY2(next >= 0, qPrintable(station.Tail()));
            const QStringList lines = station.Lines();
            for (int i = followed; i < next; ++i)
                if (AnyPollOfRadio1.match(lines[i]).hasMatch())
                    QVERIFY2(PollOf(DefaultOf[band]).match(lines[i]).hasMatch(), qPrintable(lines[i]));
            from = next;
        }
        QVERIFY(console.Running());

        // Stopped by a signal, the station takes its link away.
        QVERIFY(station.Stop());
        QCOMPARE(station.Process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.Process().exitCode(), 0);
        QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
    }

    void consoleWindowsShowConnectedAndTheBand()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath("ttyStation");
        // No move during the test: the bands stay where they start.
        TStationProcess station({"--move-every", "3600", link});
        QVERIFY(station.Started());
        QVERIFY2(station.WaitForLine(QRegularExpression("a station on"), 0, 5000) >= 0, qPrintable(station.Tail()));

        TestSupport::WriteIni("[Comm]\nUsbPort=" + link + "\n");
        TestSupport::CreateStation();
        struct Down {
            ~Down()
            {
                TestSupport::DestroyStation();
                TestSupport::RemoveIni();
            }
        } down;

        const bool connected = QTest::qWaitFor([]() { return fmComm->ui->ledComm->Caption() == "Connected"; }, 15000);
        QVERIFY2(connected, qPrintable(fmComm->ui->ledComm->Caption() + "\n" + station.Tail()));
        QCOMPARE(fmComm->ui->ledComm->Color(), TColor(0xA0E0A0));
        QCOMPARE(fmMain->ui->ledComm->Color(), TColor(0x00FF00));

        // Radio 2 reports 40 m, then radio 1 20 m: radio 1, the last to
        // bring a new band, is the current one, in Auto, and the 20 m tile
        // is lit green, no other.
        QVERIFY2(QTest::qWaitFor([]() { return fmMain->Radios[1].RadioBand == 7 && fmMain->Radios[2].RadioBand == 5; },
                                 15000),
                 qPrintable(station.Tail()));
        QVERIFY(QTest::qWaitFor([]() { return CurRadio == 1; }, 2000));
        for (int b = 1; b <= 12; ++b)
            QVERIFY2(HasScheme(fmMain->BandBtn[b], b == 7 ? SchemeGreen : SchemeNormal),
                     qPrintable(Global::BandNames[b]));
        QVERIFY(station.Process().state() == QProcess::Running);
    }

    void refusesAPathThatIsNotASymlink()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString taken = dir.filePath("ttyStation");
        {
            QFile f(taken);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept");
        }
        TStationProcess station({taken});
        QVERIFY(station.Started());
        QVERIFY(station.Process().waitForFinished(5000));
        QVERIFY(station.Process().exitCode() != 0);
        QVERIFY(station.Tail().contains("is not a symlink"));
        QFile f(taken);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("kept"));
        QVERIFY(!QFileInfo(taken).isSymLink());
    }

    void replacesAnOldLinkAndRemovesOnlyItsOwn()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath("ttyStation");
        QVERIFY(QFile::link(dir.filePath("gone"), link));
        TStationProcess first({"--move-every", "3600", link});
        QVERIFY(first.WaitForLine(QRegularExpression("a station on"), 0, 5000) >= 0);
        const QString firstTarget = QFileInfo(link).symLinkTarget();
        QVERIFY(firstTarget.startsWith("/dev/"));
        // A second station takes the path over; the first one, stopped
        // later, leaves the second's link alone.
        TStationProcess second({"--move-every", "3600", link});
        QVERIFY(second.WaitForLine(QRegularExpression("a station on"), 0, 5000) >= 0);
        const QString secondTarget = QFileInfo(link).symLinkTarget();
        QVERIFY(secondTarget != firstTarget);
        QVERIFY(first.Stop());
        QCOMPARE(QFileInfo(link).symLinkTarget(), secondTarget);
        // Interrupted as by Ctrl-C.
        ::kill(pid_t(second.Process().processId()), SIGINT);
        QVERIFY(second.Process().waitForFinished(5000));
        QCOMPARE(second.Process().exitCode(), 0);
        QVERIFY(!QFileInfo(link).isSymLink());
    }
};

QTEST_MAIN(TestStationE2E)
#include "tst_station_e2e.moc"
