// The file replace on its own: what it keeps (content, mode, owner and
// group), what it refuses (a file this user may not write, an owner it
// cannot keep, anything put at the name while it writes, a file that came
// where there was none), a full disk, a file system without files without a
// name, and a folder whose sync fails. Users other than root are real ones,
// switched to in a child; a full disk is a small file system of its own.
#include "platform/FileReplace.h"
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using FileReplaceTest::Seams;
using FileReplaceTest::TStep;

namespace {
QByteArray ReadFile(const QByteArray &path)
{
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool WriteFile(const QByteArray &path, const QByteArray &bytes, mode_t mode = 0644)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && ok && ::chmod(path.constData(), mode) == 0;
}

TFileProblem Replace(const QByteArray &path, const QByteArray &bytes)
{
    TReplaceTarget target;
    TFileProblem p = FindReplaceTarget(path, qint64(1) << 30, target);
    if (!p.IsNone())
        return p;
    struct stat written;
    return ReplaceFile(target, bytes, written);
}

QStringList Beside(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The seams as the program has them, after each test.
void ResetSeams()
{
    Seams().At = nullptr;
    Seams().NoUnnamedFiles = false;
    Seams().SyncFolder = nullptr;
}

struct TOutcome {
    int Kind = -1;
    QByteArray Text;
};

// Runs the replace in a child as another user (uid, gid and supplementary
// groups set as a login would): its fault and the reason's text.
TOutcome ReplaceAs(uid_t uid, gid_t gid, const QList<gid_t> &groups, bool named, const QByteArray &path,
                   const QByteArray &bytes)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::vector<gid_t> g(groups.begin(), groups.end());
        if (::setgroups(g.size(), g.data()) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(100);
        Seams().NoUnnamedFiles = named;
        const TFileProblem p = Replace(path, bytes);
        const QByteArray text = p.Text().toUtf8();
        if (::write(fds[1], text.constData(), size_t(text.size())) != text.size())
            ::_exit(101);
        ::_exit(int(p.Kind));
    }
    ::close(fds[1]);
    TOutcome out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        out.Text.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        out.Kind = WEXITSTATUS(status);
    return out;
}

constexpr uid_t Operator = 4323;
constexpr uid_t OtherUser = 4321;
constexpr gid_t SharedGroup = 4322;
constexpr gid_t OperatorGroup = 4323;
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
} // namespace

class TestFileReplace : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { ResetSeams(); }

    // A replace puts the new bytes in a new file (not written in place),
    // with the old one's mode, owner and group; a new file takes the mode
    // any new file takes. Nothing else is left in the folder, and the file
    // without a name is the one used where the file system has it.
    void replacesKeepingModeAndOwner_data()
    {
        QTest::addColumn<int>("mode"); // -1: no file before
        QTest::addColumn<bool>("otherOwner");
        QTest::addColumn<bool>("named");
        for (const bool named : {false, true}) {
            const char *how = named ? "named" : "unnamed";
            QTest::addRow("0600, %s", how) << 0600 << false << named;
            QTest::addRow("0640, %s", how) << 0640 << false << named;
            QTest::addRow("0604, %s", how) << 0604 << false << named;
            QTest::addRow("04755, %s", how) << 04755 << false << named;
            QTest::addRow("0664, another user's and group's, %s", how) << 0664 << true << named;
            QTest::addRow("02644, another user's and group's, %s", how) << 02644 << true << named;
            QTest::addRow("no file before, %s", how) << -1 << false << named;
        }
    }
    void replacesKeepingModeAndOwner()
    {
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        QFETCH(bool, named);
        if (otherOwner && ::geteuid() != 0)
            QSKIP("only root gives a file to another user");
        QTemporaryDir folder;
        const QByteArray p = QFile::encodeName(folder.filePath("station.ini"));
        const uid_t uid = otherOwner ? OtherUser : ::geteuid();
        const gid_t gid = otherOwner ? SharedGroup : ::getegid();
        struct stat before {};
        if (mode >= 0) {
            QVERIFY(WriteFile(p, "old\n", 0600));
            QCOMPARE(::chown(p.constData(), uid, gid), 0);
            QCOMPARE(::chmod(p.constData(), mode_t(mode)), 0);
            QCOMPARE(::stat(p.constData(), &before), 0);
        }
        Seams().NoUnnamedFiles = named;
        const int unnamedBefore = Seams().Unnamed, namedBefore = Seams().Named;
        const TFileProblem p1 = Replace(p, "new\n");
        QCOMPARE(p1.Text(), QString());
        QCOMPARE(Seams().Unnamed - unnamedBefore, named ? 0 : 1);
        QCOMPARE(Seams().Named - namedBefore, named ? 1 : 0);
        struct stat st;
        QCOMPARE(::stat(p.constData(), &st), 0);
        if (mode >= 0)
            QVERIFY(st.st_ino != before.st_ino);
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(int(st.st_mode & 07777), mode >= 0 ? mode : int(0666 & ~mask));
        QCOMPARE(st.st_uid, uid);
        QCOMPARE(st.st_gid, gid);
        QCOMPARE(ReadFile(p), QByteArray("new\n"));
        QCOMPARE(Beside(folder.path()), QStringList("station.ini"));
    }

    // Whatever is put at the name after it was checked, before or after the
    // new content is written, is left as it is, the write fails with its
    // reason, and nothing of the write is left beside it.
    void swapsAtEachStep_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("swap");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("named");
        const int changed = int(TFileFault::Changed);
        const struct {
            const char *Swap;
            int Fault;
        } swaps[] = {
            {"pipe", changed},
            {"link to /dev/null", changed},
            {"another file", changed},
            {"removed", changed},
            {"made read-only", int(TFileFault::ReadOnly)},
            {"mode changed", changed},
            {"given to another user", changed},
        };
        for (const TStep step : {TStep::Checked, TStep::Written})
            for (const auto &s : swaps)
                for (const bool named : {false, true})
                    QTest::addRow("%s %s, %s", step == TStep::Checked ? "after the check:" : "once written:", s.Swap,
                                  named ? "named" : "unnamed")
                        << int(step) << s.Swap << s.Fault << named;
    }
    void swapsAtEachStep()
    {
        QFETCH(int, step);
        QFETCH(QString, swap);
        QFETCH(int, fault);
        QFETCH(bool, named);
        if (swap == "given to another user" && ::geteuid() != 0)
            QSKIP("only root gives a file to another user");
        QTemporaryDir folder;
        const QByteArray p = QFile::encodeName(folder.filePath("station.ini"));
        const QByteArray other = QFile::encodeName(folder.filePath("other"));
        QVERIFY(WriteFile(p, "old\n"));
        Seams().NoUnnamedFiles = named;
        bool made = false, called = false;
        Seams().At = [&](TStep at, const QByteArray &name) {
            if (int(at) != step)
                return;
            called = true;
            QCOMPARE(name, p);
            if (swap == "pipe")
                made = ::unlink(p.constData()) == 0 && ::mkfifo(p.constData(), 0644) == 0;
            else if (swap == "link to /dev/null")
                made = ::unlink(p.constData()) == 0 && ::symlink("/dev/null", p.constData()) == 0;
            else if (swap == "another file")
                made = ::rename(p.constData(), other.constData()) == 0 && WriteFile(p, "theirs\n");
            else if (swap == "removed")
                made = ::unlink(p.constData()) == 0;
            else if (swap == "made read-only")
                made = ::chmod(p.constData(), 0444) == 0;
            else if (swap == "mode changed")
                made = ::chmod(p.constData(), 0600) == 0;
            else if (swap == "given to another user")
                made = ::chown(p.constData(), OtherUser, SharedGroup) == 0;
        };
        QStringList expected = Beside(folder.path());
        if (swap == "another file")
            expected.prepend("other");
        if (swap == "removed")
            expected.removeOne("station.ini");
        const TFileProblem problem = Replace(p, "new\n");
        QVERIFY(called);
        QVERIFY(made);
        QCOMPARE(int(problem.Kind), fault);
        QCOMPARE(Beside(folder.path()), expected);
        struct stat st;
        if (swap == "pipe") {
            QVERIFY(::lstat(p.constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        } else if (swap == "link to /dev/null") {
            QVERIFY(::lstat(p.constData(), &st) == 0 && S_ISLNK(st.st_mode));
            QVERIFY(::stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));
        } else if (swap == "another file") {
            QCOMPARE(ReadFile(p), QByteArray("theirs\n"));
            QCOMPARE(ReadFile(other), QByteArray("old\n"));
        } else if (swap != "removed") {
            QCOMPARE(ReadFile(p), QByteArray("old\n"));
        }
    }

    // Once the new file has the old name, no other name of the write is
    // left, with a file without a name or without.
    void nothingNamedOnceRenamed_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("existed");
        QTest::newRow("unnamed, replacing") << false << true;
        QTest::newRow("named, replacing") << true << true;
        QTest::newRow("unnamed, new file") << false << false;
        QTest::newRow("named, new file") << true << false;
    }
    void nothingNamedOnceRenamed()
    {
        QFETCH(bool, named);
        QFETCH(bool, existed);
        QTemporaryDir folder;
        const QByteArray p = QFile::encodeName(folder.filePath("station.ini"));
        if (existed)
            QVERIFY(WriteFile(p, "old\n"));
        Seams().NoUnnamedFiles = named;
        QStringList beforeName, renamed;
        Seams().At = [&](TStep at, const QByteArray &) {
            if (at == TStep::Written)
                beforeName = Beside(folder.path());
            if (at == TStep::Renamed)
                renamed = Beside(folder.path());
        };
        QCOMPARE(Replace(p, "new\n").Text(), QString());
        // Unnamed: nothing beside the file until the replace itself.
        if (!named)
            QCOMPARE(beforeName, existed ? QStringList("station.ini") : QStringList());
        else
            QCOMPARE(beforeName.size(), existed ? 2 : 1);
        QCOMPARE(renamed, QStringList("station.ini"));
        QCOMPARE(ReadFile(p), QByteArray("new\n"));
    }

    // Where there was no file, one that comes while the write is under way
    // stays, whenever it comes.
    void fileThatAppearsStays_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("named");
        QTest::newRow("after the check, unnamed") << int(TStep::Checked) << false;
        QTest::newRow("after the check, named") << int(TStep::Checked) << true;
        QTest::newRow("once written, unnamed") << int(TStep::Written) << false;
        QTest::newRow("once written, named") << int(TStep::Written) << true;
    }
    void fileThatAppearsStays()
    {
        QFETCH(int, step);
        QFETCH(bool, named);
        QTemporaryDir folder;
        const QByteArray p = QFile::encodeName(folder.filePath("station.ini"));
        Seams().NoUnnamedFiles = named;
        bool made = false;
        Seams().At = [&](TStep at, const QByteArray &) {
            if (int(at) == step)
                made = WriteFile(p, "theirs\n");
        };
        const TFileProblem problem = Replace(p, "new\n");
        QVERIFY(made);
        QCOMPARE(problem.Kind, TFileFault::Changed);
        QCOMPARE(problem.Text(), QString("It changed while it was written, and is no longer the file that was checked"));
        QCOMPARE(ReadFile(p), QByteArray("theirs\n"));
        QCOMPARE(Beside(folder.path()), QStringList("station.ini"));
    }

    // Users who may not write the file, or whose replacement could not keep
    // its owner and group, leave it as it is, whatever its folder allows;
    // an operator's own file, and a shared one whose group he is in, are
    // replaced with owner and group kept.
    void otherUsers_data()
    {
        QTest::addColumn<uint>("fileUid"); // none: no file before
        QTest::addColumn<uint>("fileGid");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("operatorsFolder");
        QTest::addColumn<QList<gid_t>>("groups"); // the operator's besides his own
        QTest::addColumn<bool>("named");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("text");
        const uint none = uint(-1);
        const int ok = int(TFileFault::None);
        const QString notHis = "It is read-only for the user 4323, who runs the program";
        for (const bool named : {false, true}) {
            const char *how = named ? "named" : "unnamed";
            QTest::addRow("root's 0644 file in an open folder, %s", how)
                << 0u << 0u << 0644 << false << QList<gid_t>() << named << int(TFileFault::NotThisUsers) << notHis;
            QTest::addRow("another user's 0664 file, not in its group, %s", how)
                << uint(OtherUser) << uint(SharedGroup) << 0664 << false << QList<gid_t>() << named
                << int(TFileFault::NotThisUsers) << notHis;
            QTest::addRow("another user's 0664 file, written by its group, %s", how)
                << uint(Nobody) << uint(NoGroup) << 0664 << false << QList<gid_t>{NoGroup} << named
                << int(TFileFault::OwnerNotKept)
                << "It belongs to the user nobody and the group nogroup, which a file written by this user cannot keep";
            QTest::addRow("root's 0666 file, %s", how)
                << 0u << 0u << 0666 << false << QList<gid_t>() << named << int(TFileFault::OwnerNotKept)
                << "It belongs to the user root and the group root, which a file written by this user cannot keep";
            QTest::addRow("his own file of a group he is not in, %s", how)
                << uint(Operator) << uint(SharedGroup) << 0644 << true << QList<gid_t>() << named
                << int(TFileFault::OwnerNotKept)
                << "It belongs to the user 4323 and the group 4322, which a file written by this user cannot keep";
            QTest::addRow("his own file of another group of his, %s", how)
                << uint(Operator) << uint(SharedGroup) << 0640 << true << QList<gid_t>{SharedGroup} << named << ok
                << QString();
            QTest::addRow("another's 0660 file of a group of his, in his folder, %s", how)
                << uint(OtherUser) << uint(SharedGroup) << 0660 << true << QList<gid_t>{SharedGroup} << named
                << int(TFileFault::OwnerNotKept)
                << "It belongs to the user 4321 and the group 4322, which a file written by this user cannot keep";
            QTest::addRow("his own 0600 file in his own folder, %s", how)
                << uint(Operator) << uint(OperatorGroup) << 0600 << true << QList<gid_t>() << named << ok << QString();
            QTest::addRow("no file yet, his own folder, %s", how)
                << none << none << 0 << true << QList<gid_t>() << named << ok << QString();
        }
    }
    void otherUsers()
    {
        QFETCH(uint, fileUid);
        QFETCH(uint, fileGid);
        QFETCH(int, mode);
        QFETCH(bool, operatorsFolder);
        QFETCH(QList<gid_t>, groups);
        QFETCH(bool, named);
        QFETCH(int, fault);
        QFETCH(QString, text);
        if (::geteuid() != 0)
            QSKIP("switching to other users needs root");
        QTemporaryDir folder;
        const QByteArray dir = QFile::encodeName(folder.path());
        // Open to everyone (with the sticky bit, as /tmp), or the operator's.
        if (operatorsFolder) {
            QCOMPARE(::chown(dir.constData(), Operator, OperatorGroup), 0);
            QCOMPARE(::chmod(dir.constData(), 0700), 0);
        } else {
            QCOMPARE(::chmod(dir.constData(), 01777), 0);
        }
        const QByteArray p = dir + "/station.ini";
        const bool existed = fileUid != uint(-1);
        struct stat before {};
        if (existed) {
            QVERIFY(WriteFile(p, "old\n", 0600));
            QCOMPARE(::chown(p.constData(), fileUid, fileGid), 0);
            QCOMPARE(::chmod(p.constData(), mode_t(mode)), 0);
            QCOMPARE(::stat(p.constData(), &before), 0);
        }
        const TOutcome out = ReplaceAs(Operator, OperatorGroup, groups, named, p, "new\n");
        QCOMPARE(QString::fromUtf8(out.Text), text);
        QCOMPARE(out.Kind, fault);
        QCOMPARE(Beside(folder.path()), QStringList("station.ini"));
        struct stat st;
        QCOMPARE(::stat(p.constData(), &st), 0);
        if (fault != int(TFileFault::None)) {
            QCOMPARE(ReadFile(p), QByteArray("old\n"));
            QCOMPARE(st.st_ino, before.st_ino);
            QCOMPARE(st.st_uid, before.st_uid);
            QCOMPARE(st.st_gid, before.st_gid);
            QCOMPARE(st.st_mode, before.st_mode);
        } else {
            QCOMPARE(ReadFile(p), QByteArray("new\n"));
            QCOMPARE(st.st_uid, existed ? uid_t(fileUid) : Operator);
            QCOMPARE(st.st_gid, existed ? gid_t(fileGid) : OperatorGroup);
            if (existed)
                QCOMPARE(int(st.st_mode & 07777), mode);
        }
    }

    // A disk that fills up part way leaves the old file whole and nothing
    // beside it: a small file system of its own (in a mount namespace of a
    // child), and the file size limit, which binds root too.
    void fullDisk_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<bool>("named");
        QTest::newRow("full file system, unnamed") << "tmpfs" << false;
        QTest::newRow("full file system, named") << "tmpfs" << true;
        QTest::newRow("file size limit, unnamed") << "fsize" << false;
        QTest::newRow("file size limit, named") << "fsize" << true;
    }
    void fullDisk()
    {
        QFETCH(QString, limit);
        QFETCH(bool, named);
        QTemporaryDir folder;
        const QByteArray dir = QFile::encodeName(folder.path());
        const QByteArray p = dir + "/station.ini";
        const QByteArray old(8 << 10, 'o');
        const QByteArray big(512 << 10, 'n');
        if (limit == "fsize") {
            QVERIFY(WriteFile(p, old));
            struct rlimit saved;
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = saved;
            small.rlim_cur = 64 << 10;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
            Seams().NoUnnamedFiles = named;
            const TFileProblem problem = Replace(p, big);
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, oldHandler);
            QCOMPARE(problem.Kind, TFileFault::System);
            QCOMPARE(problem.Error, EFBIG);
            QCOMPARE(ReadFile(p), old);
            QCOMPARE(Beside(folder.path()), QStringList("station.ini"));
            return;
        }
        if (::geteuid() != 0)
            QSKIP("mounting a file system needs root");
        // In the child: 0 when the write failed for want of room and left
        // the file and the folder as they were; else which check failed.
        const pid_t child = ::fork();
        if (child == 0) {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tolvenar-test", dir.constData(), "tmpfs", 0, "size=256k") != 0)
                ::_exit(10);
            if (!WriteFile(p, old))
                ::_exit(11);
            Seams().NoUnnamedFiles = named;
            const TFileProblem problem = Replace(p, big);
            if (problem.Kind != TFileFault::System || problem.Error != ENOSPC)
                ::_exit(12);
            if (ReadFile(p) != old)
                ::_exit(13);
            if (Beside(QFile::decodeName(dir)) != QStringList("station.ini"))
                ::_exit(14);
            // And the same file system takes a write that fits.
            if (!Replace(p, "new\n").IsNone() || ReadFile(p) != "new\n")
                ::_exit(15);
            ::_exit(0);
        }
        int status = -1;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // The folder is synced after every replace; a sync that fails is told
    // as a failed write, with the new file in place.
    void folderIsSynced_data()
    {
        QTest::addColumn<int>("error"); // 0: the sync works
        QTest::addColumn<bool>("named");
        QTest::newRow("synced, unnamed") << 0 << false;
        QTest::newRow("synced, named") << 0 << true;
        QTest::newRow("sync fails, unnamed") << EIO << false;
        QTest::newRow("sync fails, named") << EIO << true;
    }
    void folderIsSynced()
    {
        QFETCH(int, error);
        QFETCH(bool, named);
        QTemporaryDir folder;
        const QByteArray p = QFile::encodeName(folder.filePath("station.ini"));
        QVERIFY(WriteFile(p, "old\n"));
        struct stat dir;
        QCOMPARE(::stat(QFile::encodeName(folder.path()).constData(), &dir), 0);
        Seams().NoUnnamedFiles = named;
        QList<QByteArray> seen;
        Seams().SyncFolder = [&](int fd) {
            struct stat st;
            const bool isFolder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_ino == dir.st_ino &&
                                  st.st_dev == dir.st_dev;
            // Called once the rename is done.
            seen.append(isFolder ? ReadFile(p) : QByteArray("not the folder"));
            return error != 0 ? error : (::fsync(fd) == 0 ? 0 : errno);
        };
        const TFileProblem problem = Replace(p, "new\n");
        QCOMPARE(seen, QList<QByteArray>{"new\n"});
        QCOMPARE(problem.Kind, error ? TFileFault::FolderNotSynced : TFileFault::None);
        if (error)
            QCOMPARE(problem.Text(), "It was written, but its folder could not be synced to the disk (" +
                                         QString::fromLocal8Bit(std::strerror(error)) + ")");
        QCOMPARE(ReadFile(p), QByteArray("new\n"));
        QCOMPARE(Beside(folder.path()), QStringList("station.ini"));
    }
};

QTEST_GUILESS_MAIN(TestFileReplace)
#include "tst_filereplace.moc"
