#include "platform/FileReplace.h"
#include <QRandomGenerator>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString UserName(uid_t uid)
{
    std::vector<char> buffer(16384);
    struct passwd entry, *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QString GroupName(gid_t gid)
{
    std::vector<char> buffer(16384);
    struct group entry, *found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->gr_name)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
}

class TFd
{
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd() { Reset(); }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int Get() const { return FFd; }
    void Reset(int fd = -1)
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = fd;
    }

private:
    int FFd;
};

// What the second look at the name finds; also the exit status of the
// child that names and renames (below), with errors from 16 on.
enum TAgain : int {
    Same = 0,
    AgainChanged = 1,
    AgainReadOnly = 2,
    AgainNotThisUsers = 3,
    NameTaken = 4,
    CannotName = 5,
    AgainError = 16, // + errno
};

// Only system calls: it also runs in the child below.
int LookAgain(int folder, const char *base, const struct stat &checked)
{
    struct stat now;
    if (::fstatat(folder, base, &now, AT_SYMLINK_NOFOLLOW) != 0)
        return AgainChanged;
    if (!S_ISREG(now.st_mode) || now.st_dev != checked.st_dev || now.st_ino != checked.st_ino ||
        now.st_uid != checked.st_uid || now.st_gid != checked.st_gid)
        return AgainChanged;
    if (!(now.st_mode & S_IWUSR))
        return AgainReadOnly;
    // Its new file takes the mode it was checked with.
    if ((now.st_mode & 07777) != (checked.st_mode & 07777))
        return AgainChanged;
    if (::faccessat(folder, base, W_OK, AT_EACCESS) != 0)
        return errno == EACCES || errno == EPERM ? AgainNotThisUsers : AgainError + errno;
    return Same;
}

TFileProblem FromAgain(int again)
{
    switch (again) {
    case Same:
        return {};
    case AgainChanged:
    case NameTaken:
        return TFileProblem::Of(TFileFault::Changed);
    case AgainReadOnly:
        return TFileProblem::Of(TFileFault::ReadOnly);
    case AgainNotThisUsers: {
        TFileProblem p = TFileProblem::Of(TFileFault::NotThisUsers);
        p.Uid = ::geteuid();
        return p;
    }
    default:
        return TFileProblem::Of(TFileFault::System, again >= AgainError ? again - AgainError : EIO);
    }
}

// Gives the open file without a name the name temp in the folder. Only
// system calls: it runs in the child below.
int NameUnnamed(int fd, const char *procPath, int folder, const char *temp)
{
    // Through its entry in /proc for anyone; where there is no /proc, a
    // process with the right to do so names it by its descriptor.
    if (::linkat(AT_FDCWD, procPath, folder, temp, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    int error = errno;
    if (error == ENOENT) {
        if (::linkat(fd, "", folder, temp, AT_EMPTY_PATH) == 0)
            return 0;
        error = errno;
    }
    return error == EEXIST ? NameTaken : error == ENOENT ? CannotName : AgainError + error;
}

// The child that names the new file, looks at the old name again and
// renames. A process killed between giving its new file a name and the
// rename would leave that file beside the old one for good; the child
// finishes these few calls whatever happens to the program meanwhile.
[[noreturn]] void NameAndRename(int fd, const char *procPath, int folder, const char *temp, const char *base,
                                const struct stat *checked)
{
    const int named = NameUnnamed(fd, procPath, folder, temp);
    if (named != 0)
        ::_exit(named);
    const int again = LookAgain(folder, base, *checked);
    if (again != Same) {
        ::unlinkat(folder, temp, 0);
        ::_exit(again);
    }
    if (::renameat(folder, temp, folder, base) != 0) {
        const int error = errno;
        ::unlinkat(folder, temp, 0);
        ::_exit(AgainError + error);
    }
    ::_exit(Same);
}

int RunNameAndRename(int fd, const QByteArray &procPath, int folder, const QByteArray &temp, const QByteArray &base,
                     const struct stat &checked)
{
    // No handler of the program may run in the child, which shares its
    // memory until it ends.
    sigset_t all, saved;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &saved);
    const pid_t child = ::vfork();
    if (child == 0)
        NameAndRename(fd, procPath.constData(), folder, temp.constData(), base.constData(), &checked);
    const int forkError = errno;
    int status = 0;
    pid_t waited = -1;
    if (child > 0)
        while ((waited = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (child < 0)
        return AgainError + forkError;
    if (waited != child || !WIFEXITED(status))
        return AgainError + EIO;
    return WEXITSTATUS(status);
}

QByteArray TempName(const QByteArray &base)
{
    return base + "." + QByteArray::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFF, 36);
}

bool WriteAll(int fd, const QByteArray &bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t w = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (w == 0)
                errno = EIO;
            return false;
        }
        at += w;
    }
    return true;
}

TFileProblem SystemProblem(int error)
{
    return TFileProblem::Of(TFileFault::System, error);
}
} // namespace

namespace FileReplaceTest {
TSeams &Seams()
{
    static TSeams seams;
    return seams;
}
} // namespace FileReplaceTest

using FileReplaceTest::Seams;
using FileReplaceTest::TStep;

QString TFileProblem::Text() const
{
    switch (Kind) {
    case TFileFault::None:
        return {};
    case TFileFault::Folder:
        return "It is a folder, not a file";
    case TFileFault::Pipe:
        return "It is a pipe, not a regular file";
    case TFileFault::Device:
        return "It is a device, not a regular file";
    case TFileFault::Socket:
        return "It is a socket, not a regular file";
    case TFileFault::Link:
        return "It is a link, not a regular file";
    case TFileFault::OtherKind:
        return "It is not a regular file";
    case TFileFault::TooLarge:
        return QString("It is larger than %1 MB, too large for a settings file").arg(Limit >> 20);
    case TFileFault::LinkLeadsNowhere:
        return "It is a link that leads to no file (" + SystemReason(Error) + ")";
    case TFileFault::Unreadable:
        return "It could not be read (" + SystemReason(Error) + ")";
    case TFileFault::ChangedWhileOpened:
        return "It changed while it was opened, and is no longer a regular file of a size that can be read";
    case TFileFault::ReadOnly:
        return "It is read-only: its owner may not write it";
    case TFileFault::NotThisUsers:
        return "It is read-only for the user " + UserName(Uid) + ", who runs the program";
    case TFileFault::OwnerNotKept:
        return "It belongs to the user " + UserName(Uid) + " and the group " + GroupName(Gid) +
               ", which a file written by this user cannot keep";
    case TFileFault::Changed:
        return "It changed while it was written, and is no longer the file that was checked";
    case TFileFault::FolderNotSynced:
        return "It was written, but its folder could not be synced to the disk (" + SystemReason(Error) + ")";
    case TFileFault::System:
        return SystemReason(Error);
    }
    return SystemReason(Error);
}

TFileProblem FileKindProblem(const struct stat &st, qint64 maxBytes)
{
    if (S_ISREG(st.st_mode)) {
        if (st.st_size <= maxBytes)
            return {};
        TFileProblem p = TFileProblem::Of(TFileFault::TooLarge);
        p.Limit = maxBytes;
        return p;
    }
    if (S_ISDIR(st.st_mode))
        return TFileProblem::Of(TFileFault::Folder);
    if (S_ISFIFO(st.st_mode))
        return TFileProblem::Of(TFileFault::Pipe);
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return TFileProblem::Of(TFileFault::Device);
    if (S_ISSOCK(st.st_mode))
        return TFileProblem::Of(TFileFault::Socket);
    if (S_ISLNK(st.st_mode))
        return TFileProblem::Of(TFileFault::Link);
    return TFileProblem::Of(TFileFault::OtherKind);
}

TFileProblem FindReplaceTarget(const QByteArray &path, qint64 maxBytes, TReplaceTarget &target)
{
    ++Seams().Tries;
    target = TReplaceTarget{};
    target.Path = path;
    struct stat st;
    if (::lstat(path.constData(), &st) != 0) {
        // Nothing there, or a folder on the way that cannot be looked into:
        // the write fails on its own then.
        target.Missing = true;
        return {};
    }
    // A link is followed once, so that the write and the second look before
    // its replace see one name whatever happens to the link meanwhile (an
    // operator may keep the file elsewhere and link it beside the program).
    if (S_ISLNK(st.st_mode)) {
        char *resolved = ::realpath(path.constData(), nullptr);
        if (!resolved)
            return TFileProblem::Of(TFileFault::LinkLeadsNowhere, errno);
        target.Path = resolved;
        std::free(resolved);
        if (::lstat(target.Path.constData(), &st) != 0)
            return TFileProblem::Of(TFileFault::LinkLeadsNowhere, errno);
    }
    if (TFileProblem kind = FileKindProblem(st, maxBytes); !kind.IsNone())
        return kind;
    // The owner's write permission is the operator's mark of a file to keep
    // as it is; root, whom the system lets write anyway, keeps it too.
    if (!(st.st_mode & S_IWUSR))
        return TFileProblem::Of(TFileFault::ReadOnly);
    // A folder this user may write does not make its files his: the system
    // decides for this process's effective user and groups.
    if (::faccessat(AT_FDCWD, target.Path.constData(), W_OK, AT_EACCESS) != 0) {
        if (errno != EACCES && errno != EPERM)
            return SystemProblem(errno);
        TFileProblem p = TFileProblem::Of(TFileFault::NotThisUsers);
        p.Uid = ::geteuid();
        return p;
    }
    target.Checked = st;
    return {};
}

TFileProblem ReplaceFile(const TReplaceTarget &target, const QByteArray &bytes, struct stat &written)
{
    FileReplaceTest::TSeams &seams = Seams();
    if (seams.At)
        seams.At(TStep::Checked, target.Path);
    const qsizetype slash = target.Path.lastIndexOf('/');
    const QByteArray folderName = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.Path.left(slash);
    const QByteArray base = target.Path.mid(slash + 1);
    // Every step works in the one folder opened here.
    TFd folder(::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    bool canSync = true;
    if (folder.Get() < 0 && errno == EACCES) {
        // A folder this user may write but not read: it cannot be opened to
        // be synced by him; the file itself still is.
        folder.Reset(::open(folderName.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        canSync = false;
    }
    if (folder.Get() < 0)
        return SystemProblem(errno);

    bool unnamed = !seams.NoUnnamedFiles;
    for (int attempt = 0;; ++attempt) {
        TFd fd;
        QByteArray temp;
        if (unnamed) {
            fd.Reset(::openat(folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
            if (fd.Get() < 0) {
                // A file system (or a kernel) without files without a name.
                if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                    return SystemProblem(errno);
                unnamed = false;
            } else {
                ++seams.Unnamed;
            }
        }
        if (!unnamed) {
            // Made by this process alone: a name nobody has, never through a
            // link.
            while (fd.Get() < 0) {
                temp = TempName(base);
                fd.Reset(
                    ::openat(folder.Get(), temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
                if (fd.Get() < 0 && errno != EEXIST)
                    return SystemProblem(errno);
            }
            ++seams.Named;
        }
        auto fail = [&](TFileProblem problem) {
            fd.Reset();
            if (!temp.isEmpty())
                ::unlinkat(folder.Get(), temp.constData(), 0);
            return problem;
        };
        if (!target.Missing) {
            const struct stat &checked = target.Checked;
            // The owner first: a change of owner clears the set-id bits that
            // the mode puts back. A file that cannot keep its owner and group
            // is not replaced: its owner or his group could no longer write
            // it, and a shared file would become this user's.
            struct stat mine;
            if (::fstat(fd.Get(), &mine) != 0)
                return fail(SystemProblem(errno));
            if ((mine.st_uid != checked.st_uid || mine.st_gid != checked.st_gid) &&
                ::fchown(fd.Get(), checked.st_uid, checked.st_gid) != 0) {
                if (errno != EPERM)
                    return fail(SystemProblem(errno));
                TFileProblem p = TFileProblem::Of(TFileFault::OwnerNotKept);
                p.Uid = checked.st_uid;
                p.Gid = checked.st_gid;
                return fail(p);
            }
            if (::fchmod(fd.Get(), checked.st_mode & 07777) != 0)
                return fail(SystemProblem(errno));
        }
        // A write that stops part way (a full disk) is told by the write or
        // the sync, never by a cut-off file in place.
        if (!WriteAll(fd.Get(), bytes) || ::fsync(fd.Get()) != 0 || ::fstat(fd.Get(), &written) != 0)
            return fail(SystemProblem(errno));
        if (!unnamed && ::close(fd.Get()) != 0) {
            const int error = errno;
            fd.Reset();
            return fail(SystemProblem(error));
        }
        if (!unnamed)
            fd.Reset();
        if (seams.At)
            seams.At(TStep::Written, target.Path);

        if (target.Missing) {
            // Where there was nothing, a file that came meanwhile stays: the
            // system refuses to name the new file over it.
            int error = 0;
            if (unnamed) {
                const int named = NameUnnamed(fd.Get(), "/proc/self/fd/" + QByteArray::number(fd.Get()),
                                              folder.Get(), base.constData());
                if (named == CannotName && attempt == 0) {
                    unnamed = false;
                    continue;
                }
                if (named != 0)
                    return fail(FromAgain(named));
            } else if (::renameat2(folder.Get(), temp.constData(), folder.Get(), base.constData(), RENAME_NOREPLACE) !=
                       0) {
                error = errno;
                // A file system that cannot refuse a rename over a file: a
                // second name, which it refuses where one is, then the first
                // removed.
                if (error == EINVAL || error == ENOSYS) {
                    error = ::linkat(folder.Get(), temp.constData(), folder.Get(), base.constData(), 0) == 0 ? 0 : errno;
                    if (error == 0)
                        ::unlinkat(folder.Get(), temp.constData(), 0);
                }
                if (error != 0)
                    return fail(error == EEXIST ? TFileProblem::Of(TFileFault::Changed) : SystemProblem(error));
            }
        } else if (unnamed) {
            int outcome = NameTaken;
            for (int name = 0; name < 8 && outcome == NameTaken; ++name)
                outcome = RunNameAndRename(fd.Get(), "/proc/self/fd/" + QByteArray::number(fd.Get()), folder.Get(),
                                           TempName(base), base, target.Checked);
            if (outcome == CannotName && attempt == 0) {
                unnamed = false;
                continue;
            }
            if (outcome != Same)
                return fail(FromAgain(outcome));
        } else {
            const int again = LookAgain(folder.Get(), base.constData(), target.Checked);
            if (again != Same)
                return fail(FromAgain(again));
            if (::renameat(folder.Get(), temp.constData(), folder.Get(), base.constData()) != 0)
                return fail(SystemProblem(errno));
        }
        fd.Reset();
        break;
    }
    if (seams.At)
        seams.At(TStep::Renamed, target.Path);
    // The rename is in the folder: without its sync, a power cut soon after
    // a write reported as saved can bring back the old file.
    if (canSync) {
        const int error = seams.SyncFolder ? seams.SyncFolder(folder.Get())
                                           : (::fsync(folder.Get()) == 0 ? 0 : errno);
        if (error != 0)
            return TFileProblem::Of(TFileFault::FolderNotSynced, error);
    }
    // The rename gave the file a new change time.
    struct stat after;
    if (::fstatat(folder.Get(), base.constData(), &after, AT_SYMLINK_NOFOLLOW) == 0 && after.st_ino == written.st_ino &&
        after.st_dev == written.st_dev)
        written = after;
    return {};
}
