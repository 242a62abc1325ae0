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
#include "devsim/PtyBus.h"
#include "link/Comm.h"
#include "platform/TBCPanel.h"
#include "platform/TLed.h"
#include "shared/Global.h"
#include "support/TestSupport.h"
#include "ui_TfmComm.h"
#include "ui_TfmMain.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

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

// The console's side of the station's link, as a program opens a port.
struct TConsoleEnd {
    int Fd = -1;
    explicit TConsoleEnd(const QString &path)
    {
        Fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    ~TConsoleEnd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    // Waits while the line is full: the station reads as it goes.
    void Write(const QByteArray &bytes) const
    {
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::write(Fd, bytes.constData() + at, size_t(bytes.size() - at));
            if (n > 0)
                at += n;
            else
                QTest::qWait(5);
        }
    }
};

// The settings of the README's picture, as the demo uses them.
QString PictureIni()
{
    QFile f(TOLVENAR_PICTURE_INI);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A tap as the operator makes it: the press, then the click.
void Tap(TBCPanel *t)
{
    emit t->OnMouseDown(t);
    emit t->OnClick(t);
}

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

    void optionsAreChecked_data()
    {
        QTest::addColumn<QStringList>("args"); // "LINK" stands for a free path
        QTest::addColumn<int>("exitCode");     // -1: the station starts
        QTest::addColumn<QString>("says");
        const QString usage = "usage: tolvenar-station [--move-every SECONDS] <link path>";
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "--move-every SECONDS";
        QTest::newRow("-h, before a path") << QStringList{"-h", "LINK"} << 0 << "-h, --help";
        QTest::newRow("no path") << QStringList{} << 2 << usage;
        QTest::newRow("two paths") << QStringList{"LINK", "LINK"} << 2 << usage;
        QTest::newRow("unknown option") << QStringList{"--moves", "4", "LINK"} << 2 << usage;
        QTest::newRow("no seconds") << QStringList{"LINK", "--move-every"} << 2 << usage;
        QTest::newRow("past 32 bits") << QStringList{"--move-every", "4294968", "LINK"} << 2 << usage;
        QTest::newRow("past a day") << QStringList{"--move-every", "86401", "LINK"} << 2 << usage;
        QTest::newRow("negative") << QStringList{"--move-every", "-1", "LINK"} << 2 << usage;
        QTest::newRow("not whole") << QStringList{"--move-every", "1.5", "LINK"} << 2 << usage;
        QTest::newRow("with a sign") << QStringList{"--move-every", "+5", "LINK"} << 2 << usage;
        QTest::newRow("a day") << QStringList{"--move-every", "86400", "LINK"} << -1 << "moves band every 86400 s";
        QTest::newRow("after the path, joined") << QStringList{"LINK", "--move-every=7"} << -1
                                                << "moves band every 7 s";
        QTest::newRow("still") << QStringList{"--move-every", "0", "LINK"} << -1 << "the bands stay where they are";
        QTest::newRow("by default") << QStringList{"LINK"} << -1 << "moves band every 20 to 30 s";
    }
    void optionsAreChecked()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath("ttyStation");
        args.replaceInStrings(QRegularExpression("^LINK$"), link);
        TStationProcess station(args);
        QVERIFY(station.Started());
        if (exitCode >= 0) {
            QVERIFY(station.Process().waitForFinished(5000 * EmulatorSlowdown));
            QCOMPARE(station.Process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(station.Process().exitCode(), exitCode);
            QVERIFY2(station.Lines().join('\n').contains(says), qPrintable(station.Tail()));
            QVERIFY(!QFileInfo(link).isSymLink());
            return;
        }
        QVERIFY2(station.WaitForLine(QRegularExpression(QRegularExpression::escape(says)), 0, 5000) >= 0,
                 qPrintable(station.Tail()));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(station.Stop());
        QCOMPARE(station.Process().exitCode(), 0);
    }

    void helpNamesEveryOption()
    {
        // Every option the station takes is in its --help and in the README.
        TStationProcess station({"--help"});
        QVERIFY(station.Process().waitForFinished(5000 * EmulatorSlowdown));
        const QString help = station.Lines().join('\n');
        QFile readme(TOLVENAR_README);
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll());
        for (const QString &option : {QString("--move-every"), QString("--help")}) {
            QVERIFY2(help.contains(option), qPrintable(option));
            QVERIFY2(text.contains("`" + option), qPrintable(option + " is not in the README"));
        }
    }

    void bandsMoveOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("every");
        QTest::addColumn<bool>("moves");
        QTest::newRow("every second") << "1" << true;
        QTest::newRow("never") << "0" << false;
    }
    void bandsMoveOnlyWhenAsked()
    {
        QFETCH(QString, every);
        QFETCH(bool, moves);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TStationProcess station({"--move-every", every, dir.filePath("ttyStation")});
        QVERIFY(station.WaitForLine(QRegularExpression("a station on"), 0, 5000) >= 0);
        // Within four seconds a station that moves every second has moved.
        const bool moved = station.WaitForLine(QRegularExpression("radio \\d moves from"), 0, 4000) >= 0;
        QCOMPARE(moved, moves);
    }

    void takesOnlyAFreePathOrALinkLeftBehind_data()
    {
        QTest::addColumn<QString>("there");
        QTest::addColumn<bool>("taken");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("a link to a terminal that is gone") << "dead terminal" << true;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("a user's link to a file") << "link to file" << false;
        QTest::newRow("a link to a serial port") << "link to /dev/ttyS0" << false;
        QTest::newRow("a link to a terminal in use") << "live terminal" << false;
        QTest::newRow("a link to nothing that is no terminal") << "dangling" << false;
        QTest::newRow("a link to the terminals' multiplexer") << "link to /dev/pts/ptmx" << false;
    }
    void takesOnlyAFreePathOrALinkLeftBehind()
    {
        QFETCH(QString, there);
        QFETCH(bool, taken);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("ttyStation");
        TPtyBus inUse;
        QString target;
        if (there == "dead terminal") {
            // A number no terminal has now, as a killed station leaves it.
            int n = 4000;
            while (QFileInfo::exists(QString("/dev/pts/%1").arg(n)))
                ++n;
            target = QString("/dev/pts/%1").arg(n);
        } else if (there == "live terminal") {
            target = inUse.SlavePath();
        } else if (there == "link to file") {
            target = dir.filePath("notes.txt");
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("mine");
        } else if (there == "dangling") {
            target = dir.filePath("gone");
        } else if (there.startsWith("link to ")) {
            target = there.mid(8);
        } else if (there == "file") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept");
        } else if (there == "folder") {
            QVERIFY(QDir().mkdir(path));
        }
        if (!target.isEmpty())
            QVERIFY(QFile::link(target, path));

        TStationProcess station({"--move-every", "0", path});
        QVERIFY(station.Started());
        if (!taken) {
            QVERIFY(station.Process().waitForFinished(5000 * EmulatorSlowdown));
            QCOMPARE(station.Process().exitCode(), 1);
            QVERIFY2(station.Tail().contains("it is left as it is"), qPrintable(station.Tail()));
            // Left exactly as it was.
            const QFileInfo now(path);
            if (!target.isEmpty()) {
                QVERIFY(now.isSymLink());
                char name[4096] = {};
                const ssize_t n = ::readlink(QFile::encodeName(path).constData(), name, sizeof name - 1);
                QCOMPARE(QFile::decodeName(QByteArray(name, int(qMax<ssize_t>(n, 0)))), target);
            } else if (there == "folder") {
                QVERIFY(now.isDir() && !now.isSymLink());
            } else {
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(f.readAll(), QByteArray("kept"));
            }
            return;
        }
        const int at = station.WaitForLine(QRegularExpression("a station on .* \\(the pseudo-terminal (/dev/\\S+)\\)"),
                                           0, 5000);
        QVERIFY2(at >= 0, qPrintable(station.Tail()));
        const QString own = QRegularExpression("\\((?:the pseudo-terminal )(/dev/\\S+)\\)")
                                .match(station.Lines()[at])
                                .captured(1);
        QCOMPARE(QFileInfo(path).symLinkTarget(), own);
        // Interrupted as by Ctrl-C, it takes its link away.
        ::kill(pid_t(station.Process().processId()), SIGINT);
        QVERIFY(station.Process().waitForFinished(5000 * EmulatorSlowdown));
        QCOMPARE(station.Process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.Process().exitCode(), 0);
        QVERIFY(!QFileInfo(path).isSymLink() && !QFileInfo::exists(path));
    }

    void removesOnlyItsOwnLink()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath("ttyStation");
        TStationProcess first({"--move-every", "0", link});
        QVERIFY(first.WaitForLine(QRegularExpression("a station on"), 0, 5000) >= 0);
        const QString firstTarget = QFileInfo(link).symLinkTarget();
        QVERIFY(firstTarget.startsWith("/dev/"));
        // A second station on the same path is refused; the first keeps it.
        TStationProcess second({"--move-every", "0", link});
        QVERIFY(second.Process().waitForFinished(5000 * EmulatorSlowdown));
        QCOMPARE(second.Process().exitCode(), 1);
        QCOMPARE(QFileInfo(link).symLinkTarget(), firstTarget);
        // A link of the user's put in its place meanwhile stays when the
        // station stops.
        const QString mine = dir.filePath("mine");
        QVERIFY(QFile::link(dir.filePath("notes.txt"), mine));
        QVERIFY(::rename(QFile::encodeName(mine).constData(), QFile::encodeName(link).constData()) == 0);
        QVERIFY(first.Stop());
        QCOMPARE(first.Process().exitCode(), 0);
        QCOMPARE(QFileInfo(link).symLinkTarget(), dir.filePath("notes.txt"));
    }

    void endsCleanlyWhenItsOutputIsGone_data()
    {
        QTest::addColumn<bool>("interrupted");
        QTest::newRow("then the console writes") << false;
        QTest::newRow("then interrupted") << true;
    }
    void endsCleanlyWhenItsOutputIsGone()
    {
        // As "tolvenar-station L | grep ..." stopped by Ctrl-C, which ends
        // the reader first: the station's next line finds no reader.
        QFETCH(bool, interrupted);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath("ttyStation");
        TStationProcess station({"--move-every", "0", link});
        QVERIFY(station.WaitForLine(QRegularExpression("Ctrl-C stops it"), 0, 5000) >= 0);
        QVERIFY(QFileInfo(link).isSymLink());
        station.Process().closeReadChannel();
        if (interrupted) {
            ::kill(pid_t(station.Process().processId()), SIGINT);
        } else {
            TConsoleEnd console(link);
            QVERIFY(console.Fd >= 0);
            console.Write("[LINK]\r");
        }
        QVERIFY(station.Process().waitForFinished(5000 * EmulatorSlowdown));
        QCOMPARE(station.Process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.Process().exitCode(), 0);
        QVERIFY(!QFileInfo(link).isSymLink() && !QFileInfo::exists(link));
    }

    void printsBusLinesSafely()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath("ttyStation");
        TStationProcess station({"--move-every", "0", link});
        QVERIFY(station.WaitForLine(QRegularExpression("Ctrl-C stops it"), 0, 5000) >= 0);
        const int from = station.Lines().size();
        TConsoleEnd console(link);
        QVERIFY(console.Fd >= 0);
        // Terminal controls, a backslash, a byte above ASCII; then a line
        // far longer than a console keeps, and a keep-alive after it.
        console.Write("\x1B]0;owned\x07\x1B[2J\\\xFF\r");
        console.Write(QByteArray(3 * TPtyBus::MaxLineLength, 'A') + "\r[LINK]\r");
        QVERIFY2(station.WaitForLine(QRegularExpression("-> \\[LINKOK\\]"), from, 5000) >= 0, qPrintable(station.Tail()));
        const QString printed = station.Lines().mid(from).join('\n');
        QVERIFY2(printed.contains("<- \\x1B]0;owned\\x07\\x1B[2J\\x5C\\xFF  not a request"), qPrintable(printed));
        QVERIFY2(printed.contains(QString("a line of %1 characters").arg(3 * TPtyBus::MaxLineLength)),
                 qPrintable(printed));
        for (QChar c : printed)
            QVERIFY2(c == '\n' || (c >= ' ' && c < QChar(0x7F)), qPrintable(QString("U+%1").arg(c.unicode(), 4, 16)));
        QVERIFY(!printed.contains(QString(TPtyBus::MaxLineLength, 'A')));
    }

    void twoRadiosEachOnItsOwnAntenna_data()
    {
        QTest::addColumn<QString>("devices");
        // Radios 1 and 2 on switch 1, told straight or through their YG-8s
        // (the README's picture's station).
        QTest::newRow("switch") << "[Device]\nType_1=1\nSwitch_1=1\nType_2=1\nSwitch_2=1\n"
                                   "[Main]\nDefaultAntennas-20=3\nDefaultAntennas-40=5\n";
        QTest::newRow("YG-8s") << PictureIni();
    }
    void twoRadiosEachOnItsOwnAntenna()
    {
        QFETCH(QString, devices);
        QVERIFY(!devices.isEmpty());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath("ttyStation");
        TStationProcess station({"--move-every", "0", link});
        QVERIFY2(station.WaitForLine(QRegularExpression("a station on"), 0, 5000) >= 0, qPrintable(station.Tail()));

        TestSupport::WriteIni(devices + "\n[Comm]\nUsbPort=" + link + "\n");
        TestSupport::CreateStation();
        struct Down {
            ~Down()
            {
                TestSupport::DestroyStation();
                TestSupport::RemoveIni();
            }
        } down;

        // Radio 1 on 20 m takes antenna 3, radio 2 on 40 m antenna 5; radio
        // 1 is current and in Auto: its antenna green, the other's plain.
        const auto lit = [&](int selected, const TGradient &scheme, int red) {
            return QTest::qWaitFor(
                [&]() {
                    for (int a = 1; a <= 8; ++a) {
                        const TGradient &want = a == selected ? scheme : a == red ? SchemeRed : SchemeNormal;
                        const TColor led = a == selected ? 0x008000 : a == red ? 0x0000FF : 0x808080;
                        if (!HasScheme(fmMain->AntBtn[a], want) || fmMain->LedAnt[a]->Color() != led)
                            return false;
                    }
                    return true;
                },
                20000);
        };
        const auto shown = [&]() {
            QStringList out;
            for (int a = 1; a <= 8; ++a)
                out << QString("%1:%2/%3")
                           .arg(a)
                           .arg(HasScheme(fmMain->AntBtn[a], SchemeGreen)     ? "green"
                                : HasScheme(fmMain->AntBtn[a], SchemeSkyBlue) ? "sky"
                                : HasScheme(fmMain->AntBtn[a], SchemeRed)     ? "red"
                                                                              : "plain")
                           .arg(fmMain->LedAnt[a]->Color(), 6, 16, QChar('0'));
            return QString("radio %1: %2\n%3").arg(CurRadio).arg(out.join(' '), station.Tail());
        };
        QVERIFY2(lit(3, SchemeGreen, 0), qPrintable(shown()));
        QCOMPARE(CurRadio, 1);
        QVERIFY(QTest::qWaitFor([]() { return fmMain->SwitchStatus[1][1] == 0x10; }, 20000));
        QVERIFY2(lit(3, SchemeGreen, 0), qPrintable(shown()));

        // Radio 1 asks for radio 2's antenna: refused, red, until radio 2
        // lets go of it.
        Tap(fmMain->AntBtn[5]);
        QVERIFY2(lit(0, SchemeNormal, 5), qPrintable(shown()));
        Tap(fmMain->RadioBtn[2]);
        QCOMPARE(CurRadio, 2);
        QVERIFY2(lit(5, SchemeGreen, 0), qPrintable(shown()));
        Tap(fmMain->AntBtn[6]);
        QVERIFY2(lit(6, SchemeSkyBlue, 0), qPrintable(shown()));
        // Radio 1 now holds antenna 5, chosen by hand: sky blue.
        Tap(fmMain->RadioBtn[1]);
        QCOMPARE(CurRadio, 1);
        QVERIFY2(lit(5, SchemeSkyBlue, 0), qPrintable(shown()));
        QVERIFY(station.Process().state() == QProcess::Running);
    }

    void consoleOnThePicturesStationSelectsItsDefault()
    {
        // The README's "Trying it without a station": the built console on
        // the picture's settings with the station's link as its port.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath("ttyStation");
        TStationProcess station({"--move-every", "0", link});
        QVERIFY2(station.WaitForLine(QRegularExpression("a station on"), 0, 5000) >= 0, qPrintable(station.Tail()));
        const QString ini = PictureIni();
        QVERIFY(ini.contains("DefaultAntennas-20=3") && ini.contains("DefaultAntennas-40=5"));
        TProgram console(ini + "\n[Comm]\nUsbPort=" + link + "\n");
        QVERIFY(console.Started());
        // Its YG-8s set radio 1 (20 m) on antenna 3 and radio 2 (40 m) on
        // antenna 5, and the switch reports both.
        QVERIFY2(station.WaitForLine(QRegularExpression("<- \\[R19T35H0103\\] .*radio 1 on antenna 3"), 0, 20000) >= 0,
                 qPrintable(station.Tail() + console.ErrorOutput()));
        QVERIFY2(station.WaitForLine(QRegularExpression("-> \\[T18R0021H00M04100000.*radio 1 on antenna 3, radio 2 on "
                                                        "antenna 5$"),
                                     0, 20000) >= 0,
                 qPrintable(station.Tail() + console.ErrorOutput()));
        QVERIFY(console.Running());
    }
};

QTEST_MAIN(TestStationE2E)
#include "tst_station_e2e.moc"
