// Speed of the console on its own code: the receive path from raw bytes to
// handled packets and painted tiles, the line parser, the two idle ticks,
// and the cost per line by the size of a read. The windows are built and
// shown offscreen as the tests build them; every timed pass of a receive
// benchmark lets the repaints it caused run, and counts them.
//
// Figures are lines per second (items_per_second), with "x_bus" the ratio
// to the bus's limit: 57600 baud, 8N1, about 24 characters a line, so some
// 240 status lines a second.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "devsim/PtyBus.h"
#include "link/Codec.h"
#include "link/Comm.h"
#include "support/PaintCounter.h"
#include "support/RecordingPort.h"
#include "support/TestSupport.h"
#include <QApplication>
#include <QtTest>
#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr double BusLinesPerSecond = 57600.0 / 10.0 / 24.0;

RecordingPort *Port = nullptr;
std::int64_t Handled = 0;

QByteArray Line(std::uint8_t cmd, std::uint8_t source, std::initializer_list<int> data)
{
    QByteArray d;
    for (int b : data)
        d.append(char(b));
    return DevSim::ReplyLine(cmd, 0, source, 0, d) + '\r';
}

// Radio 1 is current, on switch 1 (0x21), which is monitored.
QByteArray SwitchLine(int selection)
{
    return Line(0x18, 0x21, {selection, 0x02, 0, 0, 0x10, 0x20, 0, 0});
}
QByteArray OtherSwitchLine()
{
    return Line(0x18, 0x22, {0x01, 0x04, 0, 0});
}
QByteArray BandLine()
{
    return Line(0x13, 0x19, {1, 7});
}
QByteArray RelayLine()
{
    return Line(0xC1, 0x31, {0x01, 0x80});
}
QByteArray LinkLine()
{
    return QByteArray(Codec::KeepAliveAnswer) + '\r';
}

// Noise as a bad cable or a wrong baud rate gives it: any byte, ended by a
// carriage return so that it makes a line of its own.
QByteArray GarbageLine(std::mt19937 &rng)
{
    std::uniform_int_distribution<int> len(4, 30), byte(0, 255);
    QByteArray g;
    for (int i = len(rng); i > 0; --i) {
        const char c = char(byte(rng));
        if (c != '\r')
            g.append(c);
    }
    return g + '\r';
}

// The evening's bus: status of the current and another switch, band and
// relay reports, link answers, one line in ten garbage, and now and then a
// switch report that changes the selection.
QList<QByteArray> Mix(int count)
{
    std::mt19937 rng(12);
    QList<QByteArray> lines;
    int selection = 0x05;
    for (int i = 0; i < count; ++i) {
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
            if (i % 200 == 0)
                selection ^= 0x40; // the operator picked another antenna
            lines.append(SwitchLine(selection));
            break;
        case 3:
            lines.append(OtherSwitchLine());
            break;
        case 4:
        case 5:
            lines.append(BandLine());
            break;
        case 6:
        case 7:
            lines.append(RelayLine());
            break;
        case 8:
            lines.append(LinkLine());
            break;
        default:
            lines.append(GarbageLine(rng));
            break;
        }
    }
    return lines;
}

void StartStation()
{
    TestSupport::WriteIni("[Main]\nMonitorSwitch=1\n");
    TestSupport::CreateStation();
    fmMain->Timer1.stop();
    fmComm->Timer1.stop();
    Port = new RecordingPort;
    fmComm->SetSerialPort(Port);
    fmComm->PacketSink = [](const TNetPacket &p) {
        ++Handled;
        fmMain->HandlePacket(p);
    };
    fmMain->show();
    if (!QTest::qWaitForWindowExposed(fmMain))
        qFatal("the main window was not shown");
    PaintCounter::Flush();
}

void StopStation()
{
    TestSupport::DestroyStation();
    TestSupport::RemoveIni();
}

// Lines of `lines`, `perRead` of them in each read, each read followed by
// the repaints it asked for.
void RunReads(benchmark::State &state, const QList<QByteArray> &lines, int perRead)
{
    QList<QByteArray> reads;
    for (int i = 0; i + perRead <= lines.size(); i += perRead) {
        QByteArray r;
        for (int k = 0; k < perRead; ++k)
            r += lines[i + k];
        reads.append(r);
    }
    // Once round, so that the windows show what the lines say.
    for (const QByteArray &r : reads) {
        Port->Feed(r);
        PaintCounter::Flush();
    }
    PaintCounter paints(fmMain);
    Handled = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        Port->Feed(reads[n % reads.size()]);
        PaintCounter::Flush();
        ++n;
    }
    Port->TakeWritten();
    const double lineCount = double(n) * perRead;
    state.SetItemsProcessed(std::int64_t(lineCount));
    state.counters["x_bus"] = benchmark::Counter(lineCount / BusLinesPerSecond, benchmark::Counter::kIsRate);
    state.counters["ns_per_line"] =
        benchmark::Counter(lineCount * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["paints_per_line"] = lineCount > 0 ? paints.Count / lineCount : 0;
    state.counters["packets_per_line"] = lineCount > 0 ? Handled / lineCount : 0;
}

void BM_ReceiveMix(benchmark::State &state)
{
    RunReads(state, Mix(2000), 1);
}
BENCHMARK(BM_ReceiveMix);

// Every line moves the current radio's selection on to the next antenna,
// so every line repaints two antenna tiles and two LEDs.
void BM_ReceiveEveryLineChanges(benchmark::State &state)
{
    QList<QByteArray> lines;
    for (int a = 0; a < 8; ++a)
        lines.append(SwitchLine(1 << a));
    RunReads(state, lines, 1);
}
BENCHMARK(BM_ReceiveEveryLineChanges);

void BM_UnchangedSwitchReport(benchmark::State &state)
{
    RunReads(state, {SwitchLine(0x05)}, 1);
}
BENCHMARK(BM_UnchangedSwitchReport);

void BM_UnchangedBandReport(benchmark::State &state)
{
    RunReads(state, {BandLine()}, 1);
}
BENCHMARK(BM_UnchangedBandReport);

// The cost per line must not grow with the number of lines in one read.
void BM_LinesPerRead(benchmark::State &state)
{
    RunReads(state, Mix(4000), int(state.range(0)));
}
BENCHMARK(BM_LinesPerRead)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

void BM_ParseLine(benchmark::State &state)
{
    QList<QByteArray> lines;
    for (QByteArray l : Mix(1000)) {
        l.chop(1);
        QByteArray printable;
        for (char c : l)
            if (std::uint8_t(c) >= 0x1F && std::uint8_t(c) <= 0x7F)
                printable.append(c);
        lines.append(printable);
    }
    std::int64_t n = 0;
    for (auto _ : state) {
        auto p = Codec::ParseLine(lines[n % lines.size()]);
        benchmark::DoNotOptimize(p);
        ++n;
    }
    state.SetItemsProcessed(n);
    state.counters["x_bus"] = benchmark::Counter(double(n) / BusLinesPerSecond, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ParseLine);

void BM_MainTickIdle(benchmark::State &state)
{
    PaintCounter paints(fmMain);
    for (auto _ : state)
        fmMain->Timer1Timer();
    PaintCounter::Flush();
    Port->TakeWritten();
    state.counters["paints"] = paints.Count;
}
BENCHMARK(BM_MainTickIdle);

// The link open and answered, the machine's own /dev watched.
void BM_LinkTickIdle(benchmark::State &state)
{
    fmComm->LinkTimeout = TfmComm::LinkTimeoutTicks;
    fmComm->Timer1Timer();
    const int scans = fmComm->PortWatch()->Scans();
    PaintCounter paints;
    std::int64_t n = 0;
    for (auto _ : state) {
        fmComm->Timer1Timer();
        // An answered keep-alive, as every 46 ticks on the bus.
        fmComm->LinkTimeout = TfmComm::LinkTimeoutTicks;
        if (++n % 1024 == 0)
            Port->TakeWritten();
    }
    PaintCounter::Flush();
    state.counters["scans"] = fmComm->PortWatch()->Scans() - scans;
    state.counters["paints"] = paints.Count;
}
BENCHMARK(BM_LinkTickIdle);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    StartStation();
    benchmark::RunSpecifiedBenchmarks();
    StopStation();
    benchmark::Shutdown();
    return 0;
}
