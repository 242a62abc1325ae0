// Start-up of the real program on large settings files: the time from
// starting it to its first keep-alive on the simulated bus (its window is
// shown and its link timer ticks; the first tick sends the keep-alive, at
// most 50 ms after the event loop starts) and its peak resident memory
// (VmHWM), beside the same start on the station's sections alone.
//
//   startup_settings <tolvenar executable> [megabytes] [runs]
// Exit status 1 when a large file takes 3 s or more, or its peak memory
// reaches 4 times the file's size.
#include "devsim/PtyBus.h"
#include "support/BigSettings.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cstdio>

namespace {

struct TRun {
    qint64 Ms = -1;
    qint64 PeakKb = -1;
};

qint64 PeakKb(qint64 pid)
{
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

TRun StartOnce(const QString &exe, const QByteArray &ini, DevSim::TPtyBus &bus)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath("tolvenar");
    QFile::copy(exe, copy);
    {
        QFile f(dir.filePath("tolvenar.ini"));
        if (!f.open(QIODevice::WriteOnly) || f.write(ini) != ini.size())
            return {};
    }
    bus.ClearFrames();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    p.start(copy, {});
    TRun run;
    if (!p.waitForStarted(5000))
        return run;
    if (bus.WaitForFrames("[LINK]", 1, 120000))
        run.Ms = clock.elapsed();
    // Whatever start-up still does after its first tick counts as well.
    QTest::qWait(500);
    run.PeakKb = PeakKb(p.processId());
    p.kill();
    p.waitForFinished(5000);
    return run;
}

TRun Median(const QString &exe, const QByteArray &ini, DevSim::TPtyBus &bus, int runs)
{
    QList<TRun> all;
    for (int i = 0; i < runs; ++i)
        all.append(StartOnce(exe, ini, bus));
    std::sort(all.begin(), all.end(), [](const TRun &a, const TRun &b) { return a.Ms < b.Ms; });
    return all[all.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_settings <tolvenar executable> [megabytes] [runs]\n");
        return 2;
    }
    const QString exe = QString::fromLocal8Bit(argv[1]);
    const qsizetype mb = argc > 2 ? QByteArray(argv[2]).toLongLong() : 50;
    const int runs = argc > 3 ? QByteArray(argv[3]).toInt() : 3;
    DevSim::TPtyBus bus;
    if (!bus.IsOpen()) {
        std::fprintf(stderr, "startup_settings: no pseudo-terminal\n");
        return 2;
    }
    const QByteArray station = BigSettings::StationSections(bus.SlavePath().toUtf8());
    struct TCase {
        const char *Name;
        QByteArray Ini;
        bool Held;
    };
    const QList<TCase> cases = {
        {"station sections only", station, false},
        {"station after the bulk", BigSettings::WithBulk(mb << 20, true, station), true},
        {"station before the bulk", BigSettings::WithBulk(mb << 20, false, station), true},
    };
    std::printf("%-26s %10s %16s %12s %12s  %s\n", "settings file", "size MB", "to keep-alive ms", "peak MB",
                "peak / size", "target: < 3000 ms, < 4 x size");
    bool ok = true;
    for (const TCase &c : cases) {
        const TRun r = Median(exe, c.Ini, bus, runs);
        const double sizeMb = double(c.Ini.size()) / (1 << 20);
        const double peakMb = double(r.PeakKb) / 1024;
        const bool held = r.Ms >= 0 && r.Ms < 3000 && peakMb < 4 * sizeMb;
        if (c.Held && !held)
            ok = false;
        std::printf("%-26s %10.1f %16lld %12.1f %12.2f  %s\n", c.Name, sizeMb, static_cast<long long>(r.Ms), peakMb,
                    peakMb / sizeMb, c.Held ? (held ? "ok" : "FAILED") : "");
    }
    return ok ? 0 : 1;
}
