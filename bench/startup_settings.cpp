// Start-up of the real program on large settings files: the time from
// starting it to its first keep-alive on the simulated bus (its window is
// shown and its link timer ticks; the first tick sends the keep-alive, at
// most 50 ms after the event loop starts) and its peak resident memory
// (VmHWM), beside the same start on the station's sections alone. The files
// lie a while before the start, as a settings file does; one more is
// written just before each start.
//
//   startup_settings <tolvenar executable> [megabytes] [runs]
// Exit status 1 when a large file takes 3 s or more, or its peak memory
// reaches 4 times the file's size; or when a file whose only bulk is a
// hand-edited name of 10 MB takes 1 s or more, or 150 MB of memory.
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
#include <memory>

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

// A folder with the program and its settings file beside it.
class TFolder
{
public:
    TFolder(const QString &exe, const QByteArray &ini) : FIni(ini)
    {
        QFile::copy(exe, Exe());
        Write();
    }
    QString Exe() const { return FDir.filePath("tolvenar"); }
    QString Path() const { return FDir.path(); }
    bool Write() const
    {
        QFile f(FDir.filePath("tolvenar.ini"));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(FIni) == FIni.size();
    }

private:
    QTemporaryDir FDir;
    QByteArray FIni;
};

TRun StartOnce(const TFolder &folder, DevSim::TPtyBus &bus)
{
    bus.ClearFrames();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder.Path());
    QElapsedTimer clock;
    clock.start();
    p.start(folder.Exe(), {});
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
        // Written again just before each start: its times are too recent to
        // tell a change, so every opening compares the bytes as well.
        bool Fresh;
        // Targets of a held case: time to the keep-alive, and peak memory
        // (0: 4 times the file's size).
        qint64 MaxMs = 3000;
        double MaxPeakMb = 0;
    };
    QByteArray hugeName = station;
    hugeName.replace("Radio3=" + QByteArray(BigSettings::StationRadio3), "Radio3=" + QByteArray(10 << 20, 'N'));
    const QList<TCase> cases = {
        {"station sections only", station, false, false},
        {"station after the bulk", BigSettings::WithBulk(mb << 20, true, station), true, false},
        {"station before the bulk", BigSettings::WithBulk(mb << 20, false, station), true, false},
        {"after the bulk, just written", BigSettings::WithBulk(mb << 20, true, station), true, true},
        {"a radio name of 10 MB", hugeName, true, false, 1000, 150},
    };
    QList<std::shared_ptr<TFolder>> folders;
    for (const TCase &c : cases)
        folders.append(std::make_shared<TFolder>(exe, c.Ini));
    // A settings file as it lies between runs: written a while ago.
    QTest::qWait(2500);
    std::printf("%-30s %8s %17s %8s %12s  %s\n", "settings file", "size MB", "to keep-alive ms", "peak MB",
                "peak / size", "target");
    bool ok = true;
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const TCase &c = cases[i];
        QList<TRun> all;
        for (int r = 0; r < runs; ++r) {
            if (c.Fresh)
                folders[i]->Write();
            all.append(StartOnce(*folders[i], bus));
        }
        std::sort(all.begin(), all.end(), [](const TRun &a, const TRun &b) { return a.Ms < b.Ms; });
        const TRun r = all[all.size() / 2];
        const double sizeMb = double(c.Ini.size()) / (1 << 20);
        const double peakMb = double(r.PeakKb) / 1024;
        const double maxPeakMb = c.MaxPeakMb > 0 ? c.MaxPeakMb : 4 * sizeMb;
        const bool held = r.Ms >= 0 && r.Ms < c.MaxMs && peakMb < maxPeakMb;
        if (c.Held && !held)
            ok = false;
        const QByteArray target = c.Held ? QString("< %1 ms, < %2 MB: %3")
                                               .arg(c.MaxMs)
                                               .arg(maxPeakMb, 0, 'f', 0)
                                               .arg(held ? "ok" : "FAILED")
                                               .toUtf8()
                                         : QByteArray();
        std::printf("%-30s %8.1f %17lld %8.1f %12.2f  %s\n", c.Name, sizeMb, static_cast<long long>(r.Ms), peakMb,
                    peakMb / sizeMb, target.constData());
    }
    return ok ? 0 : 1;
}
