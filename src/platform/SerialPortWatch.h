#pragma once
#include <QString>
#include <QStringList>

// Tells the link when the machine's serial devices may have changed, so that
// the device list is read again only then and not on every tick. It watches
// the device folder (inotify) for entries that are created, removed or
// renamed; device nodes come and go that way when an adapter is plugged in
// or pulled out. Where the folder cannot be watched (no inotify, no watches
// left, the folder missing or replaced), every FallbackLooks-th look counts
// as a change, and the watch is tried again at each of those.
class TSerialPortWatch
{
public:
    explicit TSerialPortWatch(const QString &devRoot = QStringLiteral("/dev"),
                              const QString &sysRoot = QStringLiteral("/sys"));
    ~TSerialPortWatch();
    TSerialPortWatch(const TSerialPortWatch &) = delete;
    TSerialPortWatch &operator=(const TSerialPortWatch &) = delete;

    // One look, made on every tick of the link: true when the list has to
    // be read again (never read yet, something changed in the folder since
    // the last look, or the fall-back period has run out). Costs one read of
    // the watch, which returns at once when nothing happened.
    bool Changed();
    // Reads the device list (ListSerialPortsIn on the two folders).
    QStringList Ports();

    bool Watching() const { return FWatch >= 0; }
    // How often the list has been read (tests and the benchmark).
    int Scans() const { return FScans; }

    // At 50 ms a look, one second.
    static constexpr int FallbackLooks = 20;

private:
    void StartWatch();
    void StopWatch();
    // True when an event is waiting; empties the queue.
    bool DrainEvents();

    QString FDevRoot;
    QString FSysRoot;
    int FInotify = -1;
    int FWatch = -1;
    int FLooks = 0;
    int FScans = 0;
    bool FChanged = true;
};
