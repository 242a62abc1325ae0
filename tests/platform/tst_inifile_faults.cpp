// The settings file under faults: bytes that are no settings file, a file
// of 50 MB, a folder that cannot be written, a writer killed at any moment.
// Whatever happens the file is the old or the new one, and the program
// comes up with it: the real executable, from a folder of its own with the
// file beside it, seen up by its keep-alives on the simulated bus.
#include "devsim/Program.h"
#include "devsim/PtyBus.h"
#include "platform/FileReplace.h"
#include "platform/TIniFile.h"
#include "support/BigSettings.h"
#include "support/OddPaths.h"
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace DevSim;

namespace {

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// This process's view of the file system with the folder read-only, as
// it is for root too (a mount namespace of its own).
bool ReadOnlyView(const char *folder)
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(folder, folder, nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, folder, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// Whether a child process can have that view here.
bool CanMakeReadOnlyView(const QString &folder)
{
    const QByteArray f = QFile::encodeName(folder);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(ReadOnlyView(f.constData()) && ::access((f + "/.").constData(), W_OK) != 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The system call a process is blocked in, as /proc/PID/syscall has it: a
// number, or -1 when it is running or not in one.
long CallOf(qint64 pid)
{
    QFile f(QString("/proc/%1/syscall").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    bool number = false;
    const long nr = f.readAll().split(' ').value(0).trimmed().toLong(&number);
    return number ? nr : -1;
}

// The call a child of this process is seen blocked in while it waits in
// poll() (or ppoll()) for a pipe that never gets anything; -1 when that
// cannot be seen. Taken once it stays the same for a while, past the calls
// on its way there.
long WaitCallOfChild(bool viaPpoll)
{
    int ready[2], never[2];
    if (::pipe(ready) != 0)
        return -1;
    if (::pipe(never) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        struct pollfd wait = {never[0], POLLIN, 0};
        if (::write(ready[1], "r", 1) == 1)
            viaPpoll ? ::ppoll(&wait, 1, nullptr, nullptr) : ::poll(&wait, 1, -1);
        ::_exit(0);
    }
    long seen = -1;
    char c;
    if (child > 0 && ::read(ready[0], &c, 1) == 1) {
        QElapsedTimer waited;
        waited.start();
        int same = 0;
        while (same < 10 && waited.elapsed() < 10000) {
            const long now = CallOf(child);
            same = now >= 0 && now == seen ? same + 1 : 0;
            seen = now;
            ::usleep(10000);
        }
        if (same < 10)
            seen = -1;
    }
    if (child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    for (int fd : {ready[0], ready[1], never[0], never[1]})
        ::close(fd);
    return seen;
}

// The calls an event loop waiting for its next event is seen in. Learned
// here rather than named: their numbers differ between architectures, and
// under an emulator the kernel sees the emulator's own calls, which are those
// of the machine, not of the program.
const QSet<long> &EventWaitCalls()
{
    static const QSet<long> calls = [] {
        QSet<long> found;
        for (bool viaPpoll : {false, true})
            if (const long nr = WaitCallOfChild(viaPpoll); nr >= 0)
                found.insert(nr);
        return found;
    }();
    return calls;
}

// The program from a folder of its own with its settings file beside it.
class Program
{
public:
    explicit Program(const QByteArray &ini, bool readOnlyFolder = false)
        : Program([&ini](const QString &path) { return WriteFile(path, ini); }, readOnlyFolder)
    {
    }
    // The settings path made by `prepare`, which may also put other files
    // into the folder.
    explicit Program(const std::function<bool(const QString &ini)> &prepare, bool readOnlyFolder = false)
    {
        FExe = FDir.path() + "/tolvenar";
        FIni = FDir.path() + "/tolvenar.ini";
        if (!QFile::copy(TOLVENAR_EXE, FExe) || !prepare(FIni))
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        FProc.setProcessEnvironment(env);
        FProc.setWorkingDirectory(FDir.path());
        if (readOnlyFolder) {
            ::chmod(QFile::encodeName(FDir.path()).constData(), 0555);
            // Root writes into any folder whatever its mode: the program
            // gets a view of the file system where its folder is read-only.
            if (::geteuid() == 0) {
                const QByteArray folder = QFile::encodeName(FDir.path());
                FProc.setChildProcessModifier([folder]() {
                    if (!ReadOnlyView(folder.constData()))
                        ::_exit(127);
                });
            }
        }
        StartBuilt(FProc, FExe);
        FStarted = FProc.waitForStarted(5000);
        FClock.start();
    }
    ~Program()
    {
        if (FProc.state() != QProcess::NotRunning) {
            FProc.kill();
            FProc.waitForFinished(5000);
        }
        ::chmod(QFile::encodeName(FDir.path()).constData(), 0700);
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // Up: its window shown and its link timer ticking, which sends the
    // keep-alive from its first tick.
    bool Up(TPtyBus &bus, QString &why)
    {
        if (!FStarted) {
            why = "did not start: " + FProc.errorString();
            return false;
        }
        const bool linked = bus.WaitForFrames("[LINK]", 1, 60000);
        if (linked && FProc.state() == QProcess::Running)
            return true;
        why = QString("keep-alives: %1, running: %2, stderr: %3")
                  .arg(bus.FramesStartingWith("[LINK]").size())
                  .arg(FProc.state() == QProcess::Running)
                  .arg(QString::fromLocal8Bit(FProc.readAllStandardError().right(2000)));
        return false;
    }
    // Up without a link to show it: waiting in its event loop, which only
    // the finished start-up reaches (creation runs before it and waits for
    // nothing); not in the middle of an open or a read.
    bool Idle(QString &why)
    {
        if (!FStarted) {
            why = "did not start: " + FProc.errorString();
            return false;
        }
        const QSet<long> &waits = EventWaitCalls();
        if (waits.isEmpty()) {
            why = "cannot see in /proc/PID/syscall which call a process waiting in poll() is in";
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        long call = -1;
        while (FProc.state() == QProcess::Running && waited.elapsed() < 60000) {
            call = CallOf(FProc.processId());
            if (waits.contains(call))
                return true;
            QTest::qWait(20);
        }
        why = QString("running: %1, last system call: %2, stderr: %3")
                  .arg(FProc.state() == QProcess::Running)
                  .arg(call)
                  .arg(QString::fromLocal8Bit(FProc.readAllStandardError().right(2000)));
        return false;
    }
    // Peak resident memory so far, in kB.
    qint64 PeakKb() const
    {
        QFile f(QString("/proc/%1/status").arg(FProc.processId()));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                if (line.startsWith("VmHWM:"))
                    return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }
    qint64 SinceStart() const { return FClock.elapsed(); }
    QString Dir() const { return FDir.path(); }
    QString IniPath() const { return FIni; }
    QByteArray Settings() const { return ReadFile(FIni); }
    QStringList Folder() const { return QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

private:
    QTemporaryDir FDir;
    QString FExe;
    QString FIni;
    TChildProcess FProc;
    bool FStarted = false;
    QElapsedTimer FClock;
};

// The two contents the writer alternates between: the same lines, the
// station's values short in one and long in the other, beside lines it never
// writes (a comment, bytes that are not UTF-8, a foreign program's bulk).
QByteArray Alternate(bool first, const QByteArray &port)
{
    const QByteArray value = first ? "a" : "b-with-a-longer-value";
    QByteArray s = "; shared with the logbook\n[Station]\nMarker=" + value.left(1) + "\n";
    for (int k = 1; k <= 40; ++k)
        s += "Key-" + QByteArray::number(k) + "=" + value + QByteArray::number(k) + "\n";
    s += "[Comm]\nUsbPort=" + port + "\n[Names]\nRadio1=Br\xe4u\r\n";
    return BigSettings::WithBulk(256 << 10, false, s);
}

// The writer of the kill trials, a child of this process: it turns the
// file into the other of the two contents, again and again, through the
// settings layer, and tells the pipe after every write.
[[noreturn]] void RunWriter(const QString &path, int tell)
{
    QElapsedTimer life;
    life.start();
    // Never outlives its test for long, whatever happens to the test.
    while (life.elapsed() < 20000) {
        TIniFile ini(path);
        const bool wasFirst = ini.ReadString("Station", "Marker", "") == "a";
        const QByteArray value = wasFirst ? "b-with-a-longer-value" : "a";
        ini.WriteString("Station", "Marker", QString::fromLatin1(value.left(1)));
        for (int k = 1; k <= 40; ++k)
            ini.WriteString("Station", "Key-" + QString::number(k), QString::fromLatin1(value) + QString::number(k));
        if (!ini.UpdateFile() || ::write(tell, "w", 1) != 1)
            ::_exit(2);
    }
    ::_exit(0);
}

// Whether a process that is not yet a zombie is left in the group.
bool GroupAlive(pid_t group)
{
    const QStringList pids = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        QFile f("/proc/" + pid + "/stat");
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ...", the name as it may be.
        const QByteArray stat = f.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toLongLong() == group && fields[0] != "Z" && fields[0] != "X")
            return true;
    }
    return false;
}

// A writer started, to be killed, in a process group of its own: whatever
// it starts is in that group too, and what is left in the folder once none
// of them runs any more is all that a killed write leaves.
class Writer
{
public:
    explicit Writer(const QString &path)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        FPid = ::fork();
        if (FPid == 0) {
            ::close(fds[0]);
            ::setpgid(0, 0);
            RunWriter(path, fds[1]);
        }
        if (FPid > 0)
            ::setpgid(FPid, FPid);
        ::close(fds[1]);
        FTold = fds[0];
    }
    ~Writer()
    {
        Kill();
        if (FTold >= 0)
            ::close(FTold);
    }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    bool Started() const { return FPid > 0; }
    // Waits until it has finished this many writes in all; false when it
    // stopped before.
    bool WaitForWrites(int count)
    {
        char buf[64];
        while (FWrites < count) {
            const ssize_t n = ::read(FTold, buf, sizeof buf);
            if (n <= 0)
                return false;
            FWrites += int(n);
        }
        return true;
    }
    // Kills it at once and waits for all it started to end; the writes it
    // finished in all. False when something it started still runs.
    bool Kill(int *writes = nullptr)
    {
        bool ended = true;
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
            QElapsedTimer waited;
            waited.start();
            while ((ended = !GroupAlive(FPid)) == false && waited.elapsed() < 10000)
                ::usleep(1000);
            FPid = -1;
            char buf[64];
            ssize_t n;
            while ((n = ::read(FTold, buf, sizeof buf)) > 0)
                FWrites += int(n);
        }
        if (writes)
            *writes = FWrites;
        return ended;
    }

private:
    pid_t FPid = -1;
    int FTold = -1;
    int FWrites = 0;
};

} // namespace

class TestIniFileFaults : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void garbageStarts_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("garbage, then the port") << BigSettings::Garbage(256 << 10, 1) << QByteArray();
        QTest::newRow("the port, then garbage") << QByteArray() << BigSettings::Garbage(256 << 10, 2);
        QTest::newRow("8 MB of garbage around the port")
            << BigSettings::Garbage(4 << 20, 3) << BigSettings::Garbage(4 << 20, 4);
    }
    void garbageStarts()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        TPtyBus bus;
        QVERIFY(bus.IsOpen());
        const QByteArray ini = before + "\n[Comm]\nUsbPort=" + bus.SlavePath().toUtf8() + "\n" + after;
        Program program(ini);
        QString why;
        QVERIFY2(program.Up(bus, why), qPrintable(why));
        QVERIFY(program.Settings() == ini);
    }

    // The station's sections after 50 MB of other programs' (the order
    // that took longest; both orders are read in tst_startup_settings).
    void bigFileStarts()
    {
        TPtyBus bus;
        QVERIFY(bus.IsOpen());
        const QByteArray ini =
            BigSettings::WithBulk(50 << 20, true, BigSettings::StationSections(bus.SlavePath().toUtf8()));
        Program program(ini);
        QString why;
        QVERIFY2(program.Up(bus, why), qPrintable(why));
        QVERIFY(program.Settings() == ini);
    }

    // Start-up writes nothing, so a folder it may not write is no obstacle.
    void readOnlyFolderStarts()
    {
        TPtyBus bus;
        QVERIFY(bus.IsOpen());
        const QByteArray ini = BigSettings::StationSections(bus.SlavePath().toUtf8());
        if (::geteuid() == 0 && !CanMakeReadOnlyView(dir.path()))
            QSKIP("running as root, and no mount namespace here to make a folder read-only for root");
        Program program(ini, true);
        QString why;
        QVERIFY2(program.Up(bus, why), qPrintable(why));
        QVERIFY(program.Settings() == ini);
        QCOMPARE(program.Folder(), QStringList({"tolvenar", "tolvenar.ini"}));
    }

    // A settings path that is no regular file: the start-up never waits
    // for it nor reads it, takes every default, and leaves the path as it
    // was. A link that leads to a regular file is that file: the port given
    // there opens the link.
    void oddPathStarts_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString &kind : OddPaths::Kinds())
            QTest::newRow(qPrintable(kind)) << kind;
        QTest::newRow("link to the file") << "link";
        QTest::newRow("link to a link to the file") << "link to a link";
    }
    void oddPathStarts()
    {
        QFETCH(QString, kind);
        TPtyBus bus;
        QVERIFY(bus.IsOpen());
        const QByteArray station = BigSettings::StationSections(bus.SlavePath().toUtf8());
        const bool regular = kind.startsWith("link") && !OddPaths::Kinds().contains(kind);
        QString why;
        Program program([&](const QString &ini) {
            if (!regular)
                return OddPaths::Make(kind, ini, why);
            const QString target = QFileInfo(ini).dir().filePath("station.ini");
            const QString middle = kind == "link" ? target : ini + ".middle";
            return WriteFile(target, station) && (middle == target || QFile::link(target, middle)) &&
                   QFile::link(middle, ini);
        });
        const QString before = OddPaths::Describe(program.IniPath());
        if (regular) {
            QVERIFY2(program.Up(bus, why), qPrintable(why));
        } else {
            QVERIFY2(program.Idle(why), qPrintable(why));
            // Nothing read without end meanwhile.
            QVERIFY2(program.PeakKb() < 200 * 1024, qPrintable(QString::number(program.PeakKb())));
            QVERIFY(!bus.WaitForFrames("[LINK]", 1, 300));
        }
        QCOMPARE(OddPaths::Describe(program.IniPath()), before);
        if (regular)
            QVERIFY(ReadFile(program.IniPath()) == station);
    }

    // A hand-edited name of 10 MB costs what its tile shows of it: the
    // program starts about as on the same file with a short name, in little
    // more memory. (Its full figures are in bench/startup_settings.)
    void hugeNameStarts()
    {
        TPtyBus bus;
        QVERIFY(bus.IsOpen());
        const QByteArray station = BigSettings::StationSections(bus.SlavePath().toUtf8());
        QByteArray huge = station;
        huge.replace("Radio3=" + QByteArray(BigSettings::StationRadio3), "Radio3=" + QByteArray(10 << 20, 'N'));
        QVERIFY(huge.size() > 10 << 20);
        qint64 peak[2], ms[2];
        for (int i = 0; i < 2; ++i) {
            bus.ClearFrames();
            Program program(i == 0 ? station : huge);
            QString why;
            QVERIFY2(program.Up(bus, why), qPrintable(why));
            ms[i] = program.SinceStart();
            // Whatever the start-up does after its first tick counts too.
            QTest::qWait(300);
            peak[i] = program.PeakKb();
            QVERIFY(program.Settings() == (i == 0 ? station : huge));
        }
        qInfo("short name: %lld ms, %lld MB; 10 MB name: %lld ms, %lld MB", static_cast<long long>(ms[0]),
              static_cast<long long>(peak[0] >> 10), static_cast<long long>(ms[1]),
              static_cast<long long>(peak[1] >> 10));
        QVERIFY2(peak[1] < peak[0] + 100 * 1024, qPrintable(QString::number(peak[1] >> 10)));
        // Loose, for a loaded machine: the name once took 4 s.
        QVERIFY2(ms[1] < ms[0] + 3000, qPrintable(QString::number(ms[1])));
    }

    // A settings path in a "folder" that is a plain file: nothing can be
    // read or written there, whoever runs the program.
    void folderThatIsAFile()
    {
        const QString plain = dir.filePath("plain");
        QVERIFY(WriteFile(plain, "not a folder\n"));
        const QString path = plain + "/tolvenar.ini";
        {
            TIniFile ini(path);
            QCOMPARE(ini.ReadInteger("Main", "Top", 50), 50);
            ini.WriteInteger("Main", "Top", 9);
            QVERIFY(!ini.UpdateFile());
            QVERIFY(!ini.ErrorString().isEmpty());
            QCOMPARE(ini.FileName(), path);
        }
        TIniFile again(path);
        QVERIFY(!again.ValueExists("Main", "Top"));
        QCOMPARE(ReadFile(plain), QByteArray("not a folder\n"));
    }

    // A write that fails half way (the disk full, here the file size limit,
    // which binds root too) leaves the file as it was, and what later
    // readers get is what the file holds, not what was meant to be written.
    void failedWriteIsNotServedLater()
    {
        const QString path = dir.filePath("full.ini");
        const QByteArray old = BigSettings::StationSections();
        QVERIFY(WriteFile(path, old));
        {
            TIniFile first(path);
            QCOMPARE(first.ReadString("Names", "Radio3", ""), QString(BigSettings::StationRadio3));
        }
        struct rlimit saved;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 4096;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        bool failed;
        QString error;
        auto writer = std::make_unique<TIniFile>(path);
        writer->WriteString("Names", "Radio3", "Flex 6600");
        failed = !writer->UpdateFile();
        error = writer->ErrorString();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(failed);
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(EFBIG)));
        QVERIFY(ReadFile(path) == old);
        const int parses = TIniFile::ParseCount();
        {
            TIniFile later(path);
            QCOMPARE(later.ReadString("Names", "Radio3", ""), QString(BigSettings::StationRadio3));
        }
        QCOMPARE(TIniFile::ParseCount() - parses, 0);
        // The object whose write failed still holds it, and can try again.
        QCOMPARE(writer->ReadString("Names", "Radio3", ""), QString("Flex 6600"));
        QVERIFY(writer->UpdateFile());
        writer.reset();
        TIniFile later(path);
        QCOMPARE(later.ReadString("Names", "Radio3", ""), QString("Flex 6600"));
        QVERIFY(ReadFile(path).contains("Radio3=Flex 6600\n"));
    }

    // A writer killed at random moments of its writing: the file is always
    // one of the two whole contents, nothing else is ever left beside it, and
    // the program starts on it. On the file system the suite runs on, and in
    // memory where the machine has it.
    void killedWriterLeavesOldOrNew_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("the suite's temporary folder") << QString();
        if (QDir("/dev/shm").exists())
            QTest::newRow("in memory") << "/dev/shm/tst_inifile_faults-XXXXXX";
    }
    void killedWriterLeavesOldOrNew()
    {
        QFETCH(QString, where);
        TPtyBus bus;
        QVERIFY(bus.IsOpen());
        QTemporaryDir folder(where.isEmpty() ? QDir::tempPath() + "/tst_inifile_faults-XXXXXX" : where);
        QVERIFY(folder.isValid());
        const QString path = folder.filePath("tolvenar.ini");
        const QByteArray first = Alternate(true, bus.SlavePath().toUtf8());
        const QByteArray second = Alternate(false, bus.SlavePath().toUtf8());
        QVERIFY(WriteFile(path, first));
        {
            // Only a file system with files without a name can promise it.
            const int unnamed = FileReplaceTest::Seams().Unnamed;
            TIniFile probe(path);
            probe.WriteString("Station", "Marker", "probe");
            QVERIFY(probe.UpdateFile());
            if (FileReplaceTest::Seams().Unnamed == unnamed)
                QSKIP("this file system has no files without a name: a killed write may leave its named one");
            QVERIFY(WriteFile(path, first));
        }

        QRandomGenerator rng(1215);
        int seenFirst = 0, seenSecond = 0, writes = 0;
        for (int trial = 0; trial < 120; ++trial) {
            Writer writer(path);
            QVERIFY(writer.Started());
            // Some trials end it before its first write is through, most
            // after a few, each at a moment inside a write.
            QVERIFY(writer.WaitForWrites(int(rng.bounded(4))));
            ::usleep(useconds_t(rng.bounded(3000)));
            int finished = 0;
            QVERIFY(writer.Kill(&finished));
            writes += finished;
            const QByteArray now = ReadFile(path);
            QVERIFY2(now == first || now == second,
                     qPrintable(QString("trial %1: %2 bytes, neither content").arg(trial).arg(now.size())));
            (now == first ? seenFirst : seenSecond) += 1;
            const QStringList left =
                QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            QVERIFY2(left == QStringList("tolvenar.ini"), qPrintable(QString("trial %1: %2").arg(trial).arg(left.join(", "))));
        }
        QVERIFY2(writes >= 100, qPrintable(QString::number(writes)));
        QVERIFY2(seenFirst > 0 && seenSecond > 0, qPrintable(QString("%1 %2").arg(seenFirst).arg(seenSecond)));

        for (const QByteArray &survivor : {first, second}) {
            bus.ClearFrames();
            Program program(survivor);
            QString why;
            QVERIFY2(program.Up(bus, why), qPrintable(why));
        }
    }
};

QTEST_GUILESS_MAIN(TestIniFileFaults)
#include "tst_inifile_faults.moc"
