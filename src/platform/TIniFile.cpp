#include "platform/TIniFile.h"
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <limits>

namespace {
bool IsSectionLine(const QString &line, QString *name = nullptr)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith('[') || !t.endsWith(']'))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool IsComment(const QString &line)
{
    const QString t = line.trimmed();
    return t.isEmpty() || t.startsWith(';') || t.startsWith('#');
}

// Key of a key=value line (trimmed), or false for any other line.
bool KeyOf(const QString &line, QString &key)
{
    if (IsComment(line) || IsSectionLine(line))
        return false;
    const int eq = line.indexOf('=');
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    return !key.isEmpty();
}

QString OneLine(QString s)
{
    s.remove('\r');
    s.remove('\n');
    return s;
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

bool ParseWholeNumber(const QString &text, long long &value)
{
    if (text.size() >= 256)
        return false;
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < n && (text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i < n && text[i] == '%') {
        base = 2;
        ++i;
    } else if (i < n && text[i] == '&') {
        base = 8;
        ++i;
    }
    if (i >= n)
        return false;
    // Accumulate the magnitude unsigned so that the most negative 64-bit
    // value still fits.
    unsigned long long mag = 0;
    const unsigned long long limit =
        negative ? 0x8000000000000000ULL : static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    for (; i < n; ++i) {
        const QChar c = text[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c.unicode() - '0';
        else if (c >= 'a' && c <= 'f')
            d = c.unicode() - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c.unicode() - 'A' + 10;
        else
            return false;
        if (d >= base)
            return false;
        if (mag > (limit - unsigned(d)) / unsigned(base))
            return false;
        mag = mag * unsigned(base) + unsigned(d);
    }
    value = negative ? static_cast<long long>(0 - mag) : static_cast<long long>(mag);
    return true;
}

TIniFile::TIniFile(const QString &fileName) : FFileName(fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(f.readAll());
    FLines = text.split('\n');
    for (QString &l : FLines)
        if (l.endsWith('\r'))
            l.chop(1);
    // A final newline leaves one empty piece behind; it is not a line.
    if (!FLines.isEmpty() && FLines.last().isEmpty())
        FLines.removeLast();
}

TIniFile::~TIniFile()
{
    UpdateFile();
}

int TIniFile::FindSection(const QString &section) const
{
    QString name;
    for (int i = 0; i < FLines.size(); ++i)
        if (IsSectionLine(FLines[i], &name) && SameName(name, section))
            return i;
    return -1;
}

int TIniFile::FindKey(int sectionLine, const QString &key) const
{
    QString k;
    for (int i = sectionLine + 1; i < FLines.size(); ++i) {
        if (IsSectionLine(FLines[i]))
            break;
        if (KeyOf(FLines[i], k) && SameName(k, key))
            return i;
    }
    return -1;
}

bool TIniFile::RawValue(const QString &section, const QString &key, QString &value) const
{
    const int s = FindSection(section);
    if (s < 0)
        return false;
    const int k = FindKey(s, key);
    if (k < 0)
        return false;
    value = FLines[k].mid(FLines[k].indexOf('=') + 1);
    return true;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    QString v;
    return RawValue(section, key, v) ? v : def;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    QString v;
    if (!RawValue(section, key, v))
        return def;
    long long n;
    // Hand-edited files often carry blanks around the value.
    if (!ParseWholeNumber(v.trimmed(), n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return def;
    return int(n);
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    QString v;
    if (!RawValue(section, key, v) || v.isEmpty())
        return def;
    return v.at(0) == '1';
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString sec = OneLine(section);
    const QString k = OneLine(key).trimmed();
    const QString line = k + "=" + OneLine(value);
    int s = FindSection(sec);
    if (s < 0) {
        FLines.append("[" + sec + "]");
        FLines.append(line);
        FDirty = true;
        return;
    }
    const int at = FindKey(s, k);
    if (at >= 0) {
        if (FLines[at] != line) {
            FLines[at] = line;
            FDirty = true;
        }
        return;
    }
    // After the section's last key, before any blank lines that separate it
    // from the next section.
    int end = s + 1;
    while (end < FLines.size() && !IsSectionLine(FLines[end]))
        ++end;
    int insert = end;
    while (insert > s + 1 && FLines[insert - 1].trimmed().isEmpty())
        --insert;
    FLines.insert(insert, line);
    FDirty = true;
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::SectionExists(const QString &section) const
{
    return FindSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    QString v;
    return RawValue(section, key, v);
}

bool TIniFile::UpdateFile()
{
    if (!FDirty)
        return true;
    QSaveFile f(FFileName);
    if (f.open(QIODevice::WriteOnly)) {
        QByteArray out;
        for (const QString &l : FLines) {
            out += l.toUtf8();
            out += '\n';
        }
        if (f.write(out) == out.size() && f.commit()) {
            FDirty = false;
            return true;
        }
    }
    std::fprintf(stderr, "tolvenar: could not write the settings file %s: %s\n", qPrintable(FFileName),
                 qPrintable(f.errorString()));
    return false;
}
