#pragma once
#include <QString>
#include <QStringList>

// The settings file: INI sections of key=value lines.
//
// Construct one around each operation: it reads the whole file (nothing if
// it does not exist yet), serves reads and writes, and writes the file back
// when it goes out of scope (or at UpdateFile) if anything changed. Section
// and key names compare without regard to case. Lines it does not own
// (comments, blank lines, foreign keys) and the order of sections and keys
// are kept; new sections and keys are appended.
//
// The file is replaced as a whole through a temporary file, so a failed write
// leaves the previous file untouched; the failure is reported on standard
// error.
class TIniFile
{
public:
    explicit TIniFile(const QString &fileName);
    ~TIniFile();
    TIniFile(const TIniFile &) = delete;
    TIniFile &operator=(const TIniFile &) = delete;

    // Missing key: the default. Present with an empty value: "".
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Missing key, empty value or a value that is not a whole number
    // within 32 bits: the default.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // Missing key or empty value: the default; otherwise true exactly when
    // the first character is "1".
    bool ReadBool(const QString &section, const QString &key, bool def) const;

    // Carriage returns and line feeds are dropped from section, key and value
    // so that a value can never start a line of its own.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;

    // Writes pending changes now; true when the file is up to date.
    bool UpdateFile();
    QString FileName() const { return FFileName; }

private:
    int FindSection(const QString &section) const;          // line index of the header, -1
    int FindKey(int sectionLine, const QString &key) const; // line index of the key, -1
    bool RawValue(const QString &section, const QString &key, QString &value) const;

    QString FFileName;
    QStringList FLines;
    bool FDirty = false;
};

// Whole-number reading shared by the settings file and the input checks:
// optional leading blanks or tabs, an optional sign, then decimal digits, or
// "$", "x" or "0x" and hexadecimal digits, "%" and binary digits, "&" and
// octal digits; nothing after them. Fails for texts of 256 or more
// characters and values that do not fit in 64 bits.
bool ParseWholeNumber(const QString &text, long long &value);
