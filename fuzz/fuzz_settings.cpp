// The settings file on any bytes: a random file, random reads, one write.
// Afterwards the file is still readable, the written key reads back as
// written, every key that was not written reads as before, and every line
// but the written one is still there, byte for byte and in its place.
#include "FuzzSupport.h"
#include "platform/TIniFile.h"
#include <QDir>
#include <QFile>
#include <QList>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

namespace {
// Names the program uses, so that random files and random names meet.
const char *const Sections[] = {"Main", "main", "Comm", "Switch-1", "Names", "Macros-160", "Relay Driver-1", ""};
const char *const Keys[] = {"Top", "TOP", "AppWidth", "UsbPort", "Antenna-1", "Radio1", "Name3", ""};

QString Name(FuzzedDataProvider &in, const char *const (&pool)[8])
{
    if (in.ConsumeBool())
        return QString::fromLatin1(pool[in.ConsumeIntegralInRange<int>(0, 7)]);
    const std::string raw = in.ConsumeRandomLengthString(12);
    return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
}

// What a write makes of a name, and what a read compares it with.
QString Stored(QString name)
{
    name.remove('\r');
    name.remove('\n');
    return name.trimmed();
}

bool SameKey(const QString &s1, const QString &k1, const QString &s2, const QString &k2)
{
    return Stored(s1).compare(Stored(s2), Qt::CaseInsensitive) == 0 &&
           Stored(k1).compare(Stored(k2), Qt::CaseInsensitive) == 0;
}

// A key the file can hold: one that reads back as a key of its section.
bool Storable(const QString &key)
{
    const QString k = Stored(key);
    return !k.isEmpty() && !k.contains('=') && !k.startsWith(';') && !k.startsWith('#') && !k.startsWith('[');
}

QList<QByteArray> Lines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

struct TRead {
    QString Section, Key, Value;
    bool Present;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // In memory where the machine has it: the file is saved through fsync,
    // which on a disk would cost far more than everything else here.
    static const QString path = QDir(QDir("/dev/shm").exists() ? "/dev/shm" : QDir::tempPath())
                                    .filePath(QString("tolvenar-fuzz-%1.ini").arg(getpid()));
    FuzzedDataProvider in(data, size);
    const std::string content = in.ConsumeRandomLengthString(4096);
    const QByteArray before(content.data(), qsizetype(content.size()));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(f.write(before) == before.size());
    }

    QList<TRead> reads;
    QString section, key, value, old;
    bool oldPresent;
    {
        TIniFile ini(path);
        const int n = in.ConsumeIntegralInRange<int>(0, 12);
        for (int i = 0; i < n; ++i) {
            TRead r{Name(in, Sections), Name(in, Keys), {}, false};
            r.Present = ini.ValueExists(r.Section, r.Key);
            r.Value = ini.ReadString(r.Section, r.Key, "default");
            FUZZ_CHECK(r.Present || r.Value == "default");
            ini.ReadInteger(r.Section, r.Key, 600);
            ini.ReadBool(r.Section, r.Key, true);
            ini.SectionExists(r.Section);
            reads.append(r);
        }
        section = Name(in, Sections);
        key = Name(in, Keys);
        oldPresent = ini.ValueExists(section, key);
        old = ini.ReadString(section, key, {});
        const std::string raw = in.ConsumeRandomLengthString(64);
        switch (in.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            value = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
            ini.WriteString(section, key, value);
            value.remove('\r');
            value.remove('\n');
            break;
        case 1: {
            const int v = in.ConsumeIntegral<int>();
            ini.WriteInteger(section, key, v);
            value = QString::number(v);
            break;
        }
        default: {
            const bool v = in.ConsumeBool();
            ini.WriteBool(section, key, v);
            value = v ? "1" : "0";
            break;
        }
        }
    } // written here

    const QByteArray after = ReadAll(path);
    TIniFile ini(path);
    for (const TRead &r : reads)
        if (!SameKey(r.Section, r.Key, section, key)) {
            FUZZ_CHECK(ini.ValueExists(r.Section, r.Key) == r.Present);
            FUZZ_CHECK(ini.ReadString(r.Section, r.Key, "default") == r.Value);
        }
    if (Storable(key)) {
        FUZZ_CHECK(ini.ValueExists(Stored(section), Stored(key)));
        FUZZ_CHECK(ini.ReadString(Stored(section), Stored(key), {}) == value);
        // Writing the value a key already has leaves the file alone.
        if (oldPresent && old == value && Stored(section) == section && Stored(key) == key)
            FUZZ_CHECK(after == before);
    } else {
        // Refused: nothing written.
        FUZZ_CHECK(after == before);
    }

    // The lines before and after the written one are the same lines; at
    // most one old line was replaced, at most two new ones (a section and
    // its key) came in.
    const QList<QByteArray> was = Lines(before), is = Lines(after);
    qsizetype head = 0;
    while (head < was.size() && head < is.size() && was[head] == is[head])
        ++head;
    qsizetype tail = 0;
    while (tail < was.size() - head && tail < is.size() - head &&
           was[was.size() - 1 - tail] == is[is.size() - 1 - tail])
        ++tail;
    FUZZ_CHECK(was.size() - head - tail <= 1);
    FUZZ_CHECK(is.size() - head - tail <= 2);
    return 0;
}
