// Cost of one small settings write: a station's settings file of about
// 12 kB, one key changed, the file replaced (written, synced, renamed, its
// folder synced). On the suite's temporary folder (a disk) and in memory.
//
//   settings_write [Google Benchmark options]
#include "platform/TIniFile.h"
#include "support/BigSettings.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
void SmallWrite(benchmark::State &state, const char *where)
{
    const QString base = *where ? QString(where) : QDir::tempPath();
    QTemporaryDir folder(base + "/settings_write-XXXXXX");
    const QString path = folder.filePath("tolvenar.ini");
    {
        QFile f(path);
        if (!folder.isValid() || !f.open(QIODevice::WriteOnly) || f.write(BigSettings::StationSections()) < 0) {
            state.SkipWithError("cannot make the settings file");
            return;
        }
    }
    int value = 0;
    for (auto _ : state) {
        TIniFile ini(path);
        ini.WriteInteger("Main", "Left", ++value % 2 ? 120 : 121);
        if (!ini.UpdateFile()) {
            state.SkipWithError(qPrintable(ini.ErrorString()));
            return;
        }
    }
}
} // namespace

BENCHMARK_CAPTURE(SmallWrite, temporary_folder, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SmallWrite, in_memory, "/dev/shm")->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
