#include "platform/SerialPortWatch.h"
#include "platform/SerialPortScan.h"
#include <QFile>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
// Entries appearing, going or renamed; the folder itself going or renamed.
// Writes to device nodes and attribute changes (udev's chmod after a node
// appears, any program writing to /dev/null) say nothing about which ports
// exist and are left out, so they cost no look at the list.
constexpr std::uint32_t WatchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t WatchLost = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT | IN_Q_OVERFLOW;
} // namespace

TSerialPortWatch::TSerialPortWatch(const QString &devRoot, const QString &sysRoot)
    : FDevRoot(devRoot), FSysRoot(sysRoot)
{
    FInotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    StartWatch();
}

TSerialPortWatch::~TSerialPortWatch()
{
    if (FInotify >= 0)
        ::close(FInotify);
}

void TSerialPortWatch::StartWatch()
{
    if (FInotify < 0 || FWatch >= 0)
        return;
    FWatch = ::inotify_add_watch(FInotify, QFile::encodeName(FDevRoot).constData(), WatchedEvents);
}

void TSerialPortWatch::StopWatch()
{
    if (FWatch >= 0)
        ::inotify_rm_watch(FInotify, FWatch);
    FWatch = -1;
}

bool TSerialPortWatch::DrainEvents()
{
    bool any = false;
    bool lost = false;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = ::read(FInotify, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        any = true;
        for (const char *p = buf; p < buf + n;) {
            const auto *ev = reinterpret_cast<const inotify_event *>(p);
            // A watch given up earlier still reports its end; only the
            // current one counts.
            if ((ev->mask & WatchLost) && (ev->wd == FWatch || (ev->mask & IN_Q_OVERFLOW)))
                lost = true;
            p += sizeof(inotify_event) + ev->len;
        }
    }
    if (lost) {
        // The folder went away or events were lost: fall back to looking
        // now and then until the folder can be watched again.
        StopWatch();
        FLooks = 0;
    }
    return any;
}

bool TSerialPortWatch::Changed()
{
    if (Watching()) {
        if (DrainEvents())
            FChanged = true;
    } else if (++FLooks >= FallbackLooks) {
        FChanged = true;
    }
    return FChanged;
}

QStringList TSerialPortWatch::Ports()
{
    // Watch first, then read: a change between the two is seen at the next
    // look rather than missed.
    StartWatch();
    if (Watching())
        DrainEvents();
    FChanged = false;
    FLooks = 0;
    ++FScans;
    return ListSerialPortsIn(FDevRoot, FSysRoot);
}
