// A station to try the console on without one: the simulated devices of the
// tests, on a pseudo-terminal that a symlink names, playing a two-radio
// station until stopped.
//
//   tolvenar-station [--move-every SECONDS] <link path>
//
// The console is pointed at the link with UsbPort= in its settings file.
// Every line the console writes is printed as it arrives, with what the
// station answers, and the station's own reports likewise.
#include "devsim/PtyBus.h"
#include "devsim/SimDevices.h"
#include "devsim/SimRelayConfig.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <array>
#include <csignal>
#include <cstdio>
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

void Print(const QString &text)
{
    std::fputs(qPrintable(text + '\n'), stdout);
    std::fflush(stdout);
}

QString Hex(std::uint8_t b)
{
    return QStringLiteral("%1").arg(uint(b), 2, 16, QChar('0')).toUpper();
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

class TStation : public QObject
{
public:
    TStation(const QString &linkPath, int moveEveryS) : FLinkPath(linkPath), FMoveEveryS(moveEveryS)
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
        // The switch takes the console's selection and reports its status
        // back, so the console's antenna lights show what the switch did.
        // A request names one radio by its non-zero byte; one of zeros
        // cannot say which radio it is for and changes nothing.
        FSwitch->AnswerWith(17, 24, [this](const TRequest &r) {
            for (int radio = 0; radio < 4 && radio < r.Data.size(); ++radio)
                if (r.Data[radio] != 0)
                    FSwitch->Selection[radio] = std::uint8_t(r.Data[radio]);
            // Each radio's conflicts are the antennas the others hold.
            for (int radio = 0; radio < 4; ++radio) {
                FSwitch->Conflict[radio] = 0;
                for (int other = 0; other < 4; ++other)
                    if (other != radio)
                        FSwitch->Conflict[radio] |= FSwitch->Selection[other];
            }
            return FSwitch->StatusData();
        });
        connect(&FBus, &TPtyBus::FrameReceived, this, [this](const TFrame &f) { Received(f.Text); });
        connect(&FBus, &TPtyBus::LineSent, this, [this](const QByteArray &line) { Sent(line); });
    }

    ~TStation() override { RemoveLink(); }

    // False, with the reason printed, when the station cannot stand at the
    // link path.
    bool Start()
    {
        if (!FBus.IsOpen()) {
            Print("tolvenar-station: no pseudo-terminal could be made");
            return false;
        }
        if (!MakeLink())
            return false;
        Print(QString("tolvenar-station: a station on %1 (the pseudo-terminal %2)").arg(FLinkPath, FBus.SlavePath()));
        Print("  on the bus: the link unit, antenna switch 1 (0x21), relay driver 1 (0x31),\n"
              "  the band decoders of radio 1 (YG-8 unit 1, 0x19) and radio 2 (YG-8 unit 2, 0x1A)");
        Print(QString("  radio 1 on %1, radio 2 on %2; one of them moves band every %3")
                  .arg(BandName(FRadios[0].Band), BandName(FRadios[1].Band),
                       FMoveEveryS > 0 ? QString("%1 s").arg(FMoveEveryS) : QString("20 to 30 s")));
        Print(QString("  the console's settings file (tolvenar.ini beside it, console closed):\n"
                      "    [Comm]\n"
                      "    UsbPort=%1\n"
                      "  and for the console to poll switch 1 with radio 1's and radio 2's selections:\n"
                      "    [Device]\n"
                      "    Type_1=1\n"
                      "    Type_2=1")
                  .arg(FLinkPath));
        Print("  '<-' the console wrote, '->' the station sent (only while it hears the console);\n"
              "  Ctrl-C stops it");

        connect(&FReports, &QTimer::timeout, this, [this]() { Report(); });
        FReports.start(ReportEveryMs);
        FMoves.setSingleShot(true);
        connect(&FMoves, &QTimer::timeout, this, [this]() { MoveBand(); });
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
        Print(QString("%1 <- %2  %3").arg(Stamp(), QString::fromLatin1(line), what));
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
        case 53:
            return QString("selection of radio %1, %2")
                .arg(r.Data.isEmpty() ? 0 : int(std::uint8_t(r.Data[0])))
                .arg(r.Data.size() > 1 ? Hex(std::uint8_t(r.Data[1])) : QString("-"));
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
        Print(QString("%1 -> %2  %3").arg(Stamp(), QString::fromLatin1(line), what));
    }

    static QString ReplyMeaning(std::uint8_t cmd, const QByteArray &data)
    {
        const auto at = [&](int i) { return i < data.size() ? std::uint8_t(data[i]) : std::uint8_t(0); };
        switch (cmd) {
        case 19:
            return QString("radio %1 is on %2").arg(at(0)).arg(BandName(at(1)));
        case 24:
            return QString("status, radio 1 on %1, radio 2 on %2").arg(Antennas(at(0)), Antennas(at(1)));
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
        const int s = FMoveEveryS > 0 ? FMoveEveryS : 20 + int(QRandomGenerator::global()->bounded(11));
        FMoves.start(s * 1000);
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

    bool MakeLink()
    {
        const QByteArray path = QFile::encodeName(FLinkPath);
        struct stat st {
        };
        if (::lstat(path.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
            Print(QString("tolvenar-station: %1 exists and is not a symlink; it is left as it is").arg(FLinkPath));
            return false;
        }
        // Made beside and renamed over an old link, so a console that had
        // the old one sees a link made anew.
        const QByteArray fresh = path + ".new-" + QByteArray::number(QCoreApplication::applicationPid());
        ::unlink(fresh.constData());
        if (::symlink(QFile::encodeName(FBus.SlavePath()).constData(), fresh.constData()) != 0 ||
            ::rename(fresh.constData(), path.constData()) != 0) {
            ::unlink(fresh.constData());
            Print(QString("tolvenar-station: cannot make the symlink %1").arg(FLinkPath));
            return false;
        }
        FLinked = true;
        return true;
    }

    // Only while the link still names this station's terminal: another
    // station may have put its own there since.
    void RemoveLink()
    {
        if (!FLinked)
            return;
        FLinked = false;
        const QByteArray path = QFile::encodeName(FLinkPath);
        char target[4096] = {};
        const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
        if (n > 0 && QFile::decodeName(QByteArray(target, n)) == FBus.SlavePath())
            ::unlink(path.constData());
    }

    TPtyBus FBus;
    QString FLinkPath;
    int FMoveEveryS;
    bool FLinked = false;
    QElapsedTimer FClock;
    TAntennaSwitch *FSwitch = nullptr;
    TConfigRelayDriver *FRelays = nullptr;
    std::array<TRadio, 2> FRadios{};
    QMap<std::uint8_t, QString> FNames;
    QTimer FReports;
    QTimer FMoves;
    int FNextToMove = 0;
    qint64 FLastHeardMs = -1;
};

int Usage()
{
    std::fputs("usage: tolvenar-station [--move-every SECONDS] <link path>\n"
               "  plays a station on a pseudo-terminal named by a symlink at <link path>\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int moveEveryS = 0;
    if (args.size() == 3 && args[0] == "--move-every") {
        bool ok = false;
        moveEveryS = args[1].toInt(&ok);
        if (!ok || moveEveryS < 1)
            return Usage();
        args = args.mid(2);
    }
    if (args.size() != 1 || args[0].startsWith('-'))
        return Usage();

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

    TStation station(args[0], moveEveryS);
    if (!station.Start())
        return 1;
    const int rc = app.exec();
    Print("tolvenar-station: stopped");
    return rc;
}
