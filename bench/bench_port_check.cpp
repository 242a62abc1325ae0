// What the port checks cost on this machine: the process table's scan that
// each open makes once, and the look at a lost port's path that the link
// window makes once a second while it waits.
#include "platform/PortCheck.h"
#include "platform/SerialPortIdentity.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A pseudo-terminal nobody has as a terminal: the scan reads every
// process's stat before it can say so.
struct Pty {
    int Master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QString Slave;
    Pty()
    {
        if (Master >= 0 && ::grantpt(Master) == 0 && ::unlockpt(Master) == 0)
            Slave = QString::fromLocal8Bit(::ptsname(Master));
    }
    ~Pty() { ::close(Master); }
};

std::uint64_t DeviceOf(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? std::uint64_t(st.st_rdev) : 0;
}

int Processes()
{
    return int(QDir("/proc").entryList({"[1-9]*"}, QDir::Dirs).size());
}

void SessionScanOfNobodysTerminal(benchmark::State &state)
{
    Pty pty;
    const std::uint64_t device = DeviceOf(pty.Slave);
    for (auto _ : state)
        benchmark::DoNotOptimize(SessionKindIn(device));
    state.counters["processes"] = Processes();
}
BENCHMARK(SessionScanOfNobodysTerminal)->Unit(benchmark::kMicrosecond);

// The look TryReopen makes every second, by what stands at the path.
void LookWhileLost(benchmark::State &state)
{
    Pty pty;
    QTemporaryDir dir;
    const QString path = dir.path() + "/ttyLink";
    const int what = int(state.range(0));
    if (what == 1)
        QFile::link("/dev/ptmx", path);
    else if (what == 2)
        QFile::link(pty.Slave, path);
    for (auto _ : state)
        benchmark::DoNotOptimize(PortIdentityOf(path));
    state.SetLabel(what == 0 ? "nothing there" : what == 1 ? "a link to /dev/ptmx" : "a link to a pty");
}
BENCHMARK(LookWhileLost)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
