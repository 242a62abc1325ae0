#pragma once
#include "platform/FileReplace.h"
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

// The settings file: INI sections of key=value lines.
//
// Construct one around each operation: it serves reads and writes from the
// file as it is on disk (nothing if it does not exist yet), and writes the
// file back when it goes out of scope (or at UpdateFile) if anything changed.
// Section and key names compare without regard to case. Lines it does not
// own (comments, blank lines, foreign keys) and the order of sections and
// keys are kept byte for byte; new sections and keys are appended.
//
// The file is read and taken apart once and the result kept for the
// process: a settings file may carry megabytes of other programs' sections,
// and every window opens it. Each construction looks at the file (its
// identity, size and times, and its bytes while the times are too recent
// to tell a change) and parses it again only when it has changed. A write
// that reached the disk becomes the kept form; a failed one never does, so
// a later reader sees what the file holds.
//
// Only a regular file is read (through links, and of no more than 256 MB):
// anything else at the path (a pipe, a device, a socket, a folder, a link
// that leads nowhere) reads as no file, without waiting and without reading
// from it, and is never written over: a write there fails and tells why.
//
// The file is replaced as a whole through the file replace (FileReplace.h),
// so a failed write leaves the previous file untouched and nothing beside
// it; the failure is reported on standard error. A link is followed once,
// to the file it leads to, and only that file is replaced, and only if it
// is still there, the same regular file, just before the replace. A file
// whose owner may not write it is never replaced, whoever runs the program,
// nor one this user may not write; a replaced file keeps its mode, owner and
// group, or is not replaced.
class TIniFile
{
public:
    explicit TIniFile(const QString &fileName);
    ~TIniFile();
    TIniFile(const TIniFile &) = delete;
    TIniFile &operator=(const TIniFile &) = delete;

    // Missing key: the default. Present with an empty value: "".
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // The same, of at most maxChars UTF-16 units (a pair is never split): a
    // longer value reads as its first characters, exactly as the whole read
    // decodes them, and costs no more than they do, however long its line.
    QString ReadString(const QString &section, const QString &key, const QString &def, qsizetype maxChars) const;
    // Missing key, empty value or a value that is not a whole number
    // within 32 bits: the default.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // Missing key or empty value: the default; otherwise true exactly when
    // the first character is "1".
    bool ReadBool(const QString &section, const QString &key, bool def) const;

    // Carriage returns and line feeds are dropped from section, key and value
    // so that a value can never start a line of its own; section and key are
    // trimmed. A key that cannot be stored as itself (empty, holding "=",
    // starting with ";", "#" or "[") is refused with a message on standard
    // error, so that it cannot change other keys.
    void WriteString(const QString &section, const QString &key, const QString &value);
    // The same, for a value read with that limit: when the key holds a
    // longer value whose first characters (as ReadString with the limit
    // gives them) are the value, the key keeps what it holds. A value read
    // shortened and written back unchanged is never stored shortened.
    void WriteString(const QString &section, const QString &key, const QString &value, qsizetype maxChars);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // Whether the key's line is UTF-8 text (false when it is missing). A
    // line that is not reads as Latin-1, each byte one character.
    bool IsUtf8Value(const QString &section, const QString &key) const;

    // Writes pending changes now; true when the file is up to date. On a
    // failure the changes stay pending and ErrorString tells why.
    bool UpdateFile();
    // Why the last write failed ("" after a write that worked), for a
    // message that also names FileName.
    QString ErrorString() const { return FError.Text(); }
    TFileFault ErrorKind() const { return FError.Kind; }
    QString FileName() const { return FFileName; }

    // How many times a settings file was read from disk and taken apart in
    // this process.
    static int ParseCount();
    // The file taken apart (defined with the reading code).
    struct TData;

private:
    // The bytes of the key's line, as long as nothing is written.
    bool RawLine(const QString &section, const QString &key, QByteArrayView &line) const;
    bool RawValue(const QString &section, const QString &key, QString &value) const;
    // Notes why a write failed and tells it on standard error; false.
    bool Failed(const TFileProblem &why);
    // Notes a change to write.
    void Changed();
    // Makes the form this object changes its own, apart from the kept one.
    void Own();

    QString FFileName;
    // Why the file found at construction was not read ("" when it was read
    // or there was none); before FData, which is read with it.
    TFileProblem FUnfit;
    // The file as read, shared with the kept form until this object writes.
    std::shared_ptr<TData> FData;
    bool FOwnData = false;
    bool FDirty = false;
    // The last write failed and nothing changed since: closing tries it no
    // second time.
    bool FFailedAsIs = false;
    TFileProblem FError;
};

// Whole-number reading shared by the settings file and the input checks:
// optional leading blanks or tabs, an optional sign, then decimal digits, or
// "$", "x" or "0x" and hexadecimal digits, "%" and binary digits, "&" and
// octal digits; nothing after them; the prefixes and digits in either case.
// Fails for texts of 256 or more characters and values that do not fit.
// Signed64: the value within the signed 64-bit range. Bits64: decimal
// values likewise, but hexadecimal, binary and octal ones may use all 64
// bits ($FFFFFFFFFFFFFFFF is the pattern of -1), as typed values allow.
enum class TWholeNumberRange { Signed64, Bits64 };
bool ParseWholeNumber(const QString &text, long long &value, TWholeNumberRange range = TWholeNumberRange::Signed64);
