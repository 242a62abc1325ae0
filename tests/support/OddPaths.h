#pragma once
#include <QString>
#include <QStringList>

// Settings paths that lead to something other than a regular file, as a
// machine can leave them: a pipe, a device behind a link, a folder, links
// that lead nowhere. Made in a folder of the test's own.
namespace OddPaths {

// The kinds, by the names used as table rows.
inline const QString Pipe = "pipe";
inline const QString LinkToDevZero = "link to /dev/zero";
inline const QString Folder = "folder";
inline const QString DanglingLink = "link to nothing";
inline const QString LinkLoop = "link loop";
inline const QString Socket = "socket";
inline const QString LinkToPipe = "link to a pipe";

// Every kind above.
QStringList Kinds();

// Makes `path` (which must not exist) into the kind; false with `why` when
// it cannot be made here.
bool Make(const QString &kind, const QString &path, QString &why);

// What stands at the path, without following it: its type, its identity,
// size and times, a link's target, a folder's entries. Equal before and
// after means nothing replaced or wrote it.
QString Describe(const QString &path);

// Whether some process holds the pipe open for reading now (a writer that
// does not wait can open it only then).
bool PipeHasReader(const QString &path);

} // namespace OddPaths
