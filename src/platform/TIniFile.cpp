#include "platform/TIniFile.h"
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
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

// The text of a line's bytes: UTF-8 where they are valid UTF-8, Latin-1
// (every byte one character) where they are not, never U+FFFD.
QString DecodeLine(QByteArray raw)
{
    while (raw.endsWith('\r'))
        raw.chop(1);
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8(raw);
    if (utf8.hasError())
        text = QString::fromLatin1(raw);
    return text;
}
} // namespace

bool ParseWholeNumber(const QString &text, long long &value, TWholeNumberRange range)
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
    // value, and a 64-bit pattern written in hexadecimal, binary or octal,
    // still fit.
    unsigned long long mag = 0;
    const unsigned long long limit =
        range == TWholeNumberRange::Bits64 && base != 10 ? std::numeric_limits<unsigned long long>::max()
        : negative                                       ? 0x8000000000000000ULL
                   : static_cast<unsigned long long>(std::numeric_limits<long long>::max());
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
    const QByteArray bytes = f.readAll();
    QList<QByteArray> pieces = bytes.split('\n');
    // A final line feed leaves one empty piece behind; it is not a line.
    if (pieces.last().isEmpty())
        pieces.removeLast();
    else
        FLastUnterminated = true;
    FLines.reserve(pieces.size());
    for (const QByteArray &raw : pieces)
        FLines.append({raw, DecodeLine(raw)});
    FCrLf = !FLines.isEmpty() && FLines.first().Raw.endsWith('\r');
}

TIniFile::TLine TIniFile::MakeLine(const QString &text) const
{
    QByteArray raw = text.toUtf8();
    if (FCrLf)
        raw += '\r';
    return {raw, text};
}

TIniFile::~TIniFile()
{
    UpdateFile();
}

int TIniFile::FindSection(const QString &section) const
{
    QString name;
    for (int i = 0; i < FLines.size(); ++i)
        if (IsSectionLine(FLines[i].Text, &name) && SameName(name, section))
            return i;
    return -1;
}

int TIniFile::FindKey(int sectionLine, const QString &key) const
{
    QString k;
    for (int i = sectionLine + 1; i < FLines.size(); ++i) {
        if (IsSectionLine(FLines[i].Text))
            break;
        if (KeyOf(FLines[i].Text, k) && SameName(k, key))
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
    const QString &line = FLines[k].Text;
    value = line.mid(line.indexOf('=') + 1);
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
    // Names are stored as a reader finds them: trimmed, like the names of
    // the lines in the file.
    const QString sec = OneLine(section).trimmed();
    const QString k = OneLine(key).trimmed();
    // A key that would not read back as itself would turn into another key,
    // a comment or a section, and so change what other keys read.
    if (k.isEmpty() || k.contains('=') || k.startsWith(';') || k.startsWith('#') || k.startsWith('[')) {
        std::fprintf(stderr, "tolvenar: the settings key \"%s\" cannot be stored; nothing written\n", qPrintable(k));
        return;
    }
    const QString line = k + "=" + OneLine(value);
    int s = FindSection(sec);
    if (s < 0) {
        FLines.append(MakeLine("[" + sec + "]"));
        FLines.append(MakeLine(line));
        FLastUnterminated = false;
        FDirty = true;
        return;
    }
    const int at = FindKey(s, k);
    if (at >= 0) {
        // The same value under a key spelt in another case, or on a line with
        // surplus carriage returns, is the same setting: the line stays.
        const QString &text = FLines[at].Text;
        if (text.mid(text.indexOf('=') + 1) != OneLine(value)) {
            FLines[at] = MakeLine(line);
            if (at == FLines.size() - 1)
                FLastUnterminated = false;
            FDirty = true;
        }
        return;
    }
    // After the section's last key, before any blank lines that separate it
    // from the next section.
    int end = s + 1;
    while (end < FLines.size() && !IsSectionLine(FLines[end].Text))
        ++end;
    int insert = end;
    while (insert > s + 1 && FLines[insert - 1].Text.trimmed().isEmpty())
        --insert;
    if (insert == FLines.size())
        FLastUnterminated = false;
    FLines.insert(insert, MakeLine(line));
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
    if (!FDirty) {
        FError.clear();
        return true;
    }
    QSaveFile f(FFileName);
    if (f.open(QIODevice::WriteOnly)) {
        QByteArray out;
        for (const TLine &l : FLines) {
            out += l.Raw;
            out += '\n';
        }
        if (FLastUnterminated && !out.isEmpty())
            out.chop(1);
        if (f.write(out) == out.size() && f.commit()) {
            FDirty = false;
            FError.clear();
            return true;
        }
    }
    FError = f.errorString();
    std::fprintf(stderr, "tolvenar: could not write the settings file %s: %s\n", qPrintable(FFileName),
                 qPrintable(f.errorString()));
    return false;
}
