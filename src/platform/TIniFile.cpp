#include "platform/TIniFile.h"
#include "platform/FileReplace.h"
#include <QFile>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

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

// The text of a line's bytes: UTF-8 where they are valid UTF-8, Latin-1
// (every byte one character) where they are not, never U+FFFD.
QString DecodeLine(QByteArrayView raw)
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

// Whether the bytes are UTF-8 throughout, as DecodeLine finds them; decoded
// in pieces cut between characters into one small buffer, so that a long
// line costs no more memory than a piece.
bool IsUtf8(QByteArrayView raw)
{
    constexpr qsizetype Piece = 16 << 10;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QVarLengthArray<QChar, Piece + 16> text(utf8.requiredSpace(std::min(raw.size(), Piece)));
    for (qsizetype at = 0; at < raw.size();) {
        qsizetype end = std::min(raw.size(), at + Piece);
        // Back to the start of a character; more than three continuation
        // bytes in a row are no UTF-8 anyway, and the piece tells so.
        for (int back = 0; back < 3 && end < raw.size() && end > at + 1 && (uchar(raw[end]) & 0xC0) == 0x80; ++back)
            --end;
        utf8.appendToBuffer(text.data(), raw.sliced(at, end - at));
        if (utf8.hasError())
            return false;
        at = end;
    }
    return true;
}

// The value of a key line (the text after its first "=", decoded as
// DecodeLine decodes the line), of at most maxChars UTF-16 units with a
// pair never split; cut tells that the whole value is longer. Only the
// start of a long value is decoded.
QString ValueStart(QByteArrayView raw, qsizetype maxChars, bool &cut)
{
    while (raw.endsWith('\r'))
        raw.chop(1);
    const QByteArrayView value = raw.sliced(raw.indexOf('=') + 1);
    QString text;
    bool more;
    if (IsUtf8(raw)) {
        // A UTF-16 unit takes at most three bytes: these bytes give more
        // units than asked for whenever bytes are left after them.
        qsizetype n = std::min(value.size(), 3 * maxChars + 3);
        while (n > 0 && n < value.size() && (uchar(value[n]) & 0xC0) == 0x80)
            --n;
        // Decoded as DecodeLine decodes: a byte-order mark at the start of
        // the value is a character of it there, so it is one here as well.
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        text = utf8(value.first(n));
        more = n < value.size();
    } else {
        const qsizetype n = std::min(value.size(), maxChars + 1);
        text = QString::fromLatin1(value.first(n));
        more = n < value.size();
    }
    cut = more || text.size() > maxChars;
    if (text.size() > maxChars) {
        text.truncate(maxChars);
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

// The white space that trimming removes, as far as it lies in ASCII; other
// white space is not ASCII, and a line that has it at an end is decoded.
bool IsAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsAscii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

// The ends of a line without its ASCII white space; false when nothing is
// left.
bool AsciiTrimmed(QByteArrayView raw, qsizetype &b, qsizetype &e)
{
    b = 0;
    e = raw.size();
    while (b < e && IsAsciiSpace(raw[b]))
        ++b;
    while (e > b && IsAsciiSpace(raw[e - 1]))
        --e;
    return b < e;
}

// A section header: its name as read (trimmed). Most lines are told apart
// by their bytes; only one that could be a header is decoded.
bool HeaderOf(QByteArrayView raw, QString &name)
{
    qsizetype b, e;
    if (!AsciiTrimmed(raw, b, e))
        return false;
    if (IsAscii(raw[b]) && raw[b] != '[')
        return false;
    if (IsAscii(raw[e - 1]) && raw[e - 1] != ']')
        return false;
    return IsSectionLine(DecodeLine(raw), &name);
}

// The key of a line in a section's body (never a header), folded for
// comparing without regard to case.
bool FoldedKeyOf(QByteArrayView raw, QString &folded)
{
    qsizetype b, e;
    if (!AsciiTrimmed(raw, b, e))
        return false;
    if (IsAscii(raw[b])) {
        if (raw[b] == ';' || raw[b] == '#')
            return false;
        const qsizetype eq = raw.indexOf('=');
        if (eq < 0)
            return false;
        const QByteArrayView keyBytes = raw.first(eq);
        // An ASCII key reads the same whichever way the line decodes.
        if (std::all_of(keyBytes.begin(), keyBytes.end(), IsAscii)) {
            folded = QString::fromLatin1(keyBytes).trimmed().toCaseFolded();
            return !folded.isEmpty();
        }
    }
    QString key;
    if (!KeyOf(DecodeLine(raw), key))
        return false;
    folded = key.toCaseFolded();
    return true;
}

bool IsBlank(QByteArrayView raw)
{
    bool plain = true;
    for (const char c : raw) {
        if (IsAsciiSpace(c))
            continue;
        if (IsAscii(c))
            return false;
        plain = false;
    }
    return plain || DecodeLine(raw).trimmed().isEmpty();
}

// A hash of a file's bytes, taken in fixed pieces so that the file can be
// compared with it piece by piece as it is read.
constexpr qsizetype HashPiece = 1 << 20;

size_t HashBytes(QByteArrayView bytes)
{
    size_t h = size_t(bytes.size());
    for (qsizetype at = 0; at < bytes.size(); at += HashPiece)
        h = qHash(bytes.sliced(at, std::min(HashPiece, bytes.size() - at)), h);
    return h;
}

// What tells one state of a file from another without reading it.
struct TStamp {
    dev_t Dev = 0;
    ino_t Ino = 0;
    off_t Size = 0;
    qint64 MTimeNs = 0;
    qint64 CTimeNs = 0;
    bool SameFile(const TStamp &o) const { return Dev == o.Dev && Ino == o.Ino; }
    bool operator==(const TStamp &o) const
    {
        return SameFile(o) && Size == o.Size && MTimeNs == o.MTimeNs && CTimeNs == o.CTimeNs;
    }
};

TStamp StampOf(const struct stat &st)
{
    return {st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

qint64 WallClockNs()
{
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A file's times are stored coarsely (a clock tick; two seconds on some
// file systems), so a change made within that time of a read can leave the
// stamp as it was. Until a read has seen the file this much later than its
// last change, its bytes are compared as well.
constexpr qint64 StampGrainNs = 2000000000;

int Parses = 0;
} // namespace

struct TIniFile::TData {
    // A line: bytes of the file as read, or (Len < 0) bytes written since,
    // Own[Pos] of its section's body.
    struct TLine {
        qsizetype Pos = 0;
        qsizetype Len = 0;
    };
    // Index entry: hash of a folded name and the section or line it names,
    // sorted by both, so that the first of equal names is found first.
    struct THashed {
        size_t Hash;
        qsizetype At;
        bool operator<(const THashed &o) const { return Hash != o.Hash ? Hash < o.Hash : At < o.At; }
    };
    // The lines of a section, taken apart the first time the section is
    // used; sections nobody asks for stay a range of the file's bytes.
    struct TBody {
        TLine Header;
        QList<TLine> Lines;
        QList<QByteArray> Own;
        QList<THashed> Keys;
        bool Changed = false;
    };
    // Its bytes from the header line (none for the lines before the first
    // header) up to the next header.
    struct TSection {
        qsizetype Begin = 0;
        qsizetype End = 0;
        qsizetype Body = -1;
        bool HasHeader = false;
    };

    QByteArray Bytes;
    QList<TSection> Sections; // [0]: the lines before the first header
    QList<THashed> SectionIndex;
    QList<TBody> Bodies;
    // Line end of written lines: "\r\n" when the file's lines end that way.
    bool CrLf = false;
    // The last line had no line feed after it; kept so while it stays last.
    bool LastUnterminated = false;
    // Length of a UTF-8 byte-order mark the file starts with (a Windows
    // editor writes one). It belongs to no line and is written back as is.
    qsizetype Bom = 0;

    explicit TData(const QByteArray &bytes = {});

    QByteArrayView LineBytes(const TBody &body, TLine line) const
    {
        return line.Len >= 0 ? QByteArrayView(Bytes.constData() + line.Pos, line.Len)
                             : QByteArrayView(body.Own[line.Pos]);
    }
    QByteArrayView HeaderBytes(const TSection &s) const
    {
        if (s.Body >= 0)
            return LineBytes(Bodies[s.Body], Bodies[s.Body].Header);
        const char *at = Bytes.constData() + s.Begin;
        const void *nl = std::memchr(at, '\n', size_t(s.End - s.Begin));
        return QByteArrayView(at, nl ? static_cast<const char *>(nl) - at : s.End - s.Begin);
    }
    qsizetype FindSection(const QString &folded) const;
    TBody &BodyOf(qsizetype section);
    qsizetype FindKey(const TBody &body, const QString &folded) const;
    TLine NewLine(TBody &body, const QString &text, TLine replacing = {0, 0});
    qsizetype AppendSection(const QString &name);
    QByteArray Render() const;
};

TIniFile::TData::TData(const QByteArray &bytes) : Bytes(bytes)
{
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        Bom = 3;
    Sections.append(TSection{Bom, Bom});
    const char *const data = Bytes.constData();
    const qsizetype n = Bytes.size();
    QString name;
    for (qsizetype pos = Bom; pos < n;) {
        const void *nl = std::memchr(data + pos, '\n', size_t(n - pos));
        const qsizetype end = nl ? static_cast<const char *>(nl) - data : n;
        const QByteArrayView line(data + pos, end - pos);
        if (pos == Bom)
            CrLf = line.endsWith('\r');
        if (HeaderOf(line, name)) {
            Sections.last().End = pos;
            SectionIndex.append({qHash(name.toCaseFolded()), Sections.size()});
            Sections.append(TSection{pos, pos, -1, true});
        }
        if (!nl)
            LastUnterminated = true;
        pos = end + 1;
    }
    Sections.last().End = n;
    std::sort(SectionIndex.begin(), SectionIndex.end());
}

qsizetype TIniFile::TData::FindSection(const QString &folded) const
{
    const size_t h = qHash(folded);
    QString name;
    for (auto it = std::lower_bound(SectionIndex.begin(), SectionIndex.end(), THashed{h, 0});
         it != SectionIndex.end() && it->Hash == h; ++it)
        if (HeaderOf(HeaderBytes(Sections[it->At]), name) && name.toCaseFolded() == folded)
            return it->At;
    return -1;
}

TIniFile::TData::TBody &TIniFile::TData::BodyOf(qsizetype section)
{
    if (Sections[section].Body >= 0)
        return Bodies[Sections[section].Body];
    const TSection &s = Sections[section];
    TBody body;
    QString folded;
    const char *const data = Bytes.constData();
    for (qsizetype pos = s.Begin; pos < s.End;) {
        const void *nl = std::memchr(data + pos, '\n', size_t(s.End - pos));
        const qsizetype end = nl ? static_cast<const char *>(nl) - data : s.End;
        const TLine line{pos, end - pos};
        if (pos == s.Begin && s.HasHeader) {
            body.Header = line;
        } else {
            if (FoldedKeyOf(LineBytes(body, line), folded))
                body.Keys.append({qHash(folded), body.Lines.size()});
            body.Lines.append(line);
        }
        pos = end + 1;
    }
    std::sort(body.Keys.begin(), body.Keys.end());
    Sections[section].Body = Bodies.size();
    Bodies.append(std::move(body));
    return Bodies.last();
}

qsizetype TIniFile::TData::FindKey(const TBody &body, const QString &folded) const
{
    const size_t h = qHash(folded);
    QString key;
    for (auto it = std::lower_bound(body.Keys.begin(), body.Keys.end(), THashed{h, 0});
         it != body.Keys.end() && it->Hash == h; ++it)
        if (FoldedKeyOf(LineBytes(body, body.Lines[it->At]), key) && key == folded)
            return it->At;
    return -1;
}

TIniFile::TData::TLine TIniFile::TData::NewLine(TBody &body, const QString &text, TLine replacing)
{
    QByteArray raw = text.toUtf8();
    if (CrLf)
        raw += '\r';
    body.Changed = true;
    // A line written again reuses its place, so that a long run of writes
    // does not pile up old values.
    if (replacing.Len < 0) {
        body.Own[replacing.Pos] = raw;
        return replacing;
    }
    body.Own.append(raw);
    return {body.Own.size() - 1, -1};
}

qsizetype TIniFile::TData::AppendSection(const QString &name)
{
    TBody body;
    body.Header = NewLine(body, "[" + name + "]");
    const qsizetype at = Sections.size();
    Sections.append(TSection{0, 0, Bodies.size(), true});
    Bodies.append(std::move(body));
    const THashed entry{qHash(name.toCaseFolded()), at};
    SectionIndex.insert(std::upper_bound(SectionIndex.begin(), SectionIndex.end(), entry) - SectionIndex.begin(),
                        entry);
    LastUnterminated = false;
    return at;
}

QByteArray TIniFile::TData::Render() const
{
    QByteArray out;
    out.reserve(Bytes.size() + 1024);
    out.append(Bytes.constData(), Bom);
    for (const TSection &s : Sections) {
        if (s.Body < 0 || !Bodies[s.Body].Changed) {
            if (s.Begin < s.End) {
                out.append(Bytes.constData() + s.Begin, s.End - s.Begin);
                if (!out.endsWith('\n'))
                    out += '\n';
            }
            continue;
        }
        const TBody &body = Bodies[s.Body];
        if (s.HasHeader) {
            out += LineBytes(body, body.Header);
            out += '\n';
        }
        for (const TLine &l : body.Lines) {
            out += LineBytes(body, l);
            out += '\n';
        }
    }
    if (LastUnterminated && !out.isEmpty())
        out.chop(1);
    return out;
}

namespace {
// The forms of the files read lately, by identity of the file (so every
// path that leads to it shares one), with what they were read from.
struct TKept {
    TStamp Stamp;
    size_t Hash = 0;
    // When the bytes were last seen to match, on the clock file times use.
    qint64 SeenNs = 0;
    std::shared_ptr<TIniFile::TData> Data;
    bool Settled() const { return SeenNs - StampGrainNs > std::max(Stamp.MTimeNs, Stamp.CTimeNs); }
};
// A few: the program has one file; tests and tools go from file to file.
constexpr qsizetype KeptFiles = 4;
QList<TKept> Kept;

void Keep(TKept kept)
{
    Kept.removeIf([&](const TKept &k) { return k.Stamp.SameFile(kept.Stamp); });
    Kept.prepend(std::move(kept));
    while (Kept.size() > KeptFiles)
        Kept.removeLast();
}

// The largest settings file read. A settings file is a few kilobytes, with
// other programs' sections megabytes; a file beyond this is no settings
// file anyone keeps by hand (a disk image, a sparse file of gigabytes), and
// reading it would take the memory of the machine.
constexpr qint64 MaxFileBytes = qint64(256) << 20;

// What stands at a settings path, followed through links: a regular file
// of a size that can be read (fit, st its status), nothing at all
// (missing), or something else, told by the reason returned. Only a fit
// file is read, and only a fit or missing one is written: a pipe would hold
// a reader for ever, a device feed it without end, and replacing either, or
// a link that leads nowhere, would destroy what the operator put there.
TFileProblem Unfit(const QByteArray &path, struct stat &st, bool &missing)
{
    missing = false;
    struct stat link;
    if (::lstat(path.constData(), &link) != 0) {
        // Nothing there, or a folder on the way that cannot be looked into:
        // nothing to read, and a write fails on its own.
        missing = true;
        return {};
    }
    if (S_ISLNK(link.st_mode)) {
        if (::stat(path.constData(), &st) != 0)
            return TFileProblem::Of(TFileFault::LinkLeadsNowhere, errno);
    } else {
        st = link;
    }
    return FileKindProblem(st, MaxFileBytes);
}

// Reads up to size bytes from where the open file stands; fewer when it
// ends sooner. Never more: a file that grows meanwhile is read as it was.
// The bytes' room is reused from one call to the next.
bool ReadUpTo(int fd, qint64 size, QByteArray &bytes)
{
    bytes.resize(qsizetype(size));
    qint64 got = 0;
    while (got < size) {
        const ssize_t r = ::read(fd, bytes.data() + got, size_t(size - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;
        if (r == 0)
            break;
        got += r;
    }
    bytes.truncate(qsizetype(got));
    return true;
}

// Whether the open file still holds the bytes of the hash, read piece by
// piece.
bool FileMatches(int fd, const TKept &kept)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !(StampOf(st) == kept.Stamp) || ::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    // One byte more than the file holds tells a file that grew meanwhile.
    const qint64 pieceSize = std::min<qint64>(HashPiece, kept.Stamp.Size + 1);
    QByteArray piece;
    size_t h = size_t(kept.Stamp.Size);
    qint64 total = 0;
    for (;;) {
        if (!ReadUpTo(fd, pieceSize, piece))
            return false;
        if (piece.isEmpty())
            break;
        total += piece.size();
        if (total > kept.Stamp.Size)
            return false;
        h = qHash(QByteArrayView(piece), h);
        if (piece.size() < pieceSize)
            break;
    }
    return total == kept.Stamp.Size && h == kept.Hash;
}

class TFd
{
public:
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

// The file at the path taken apart, or an empty form when there is none to
// read; unfit tells why a file that is there was not read.
std::shared_ptr<TIniFile::TData> Load(const QString &path, TFileProblem &unfit)
{
    const qint64 now = WallClockNs();
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    bool missing;
    unfit = Unfit(name, st, missing);
    if (missing || !unfit.IsNone())
        return std::make_shared<TIniFile::TData>();
    // A file read before and left alone long enough since costs this look.
    const TStamp looked = StampOf(st);
    for (const TKept &k : Kept)
        if (k.Stamp == looked && k.Settled())
            return k.Data;
    // Opened without waiting and then looked at again: the path may have
    // been given to a pipe since, and a pipe is never read.
    const TFd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno != ENOENT)
            unfit = TFileProblem::Of(TFileFault::Unreadable, errno);
        return std::make_shared<TIniFile::TData>();
    }
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxFileBytes) {
        unfit = TFileProblem::Of(TFileFault::ChangedWhileOpened);
        return std::make_shared<TIniFile::TData>();
    }
    const TStamp stamp = StampOf(st);
    for (TKept &k : Kept)
        if (k.Stamp == stamp) {
            if (!k.Settled()) {
                if (!FileMatches(fd.Get(), k))
                    break;
                k.SeenNs = now;
            }
            return k.Data;
        }
    QByteArray bytes;
    if (::lseek(fd.Get(), 0, SEEK_SET) != 0 || !ReadUpTo(fd.Get(), st.st_size, bytes)) {
        unfit = TFileProblem::Of(TFileFault::Unreadable, errno);
        return std::make_shared<TIniFile::TData>();
    }
    ++Parses;
    auto data = std::make_shared<TIniFile::TData>(bytes);
    Keep({stamp, HashBytes(bytes), now, data});
    return data;
}

} // namespace

int TIniFile::ParseCount()
{
    return Parses;
}

TIniFile::TIniFile(const QString &fileName) : FFileName(fileName), FData(Load(fileName, FUnfit)) {}

TIniFile::~TIniFile()
{
    // A write that failed has been told; closing with nothing changed since
    // would only try it and tell it again.
    if (!FFailedAsIs)
        UpdateFile();
}

void TIniFile::Own()
{
    if (!FOwnData) {
        FData = std::make_shared<TData>(*FData);
        FOwnData = true;
    }
}

bool TIniFile::RawLine(const QString &section, const QString &key, QByteArrayView &line) const
{
    const qsizetype s = FData->FindSection(section.toCaseFolded());
    if (s < 0)
        return false;
    // Taking a section apart changes nothing that can be read: it may be
    // done in the form shared with other readers, who gain from it.
    const TData::TBody &body = FData->BodyOf(s);
    const qsizetype k = FData->FindKey(body, key.toCaseFolded());
    if (k < 0)
        return false;
    line = FData->LineBytes(body, body.Lines[k]);
    return true;
}

bool TIniFile::RawValue(const QString &section, const QString &key, QString &value) const
{
    QByteArrayView raw;
    if (!RawLine(section, key, raw))
        return false;
    const QString line = DecodeLine(raw);
    value = line.mid(line.indexOf('=') + 1);
    return true;
}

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

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    QString v;
    return RawValue(section, key, v) ? v : def;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def, qsizetype maxChars) const
{
    QByteArrayView line;
    bool cut;
    return RawLine(section, key, line) ? ValueStart(line, maxChars, cut) : def;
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
    // Only the first character counts, however long the value.
    QByteArrayView line;
    bool cut;
    if (!RawLine(section, key, line))
        return def;
    const QString v = ValueStart(line, 2, cut);
    if (v.isEmpty())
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
    const QString v = OneLine(value);
    const QString line = k + "=" + v;
    const QString foldedKey = k.toCaseFolded();
    qsizetype s = FData->FindSection(sec.toCaseFolded());
    if (s < 0) {
        Own();
        s = FData->AppendSection(sec);
        TData::TBody &body = FData->Bodies[FData->Sections[s].Body];
        body.Keys.append({qHash(foldedKey), 0});
        body.Lines.append(FData->NewLine(body, line));
        Changed();
        return;
    }
    const bool lastSection = s == FData->Sections.size() - 1;
    qsizetype at;
    {
        const TData::TBody &body = FData->BodyOf(s);
        at = FData->FindKey(body, foldedKey);
        if (at >= 0) {
            // The same value under a key spelt in another case, or on a line
            // with surplus carriage returns, is the same setting: the line
            // stays.
            const QString text = DecodeLine(FData->LineBytes(body, body.Lines[at]));
            if (text.mid(text.indexOf('=') + 1) == v)
                return;
        }
    }
    Own();
    TData::TBody &body = FData->Bodies[FData->Sections[s].Body];
    if (at >= 0) {
        body.Lines[at] = FData->NewLine(body, line, body.Lines[at]);
        if (lastSection && at == body.Lines.size() - 1)
            FData->LastUnterminated = false;
        Changed();
        return;
    }
    // After the section's last key, before any blank lines that separate it
    // from the next section. Only blank lines move, and they hold no key.
    qsizetype insert = body.Lines.size();
    while (insert > 0 && IsBlank(FData->LineBytes(body, body.Lines[insert - 1])))
        --insert;
    if (lastSection && insert == body.Lines.size())
        FData->LastUnterminated = false;
    body.Lines.insert(insert, FData->NewLine(body, line));
    const TData::THashed entry{qHash(foldedKey), insert};
    body.Keys.insert(std::upper_bound(body.Keys.begin(), body.Keys.end(), entry) - body.Keys.begin(), entry);
    Changed();
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value, qsizetype maxChars)
{
    QByteArrayView line;
    bool cut;
    if (RawLine(section, key, line) && ValueStart(line, maxChars, cut) == value && cut)
        return;
    WriteString(section, key, value);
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
    return FData->FindSection(section.toCaseFolded()) >= 0;
}

bool TIniFile::IsUtf8Value(const QString &section, const QString &key) const
{
    QByteArrayView line;
    return RawLine(section, key, line) && IsUtf8(line);
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    QString v;
    return RawValue(section, key, v);
}

bool TIniFile::UpdateFile()
{
    if (!FDirty) {
        FError = {};
        return true;
    }
    const qint64 started = WallClockNs();
    TReplaceTarget target;
    // Looked at again now: what is at the path may have changed since it
    // was read. A file that was there and not read stays as it is too, or
    // its contents would be lost to the few keys written.
    TFileProblem why = FindReplaceTarget(QFile::encodeName(FFileName), MaxFileBytes, target);
    if (why.IsNone() && !target.Missing)
        why = FUnfit;
    if (!why.IsNone())
        return Failed(why);
    const QByteArray out = FData->Render();
    struct stat written;
    why = ReplaceFile(target, out, written);
    if (why.Kind == TFileFault::FolderNotSynced) {
        // The new file is in place, and what a later reader finds there; the
        // write is still told as failed, for it may not outlast a power cut.
        Kept.removeIf([&](const TKept &k) { return k.Stamp.SameFile(StampOf(target.Checked)); });
        return Failed(why);
    }
    if (!why.IsNone())
        // The kept form stays the one of the file on disk, which the failed
        // write left as it was; only this object holds the pending changes.
        return Failed(why);
    FDirty = false;
    FFailedAsIs = false;
    FError = {};
    // What was written is what the file holds now: the next reader takes it
    // as it is, without parsing the file again. The file that was replaced
    // is gone from this path.
    if (!target.Missing)
        Kept.removeIf([&](const TKept &k) { return k.Stamp.SameFile(StampOf(target.Checked)); });
    Keep({StampOf(written), HashBytes(out), started, FData});
    FOwnData = false;
    return true;
}

void TIniFile::Changed()
{
    FDirty = true;
    FFailedAsIs = false;
}

bool TIniFile::Failed(const TFileProblem &why)
{
    FError = why;
    FFailedAsIs = true;
    std::fprintf(stderr, "tolvenar: could not write the settings file %s: %s\n", qPrintable(FFileName),
                 qPrintable(FError.Text()));
    return false;
}
