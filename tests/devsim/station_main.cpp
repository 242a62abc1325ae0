// A station to try the console on without one: the simulated devices of the
// tests, on a pseudo-terminal that a symlink names, playing a two-radio
// station until stopped.
//
//   tolvenar-station [--move-every SECONDS] <link path>   (--help for more)
//
// The console is pointed at the link with UsbPort= in its settings file.
// Every line the console writes is printed as it arrives, with what the
// station answers, and the station's own reports likewise.
#include "devsim/PtyBus.h"
#include "devsim/SimDevices.h"
#include "devsim/SimRelayConfig.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DevSim;

namespace {

// Band numbers as the console counts them (1 160 m ... 12 6 m); a two-radio
// station moves between the contest bands.
const QStringList BandNames = {"none", "160", "80", "75", "60", "40", "30", "20", "17", "15", "12", "10", "6"};
constexpr std::array<int, 6> ContestBands = {1, 2, 5, 7, 9, 11};

// Band decoders report without being asked; the console drops a band it has
// not heard for 12 s and a switch it has not heard for 18 s.
constexpr int ReportEveryMs = 5000;
// The console writes its keep-alive every 2.3 s while it has the port open.
// Reports go out only while it is heard: nobody reads the terminal before,
// and what the kernel kept of hours of reports would reach a console opened
// later as a burst of stale bands.
constexpr int HeardForMs = 6000;

int SignalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(SignalPipe[1], &c, 1);
}

// Set once standard output has gone (the reader of a pipe ended): the
// station then stops as if interrupted, and says so on standard error.
bool OutputGone = false;

void Print(const QString &text)
{
    if (OutputGone)
        return;
    const QByteArray bytes = (text + '\n').toLocal8Bit();
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) &&
        std::fflush(stdout) == 0)
        return;
    OutputGone = true;
    std::fprintf(stderr, "tolvenar-station: standard output is gone (%s); stopping\n", std::strerror(errno));
    // Queued: the loop may not run yet, and the caller is inside a handler.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

// A refusal or a failure, for the operator, on standard error.
void Complain(const QString &text)
{
    std::fputs(qPrintable("tolvenar-station: " + text + '\n'), stderr);
}

QString Hex(std::uint8_t b)
{
    return QStringLiteral("%1").arg(uint(b), 2, 16, QChar('0')).toUpper();
}

// A line off the bus as printable text: bytes outside printable ASCII,
// which a terminal would take as its own controls, and the backslash are
// written as \xHH.
QString Printable(const QByteArray &line)
{
    QString out;
    out.reserve(line.size());
    for (char c : line) {
        const auto b = std::uint8_t(c);
        if (b >= 0x20 && b < 0x7F && b != '\\')
            out += QChar(b);
        else
            out += "\\x" + Hex(b);
    }
    return out;
}

QString Bytes(const QByteArray &data)
{
    QStringList out;
    for (char c : data)
        out << Hex(std::uint8_t(c));
    return out.join(' ');
}

// Antenna numbers of a selection mask (bit n-1 is antenna n).
QString Antennas(std::uint8_t mask)
{
    if (mask == 0)
        return "none";
    QStringList out;
    for (int a = 1; a <= 8; ++a)
        if (mask & (1 << (a - 1)))
            out << QString::number(a);
    return (out.size() == 1 ? "antenna " : "antennas ") + out.join(',');
}

QString BandName(int band)
{
    return band >= 1 && band < BandNames.size() ? BandNames[band] + " m" : QString("no band");
}

// Takes the reply line "[T" cc "R" dd ss "H" hh "M" data "]" apart again,
// for printing; the station only prints lines it made itself.
bool ParseReply(const QByteArray &line, std::uint8_t &cmd, std::uint8_t &source, QByteArray &data)
{
    if (line.size() < 14 || line[1] != 'T' || line[4] != 'R' || line[9] != 'H' || line[12] != 'M')
        return false;
    cmd = std::uint8_t(line.mid(2, 2).toUInt(nullptr, 16));
    source = std::uint8_t(line.mid(7, 2).toUInt(nullptr, 16));
    data = QByteArray::fromHex(line.mid(13, line.size() - 14));
    return true;
}

// How often a radio moves band: every given number of seconds, never, or
// every 20 to 30 s.
struct TMoves {
    enum TKind { Random, Never, Every } Kind = Random;
    int Seconds = 0;
};

class TStation : public QObject
{
public:
    TStation(const QString &linkPath, TMoves moves) : FLinkPath(linkPath), FMoves(moves)
    {
        FClock.start();
        FSwitch = new TAntennaSwitch(&FBus, 1);
        FRelays = new TConfigRelayDriver(&FBus, 1);
        FRadios[0].Device = new TRadioDevice(&FBus, TRadioDevice::YG8, 1);
        FRadios[1].Device = new TRadioDevice(&FBus, TRadioDevice::YG8, 2);
        FRadios[0].Band = 7; // 20 m
        FRadios[1].Band = 5; // 40 m
        FNames = {{FSwitch->Address(), "antenna switch 1"},
                  {FRelays->Address(), "relay driver 1"},
                  {FRadios[0].Device->Address(), "YG-8 1 (radio 1)"},
                  {FRadios[1].Device->Address(), "YG-8 2 (radio 2)"},
                  {0xFA, "every device"}};
        // The switch takes the console's selections, straight (the radios'
        // target a switch) or through the radios' YG-8s (their target the
        // YG-8s), and reports its status back, so the console's antenna
        // lights show what the switch did.
        FSwitch->TakeSelections();
        for (TRadio &radio : FRadios)
            radio.Device->Drive(FSwitch);
        connect(&FBus, &TPtyBus::FrameReceived, this, [this](const TFrame &f) { Received(f.Text); });
        connect(&FBus, &TPtyBus::LineSent, this, [this](const QByteArray &line) { Sent(line); });
        connect(&FBus, &TPtyBus::LineDropped, this, [this](qint64 length) {
            Print(QString("%1 <- (a line of %2 characters, more than the %3 a line may have: dropped)")
                      .arg(Stamp())
                      .arg(length)
                      .arg(TPtyBus::MaxLineLength));
        });
    }

    ~TStation() override { RemoveLink(); }

    // False, with the reason said, when the station cannot stand at the
    // link path.
    bool Start()
    {
        if (!FBus.IsOpen()) {
            Complain("no pseudo-terminal could be made");
            return false;
        }
        if (!MakeLink())
            return false;
        Print(QString("tolvenar-station: a station on %1 (the pseudo-terminal %2)").arg(FLinkPath, FBus.SlavePath()));
        Print("  on the bus: the link unit, antenna switch 1 (0x21), relay driver 1 (0x31),\n"
              "  the band decoders of radio 1 (YG-8 unit 1, 0x19) and radio 2 (YG-8 unit 2, 0x1A),\n"
              "  which set their radio's antennas on switch 1");
        QString moves;
        switch (FMoves.Kind) {
        case TMoves::Random:
            moves = "one of them moves band every 20 to 30 s";
            break;
        case TMoves::Never:
            moves = "the bands stay where they are";
            break;
        case TMoves::Every:
            moves = QString("one of them moves band every %1 s").arg(FMoves.Seconds);
            break;
        }
        Print(QString("  radio 1 on %1, radio 2 on %2; %3")
                  .arg(BandName(FRadios[0].Band), BandName(FRadios[1].Band), moves));
        Print(QString("  the console's settings file (tolvenar.ini beside it, console closed):\n"
                      "    [Comm]\n"
                      "    UsbPort=%1\n"
                      "  with radios 1 and 2 on switch 1, through their YG-8s (Type_1=5, UnitId_1=1,\n"
                      "  Switch_1=1 and the same for radio 2 with unit 2 in [Device], as the README's\n"
                      "  tools/screenshot/station.ini has them) or straight (Type_1=1, Type_2=1)")
                  .arg(FLinkPath));
        Print("  '<-' the console wrote, '->' the station sent (only while it hears the console);\n"
              "  Ctrl-C stops it");

        connect(&FReports, &QTimer::timeout, this, [this]() { Report(); });
        FReports.start(ReportEveryMs);
        FMoveTimer.setSingleShot(true);
        connect(&FMoveTimer, &QTimer::timeout, this, [this]() { MoveBand(); });
        ScheduleMove();
        return true;
    }

private:
    struct TRadio {
        TRadioDevice *Device = nullptr;
        int Band = 0;
    };

    QString Stamp() const { return QStringLiteral("%1").arg(FClock.elapsed() / 1000.0, 9, 'f', 3); }

    QString NameOf(std::uint8_t address) const
    {
        return FNames.value(address, QString("no device at 0x%1").arg(Hex(address)));
    }

    void Received(const QByteArray &line)
    {
        // Only the printed line is kept: the station runs for hours. The
        // devices record the request after this, so theirs are cleared of
        // the one before.
        FBus.ClearFrames();
        for (TSimDevice *d : FBus.findChildren<TSimDevice *>())
            d->Received.clear();
        // A console heard again after a silence hears the station at once,
        // after the answer to what it wrote.
        if (!Heard())
            QTimer::singleShot(0, this, [this]() { Report(); });
        FLastHeardMs = FClock.elapsed();
        QString what;
        if (line == "[LINK]") {
            what = "keep-alive";
        } else if (const TRequest r = ParseRequest(line); r.Valid) {
            what = NameOf(r.Address) + ": " + RequestMeaning(r);
        } else {
            what = "not a request";
        }
        Print(QString("%1 <- %2  %3").arg(Stamp(), Printable(line), what));
    }

    static QString RequestMeaning(const TRequest &r)
    {
        switch (r.Command) {
        case 0x03:
            return "poll";
        case 17: {
            QStringList radios;
            for (int i = 0; i < r.Data.size() && i < 4; ++i)
                if (r.Data[i] != 0)
                    radios << QString("radio %1 on %2").arg(i + 1).arg(Antennas(std::uint8_t(r.Data[i])));
            return "selection, " + (radios.isEmpty() ? QString("nothing selected") : radios.join(", "));
        }
        case 53: {
            // A YG-8 is sent the antenna's number, the other devices its bit.
            const int radio = r.Data.isEmpty() ? 0 : int(std::uint8_t(r.Data[0]));
            if (r.Data.size() < 2)
                return QString("selection of radio %1, no antenna byte").arg(radio);
            const auto b = std::uint8_t(r.Data[1]);
            if ((r.Address & 0xF8) == 0x18)
                return QString("selection, radio %1 on %2")
                    .arg(radio)
                    .arg(b >= 1 && b <= 8 ? QString("antenna %1").arg(b) : b == 0 ? QString("none")
                                                                                  : QString("antenna %1 (none such)").arg(b));
            return QString("selection, radio %1 on %2").arg(radio).arg(Antennas(b));
        }
        case 20:
        case 21:
            return QString("Macro-mode state of radios %1, %2")
                .arg(r.Command == 20 ? "1 and 2" : "3 and 4", Bytes(r.Data));
        default:
            return QString("command %1 (0x%2) %3").arg(r.Command).arg(Hex(r.Command), Bytes(r.Data)).trimmed();
        }
    }

    void Sent(const QByteArray &line)
    {
        QString what;
        std::uint8_t cmd = 0, source = 0;
        QByteArray data;
        if (line == "[LINKOK]")
            what = "link unit: keep-alive answer";
        else if (ParseReply(line, cmd, source, data))
            what = NameOf(source) + ": " + ReplyMeaning(cmd, data);
        Print(QString("%1 -> %2  %3").arg(Stamp(), Printable(line), what));
    }

    static QString ReplyMeaning(std::uint8_t cmd, const QByteArray &data)
    {
        const auto at = [&](int i) { return i < data.size() ? std::uint8_t(data[i]) : std::uint8_t(0); };
        switch (cmd) {
        case 19:
            return QString("radio %1 is on %2").arg(at(0)).arg(BandName(at(1)));
        case 24: {
            QString text = QString("status, radio 1 on %1, radio 2 on %2").arg(Antennas(at(0)), Antennas(at(1)));
            // Refused: asked for, and held by another radio.
            for (int radio = 1; radio <= 2; ++radio)
                if (at(radio + 1))
                    text += QString("; radio %1 waits for %2").arg(radio).arg(Antennas(at(radio + 1)));
            return text;
        }
        case 195:
        case 198:
        case 205:
            return QString("selection of radio %1 taken").arg(at(0));
        case 193: {
            QStringList on;
            const int relays = at(0) * 256 + at(1);
            for (int n = 1; n <= 16; ++n)
                if (relays & (1 << (n - 1)))
                    on << QString::number(n);
            return "relays on: " + (on.isEmpty() ? QString("none") : on.join(','));
        }
        case 0x82:
        case 0x9B:
            return "poll answer";
        default:
            return QString("command %1 (0x%2) %3").arg(cmd).arg(Hex(cmd), Bytes(data)).trimmed();
        }
    }

    bool Heard() const { return FLastHeardMs >= 0 && FClock.elapsed() - FLastHeardMs <= HeardForMs; }

    void Report()
    {
        if (!Heard())
            return;
        // Radio 2 first: a console that takes the reporting radio as the
        // current one then starts on radio 1.
        for (int radio = 2; radio >= 1; --radio)
            FRadios[radio - 1].Device->SendBand(radio, FRadios[radio - 1].Band);
        FSwitch->SendStatus();
        // The relay driver switches the band filters of radio 1: relay n
        // for band n.
        FRelays->SendStatus(std::uint16_t(1u << (FRadios[0].Band - 1)));
    }

    void ScheduleMove()
    {
        if (FMoves.Kind == TMoves::Never)
            return;
        const int s =
            FMoves.Kind == TMoves::Every ? FMoves.Seconds : 20 + int(QRandomGenerator::global()->bounded(11));
        FMoveTimer.start(std::chrono::seconds(s));
    }

    // The radios take turns; a radio never moves to the band the other one
    // is on, as a two-radio station works two bands.
    void MoveBand()
    {
        TRadio &radio = FRadios[FNextToMove];
        const int other = FRadios[1 - FNextToMove].Band;
        QList<int> choices;
        for (int b : ContestBands)
            if (b != radio.Band && b != other)
                choices << b;
        const int band = choices[int(QRandomGenerator::global()->bounded(qsizetype(choices.size())))];
        Print(QString("%1 radio %2 moves from %3 to %4")
                  .arg(Stamp())
                  .arg(FNextToMove + 1)
                  .arg(BandName(radio.Band), BandName(band)));
        radio.Band = band;
        if (Heard()) {
            radio.Device->SendBand(FNextToMove + 1, band);
            if (FNextToMove == 0)
                FRelays->SendStatus(std::uint16_t(1u << (band - 1)));
        }
        FNextToMove = 1 - FNextToMove;
        ScheduleMove();
    }

    // What a symlink names, empty when it is none.
    static QString LinkTarget(const QByteArray &path)
    {
        char target[4096] = {};
        const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
        return n > 0 ? QFile::decodeName(QByteArray(target, n)) : QString();
    }

    // A link that a station left behind names a pseudo-terminal by its
    // number in the folder this station's own terminal is in, and that
    // terminal is gone, or is this station's own: the number was free when
    // it was made. Any other link is someone's, and so is a link to a
    // terminal that is there, another station's or a program's.
    bool LeftBehind(const QString &target) const
    {
        if (target == FBus.SlavePath())
            return true;
        const QFileInfo own(FBus.SlavePath());
        const QFileInfo named(target);
        const QString number = named.fileName();
        if (!named.isAbsolute() || named.path() != own.path() || number.isEmpty())
            return false;
        for (QChar c : number)
            if (c < '0' || c > '9')
                return false;
        struct stat st {
        };
        return ::lstat(QFile::encodeName(target).constData(), &st) != 0 && errno == ENOENT;
    }

    bool MakeLink()
    {
        const QByteArray path = QFile::encodeName(FLinkPath);
        const QByteArray pty = QFile::encodeName(FBus.SlavePath());
        struct stat st {
        };
        if (::lstat(path.constData(), &st) != 0) {
            if (errno != ENOENT) {
                Complain(QString("cannot look at %1: %2").arg(FLinkPath, QString::fromLocal8Bit(std::strerror(errno))));
                return false;
            }
            // Nothing there; if something came meanwhile, it stays.
            if (::symlink(pty.constData(), path.constData()) != 0) {
                Complain(QString("cannot make the symlink %1: %2")
                             .arg(FLinkPath, QString::fromLocal8Bit(std::strerror(errno))));
                return false;
            }
            FLinked = true;
            return true;
        }
        if (!S_ISLNK(st.st_mode)) {
            Complain(QString("%1 exists and is not a symlink; it is left as it is").arg(FLinkPath));
            return false;
        }
        const QString old = LinkTarget(path);
        if (!LeftBehind(old)) {
            Complain(QString("%1 is a symlink to %2, not a station's link left behind (to a pseudo-terminal "
                             "that is gone); it is left as it is")
                         .arg(FLinkPath, old));
            return false;
        }
        // Made beside and renamed over the old link, so a console that had
        // the old one sees a link made anew.
        const QByteArray fresh = path + ".new-" + QByteArray::number(QCoreApplication::applicationPid());
        ::unlink(fresh.constData());
        if (::symlink(pty.constData(), fresh.constData()) != 0 || LinkTarget(path) != old ||
            ::rename(fresh.constData(), path.constData()) != 0) {
            ::unlink(fresh.constData());
            Complain(QString("cannot make the symlink %1").arg(FLinkPath));
            return false;
        }
        FLinked = true;
        return true;
    }

    // Only while the link still names this station's terminal: someone may
    // have put a link of their own there since.
    void RemoveLink()
    {
        if (!FLinked)
            return;
        FLinked = false;
        const QByteArray path = QFile::encodeName(FLinkPath);
        if (LinkTarget(path) == FBus.SlavePath())
            ::unlink(path.constData());
    }

    TPtyBus FBus;
    QString FLinkPath;
    TMoves FMoves;
    bool FLinked = false;
    QElapsedTimer FClock;
    TAntennaSwitch *FSwitch = nullptr;
    TConfigRelayDriver *FRelays = nullptr;
    std::array<TRadio, 2> FRadios{};
    QMap<std::uint8_t, QString> FNames;
    QTimer FReports;
    QTimer FMoveTimer;
    int FNextToMove = 0;
    qint64 FLastHeardMs = -1;
};

constexpr int MaxMoveEveryS = 86400;

const char UsageLine[] = "usage: tolvenar-station [--move-every SECONDS] <link path>\n";

int Usage(const QString &why)
{
    Complain(why);
    std::fputs(UsageLine, stderr);
    std::fputs("  (tolvenar-station --help tells more)\n", stderr);
    return 2;
}

int Help()
{
    std::printf("%s", UsageLine);
    std::printf(
        "Plays a small station on a pseudo-terminal, named by a symlink at <link path>:\n"
        "the link unit, antenna switch 1, relay driver 1 and the YG-8 band decoders of\n"
        "radios 1 and 2. Point the console at it with UsbPort=<link path> in [Comm] of\n"
        "its settings file. Every line either side writes is printed with its meaning.\n"
        "\n"
        "  --move-every SECONDS  a radio moves to another band every SECONDS, a whole\n"
        "                        number from 0 to %d; 0 keeps the bands still.\n"
        "                        Without it a radio moves every 20 to 30 s.\n"
        "  -h, --help            this text\n"
        "\n"
        "<link path> must name nothing, or a link a station left behind (to a\n"
        "pseudo-terminal that is gone); anything else there is refused and kept.\n"
        "The link is removed when the station stops (Ctrl-C, or its output closed).\n",
        MaxMoveEveryS);
    return 0;
}

// A whole number of seconds in range, digits only.
bool ReadSeconds(const QString &text, int &seconds)
{
    if (text.isEmpty() || text.size() > 5)
        return false;
    int value = 0;
    for (QChar c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    if (value > MaxMoveEveryS)
        return false;
    seconds = value;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    TMoves moves;
    QString linkPath;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == "-h" || a == "--help")
            return Help();
        if (a == "--move-every" || a.startsWith("--move-every=")) {
            const bool joined = a != "--move-every";
            if (!joined && i + 1 >= args.size())
                return Usage("--move-every needs a number of seconds");
            const QString value = joined ? a.section('=', 1) : args[++i];
            if (!ReadSeconds(value, moves.Seconds))
                return Usage(QString("--move-every takes whole seconds from 0 to %1, not \"%2\"")
                                 .arg(MaxMoveEveryS)
                                 .arg(value));
            moves.Kind = moves.Seconds == 0 ? TMoves::Never : TMoves::Every;
            continue;
        }
        if (a.startsWith(QLatin1Char('-')))
            return Usage(QString("unknown option %1").arg(a));
        if (!linkPath.isEmpty())
            return Usage("one link path only");
        linkPath = a;
    }
    if (linkPath.isEmpty())
        return Usage("no link path given");

    // A reader of the output that goes away (a pipe into grep, ended by the
    // same Ctrl-C) must not kill the station before it removes its link:
    // the write fails instead, and the station stops.
    ::signal(SIGPIPE, SIG_IGN);
    if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return 1;
    QSocketNotifier stop(SignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction sa {
    };
    sa.sa_handler = OnSignal;
    ::sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &sa, nullptr);

    TStation station(linkPath, moves);
    if (!station.Start())
        return 1;
    const int rc = app.exec();
    Print("tolvenar-station: stopped");
    return rc;
}
