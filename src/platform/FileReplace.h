#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

// Replacing a file as a whole, so that a reader (or a power cut) finds the
// old file or the new one, never a part of either, and nothing of a write
// that was killed is left beside it:
//
//   resolve  the name is followed once through links to the file it leads
//            to (FindReplaceTarget), and only that file is replaced;
//   check    only a regular file of a size that can be read, whose owner may
//            write it and which this process's user may write;
//   write    the new content goes into a file without a name in the same
//            folder, with the old file's owner, group and mode, and is synced;
//   name     the new file is given a name only for the replace itself;
//   check    the old name is looked at again: the same file, still writable;
//   rename   the new file takes the old name;
//   sync     the folder is synced, so the rename survives a power cut.
//
// Where the file system has no files without a name, the new content is
// written under a temporary name beside the file as before.

// Why a file was not read or not replaced.
enum class TFileFault {
    None,
    Folder,
    Pipe,
    Device,
    Socket,
    Link,
    OtherKind,
    TooLarge,           // Limit: the largest size taken
    LinkLeadsNowhere,   // Error
    Unreadable,         // Error
    ChangedWhileOpened, // no longer a regular file once opened
    ReadOnly,           // its owner may not write it
    NotThisUsers,       // this process's user may not write it (Uid)
    OwnerNotKept,       // a new file cannot be given its owner and group (Uid, Gid)
    Changed,            // no longer the file that was checked
    FolderNotSynced,    // replaced, but its folder's sync failed (Error)
    System,             // the system refused a step (Error)
};

struct TFileProblem {
    TFileFault Kind = TFileFault::None;
    int Error = 0;
    uid_t Uid = 0;
    gid_t Gid = 0;
    qint64 Limit = 0;

    bool IsNone() const { return Kind == TFileFault::None; }
    // The reason as the operator reads it, after the file's name.
    QString Text() const;

    static TFileProblem Of(TFileFault kind, int error = 0) { return {kind, error, 0, 0, 0}; }
};

// What a status describes, as a file to read or replace: nothing for a
// regular file of at most maxBytes.
TFileProblem FileKindProblem(const struct stat &st, qint64 maxBytes);

// The file a write replaces.
struct TReplaceTarget {
    // The path itself, or for a link the file it leads to.
    QByteArray Path;
    // Nothing there yet: the write creates Path, and only if nothing has
    // come there meanwhile.
    bool Missing = false;
    // Its status when it was checked (not for a missing one).
    struct stat Checked {};
};

// Resolves and checks the path to be replaced. A file of more than
// maxBytes is not replaced (it was not read either).
TFileProblem FindReplaceTarget(const QByteArray &path, qint64 maxBytes, TReplaceTarget &target);

// Puts the bytes at the target found by FindReplaceTarget. On success,
// written is the new file's status; on a failure nothing at the target or
// beside it has changed, except after FolderNotSynced, where the new file
// is in place but may not outlive a power cut.
TFileProblem ReplaceFile(const TReplaceTarget &target, const QByteArray &bytes, struct stat &written);

// For the tests of the replace and of what uses it: places where a test
// changes the world under a write, and counts of what was tried. Nothing
// here is set in the program.
namespace FileReplaceTest {
enum class TStep {
    Checked, // the target found and checked, nothing made yet
    Written, // the new content written and synced, not yet named
    Renamed, // in place, the folder not yet synced
};
struct TSeams {
    // Called at each step with the target's name.
    std::function<void(TStep step, const QByteArray &target)> At;
    // As on a file system without files without a name.
    bool NoUnnamedFiles = false;
    // In place of the folder's fsync: 0, or the error number it gives.
    std::function<int(int folder)> SyncFolder;
    // FindReplaceTarget calls: one per write tried.
    int Tries = 0;
    // New files made without a name, and with one.
    int Unnamed = 0;
    int Named = 0;
};
TSeams &Seams();
} // namespace FileReplaceTest
