/*
 * Creates filesystem entries that are not regular files, using POSIX calls, describes what stands
 * at a path without following links, and checks whether a named pipe has a reader. Make chooses
 * its action by comparing the kind string with the header's constants. Each failing call fills
 * `why` through Failed with the call's name and errno text. Describe is meant to be called before
 * and after a test so that the two results can be compared.
 */
#include "support/OddPaths.h"
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace OddPaths {

QStringList Kinds()
{
    return {Pipe, LinkToDevZero, Folder, DanglingLink, LinkLoop, Socket, LinkToPipe};
}

namespace {
// Always returns false, so that callers can write `call == 0 || Failed(...)`. It has to run right
// after the failing call, before anything else changes errno.
bool Failed(QString &why, const QString &what)
{
    why = what + ": " + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

// Makes `at` a symlink whose stored content is `target`; the target need not exist.
bool Link(const QByteArray &target, const QByteArray &at, QString &why)
{
    return ::symlink(target.constData(), at.constData()) == 0 || Failed(why, "symlink " + QString(at));
}
} // namespace

bool Make(const QString &kind, const QString &path, QString &why)
{
    const QByteArray p = QFile::encodeName(path);
    if (kind == Pipe)
        return ::mkfifo(p.constData(), 0600) == 0 || Failed(why, "mkfifo");
    if (kind == LinkToDevZero)
        return Link("/dev/zero", p, why);
    if (kind == Folder)
        return ::mkdir(p.constData(), 0700) == 0 || Failed(why, "mkdir");
    // The target "<path>.gone" is not created, so the link leads nowhere.
    if (kind == DanglingLink)
        return Link(p + ".gone", p, why);
    // Two links pointing at each other: path leads to path.loop, and path.loop leads back to path.
    if (kind == LinkLoop)
        return Link(p + ".loop", p, why) && Link(p, p + ".loop", why);
    // The fifo "<path>.pipe" is made first; if that fails, the link is not attempted.
    if (kind == LinkToPipe)
        return (::mkfifo((p + ".pipe").constData(), 0600) == 0 || Failed(why, "mkfifo")) && Link(p + ".pipe", p, why);
    if (kind == Socket) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // sun_path must also hold a terminating NUL, which the zero-initialised addr supplies.
        if (size_t(p.size()) >= sizeof addr.sun_path) {
            why = "path too long for a socket";
            return false;
        }
        std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (s < 0)
            return Failed(why, "socket");
        // A successful bind leaves a socket file on disk, which stays after the descriptor is
        // closed.
        const bool bound = ::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        if (!bound)
            Failed(why, "bind");
        ::close(s);
        return bound;
    }
    why = "no such kind: " + kind;
    return false;
}

QString Describe(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st;
    // lstat describes a link itself, not its target. Any lstat failure, not only a missing path,
    // gives "nothing".
    if (::lstat(p.constData(), &st) != 0)
        return "nothing";
    QString d = QString("mode %1 inode %2 size %3 mtime %4.%5 ctime %6.%7")
                    .arg(st.st_mode, 0, 8)
                    .arg(st.st_ino)
                    .arg(st.st_size)
                    .arg(st.st_mtim.tv_sec)
                    .arg(st.st_mtim.tv_nsec)
                    .arg(st.st_ctim.tv_sec)
                    .arg(st.st_ctim.tv_nsec);
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        // readlink does not add a terminating NUL, so n bounds the text; an error gives an empty
        // target.
        const ssize_t n = ::readlink(p.constData(), target, sizeof target);
        d += " to " + QString::fromLocal8Bit(target, n < 0 ? 0 : int(n));
    }
    if (S_ISDIR(st.st_mode))
        d += " holding " +
             QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(",");
    return d;
}

bool PipeHasReader(const QString &path)
{
    // For a FIFO, a write-only open with O_NONBLOCK fails when no process holds it open for
    // reading. Any other open failure also gives false.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace OddPaths
