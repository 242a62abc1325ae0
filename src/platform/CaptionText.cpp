#include "platform/CaptionText.h"
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <QtMath>
#include <optional>

namespace {

// Characters of word from its start that fit in width, at least one (a line
// that cannot hold even that holds it anyway), never half of a pair.
qsizetype FittingPrefix(const QString &word, const QFontMetricsF &fm, qreal width)
{
    qsizetype n = 1;
    if (word.size() > 1 && word[0].isHighSurrogate())
        n = 2;
    while (n < word.size()) {
        const qsizetype next = n + (word[n].isHighSurrogate() && n + 1 < word.size() ? 2 : 1);
        if (fm.horizontalAdvance(word.left(next)) > width)
            break;
        n = next;
    }
    return n;
}

// The caption's lines in fm, each within width: greedy, a line as full as
// the words allow. A word wider than a line fails the wrap, unless
// breakWords lets it go on the next line at any character.
std::optional<QStringList> Wrap(const QString &text, const QFontMetricsF &fm, qreal width, bool breakWords)
{
    QStringList lines;
    QString line;
    for (QStringView w : QStringView(text).tokenize(u' ', Qt::SkipEmptyParts)) {
        QString word = w.toString();
        const QString joined = line.isEmpty() ? word : line + u' ' + word;
        if (fm.horizontalAdvance(joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines << line;
        line.clear();
        if (fm.horizontalAdvance(word) > width) {
            if (!breakWords)
                return std::nullopt;
            // As few pieces as the line allows, of about equal length: an
            // even break reads better than a full line and a stub.
            QStringList pieces;
            for (QString rest = word; !rest.isEmpty();) {
                const qsizetype n = FittingPrefix(rest, fm, width);
                pieces << rest.left(n);
                rest = rest.mid(n);
            }
            const qsizetype even = (word.size() + pieces.size() - 1) / pieces.size();
            QStringList balanced;
            for (qsizetype i = 0; i < word.size(); i += even)
                balanced << word.mid(i, even);
            bool fits = balanced.size() == pieces.size();
            for (const QString &piece : balanced)
                fits = fits && fm.horizontalAdvance(piece) <= width && !piece.back().isHighSurrogate();
            if (fits)
                pieces = balanced;
            word = pieces.takeLast();
            lines << pieces;
        }
        line = word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// Whether lines, centred one under the other in a room height high, lie
// within it, their letters CaptionLetterClearance rows clear of its top and
// bottom. Letters, as drawn, may reach past a line's ascent or descent (a
// "g" below it), and a line lands on whole pixel rows: half a row more.
bool Fits(const QStringList &lines, const QFontMetricsF &fm, qreal height)
{
    const qreal block = qreal(lines.size()) * fm.height();
    if (lines.isEmpty() || block > height)
        return false;
    const qreal top = (height - block) / 2;
    const qreal firstBaseline = top + fm.ascent();
    const qreal lastBaseline = firstBaseline + qreal(lines.size() - 1) * fm.height();
    const qreal inkTop = firstBaseline + fm.tightBoundingRect(lines.first()).top() - 0.5;
    const qreal inkBottom = lastBaseline + fm.tightBoundingRect(lines.last()).bottom() + 0.5;
    return inkTop >= CaptionLetterClearance && inkBottom <= height - CaptionLetterClearance;
}

// The first of sizes at which the caption, wrapped at blanks only, fits the
// room.
std::optional<TCaptionFit> WholeWords(const QString &text, const QList<QFont> &sizes, const QSizeF &room)
{
    for (const QFont &f : sizes) {
        const QFontMetricsF fm(f);
        if (const auto lines = Wrap(text, fm, room.width(), false); lines && Fits(*lines, fm, room.height()))
            return TCaptionFit{f, *lines, true};
    }
    return std::nullopt;
}

// The caption broken inside its words as well, in as few lines as any of
// sizes allows, at the largest size that gives that few (a word cut in two at
// a middling size reads better than in three at a large one).
std::optional<TCaptionFit> Broken(const QString &text, const QList<QFont> &sizes, const QSizeF &room)
{
    std::optional<TCaptionFit> broken;
    for (const QFont &f : sizes) {
        const QFontMetricsF fm(f);
        const auto lines = Wrap(text, fm, room.width(), true);
        if (Fits(*lines, fm, room.height()) && (!broken || lines->size() < broken->Lines.size()))
            broken = TCaptionFit{f, *lines, true};
    }
    return broken;
}

// What of text follows the lines before: its words as Wrap reads them (one
// blank between two), less the characters those lines hold.
QString TextFrom(const QString &text, const QStringList &before)
{
    qsizetype skip = 0;
    for (const QString &line : before)
        skip += line.size() - line.count(u' ');
    QString words;
    for (QStringView w : QStringView(text).tokenize(u' ', Qt::SkipEmptyParts)) {
        if (!words.isEmpty())
            words += u' ';
        words += w;
    }
    qsizetype i = 0;
    for (; i < words.size() && skip > 0; ++i)
        if (words[i] != u' ')
            --skip;
    while (i < words.size() && words[i] == u' ')
        ++i;
    return words.mid(i);
}

} // namespace

TCaptionFit FitCaption(const QString &text, const QFont &font, const QSizeF &room)
{
    TCaptionFit fit{font, {}, true};
    if (text.trimmed().isEmpty())
        return fit;
    // The tile's own font, then whole points below it: those down to the
    // floor, where a word is broken before the font gets smaller, and those
    // below it, for a caption that even broken does not fit there.
    const qreal own = QFontInfo(font).pointSizeF();
    const qreal floor = std::max(own * CaptionFloorShare, qreal(SmallestCaptionPoints));
    QList<QFont> upper = {font}, lower;
    for (int points = qCeil(own - 0.01) - 1; points >= SmallestCaptionPoints; --points) {
        QFont f = font;
        f.setPointSize(points);
        (points >= floor - 0.01 ? upper : lower) << f;
    }
    if (const auto found = WholeWords(text, upper, room))
        return *found;
    if (const auto found = Broken(text, upper, room))
        return *found;
    if (const auto found = WholeWords(text, lower, room))
        return *found;
    if (const auto found = Broken(text, lower, room))
        return *found;
    // Too long even so: elided after the last line that fits, in the
    // smallest size.
    const QFont f = lower.isEmpty() ? upper.last() : lower.last();
    const QFontMetricsF fm(f);
    QStringList lines = *Wrap(text, fm, room.width(), true);
    // As many lines as the room holds, the last of them elided.
    qsizetype keep = lines.size();
    while (keep > 1 && !Fits(lines.mid(0, keep), fm, room.height()))
        --keep;
    if (keep == lines.size())
        return {f, lines, true}; // too big for the room whatever is done
    // The text from the last kept line on, with the blanks it has there and
    // no other: a break inside a word is no blank.
    const QString rest = TextFrom(text, lines.mid(0, keep - 1));
    lines = lines.mid(0, keep - 1);
    // The font's own eliding measures a little differently from the lines
    // (a fraction of a pixel over, at times): narrowed until it holds.
    QString last;
    for (qreal width = room.width(); width > 0; width -= 1) {
        last = fm.elidedText(rest + QChar(0x2026), Qt::ElideRight, width);
        if (fm.horizontalAdvance(last) <= room.width())
            break;
    }
    lines << last;
    return {f, lines, false};
}

const TCaptionFit &TFittedCaption::Fit(const QString &text, const QFont &font, const QSizeF &room)
{
    if (FValid && room == FRoom && text == FText && font == FFont)
        return FFit;
    FText = text;
    FFont = font;
    FRoom = room;
    FFit = FitCaption(text, font, room);
    FLines.clear();
    for (const QString &line : FFit.Lines) {
        QStaticText s(line);
        s.setTextFormat(Qt::PlainText);
        s.prepare(QTransform(), FFit.Font);
        FLines.push_back(s);
    }
    FLineHeight = QFontMetricsF(FFit.Font).height();
    FValid = true;
    ++FFits;
    return FFit;
}

void TFittedCaption::Draw(QPainter &p, const QRectF &area) const
{
    if (FLines.empty())
        return;
    p.setFont(FFit.Font);
    qreal y = area.top() + (area.height() - FLineHeight * qreal(FLines.size())) / 2;
    for (const QStaticText &s : FLines) {
        p.drawStaticText(QPointF(area.left() + (area.width() - s.size().width()) / 2, y), s);
        y += FLineHeight;
    }
}

void TCaptionText::Draw(QPainter &p, const QRectF &area, const QString &text, const QFont &font)
{
    if (text.isEmpty())
        return;
    if (!FValid || text != FText || font != FFont) {
        FText = text;
        FFont = font;
        FLayout.setText(text);
        FLayout.setTextFormat(Qt::PlainText);
        FLayout.setTextOption(QTextOption(Qt::AlignHCenter));
        FLayout.setTextWidth(-1);
        FLayout.prepare(QTransform(), font);
        FValid = true;
    }
    p.setFont(font);
    const QSizeF size = FLayout.size();
    p.drawStaticText(
        QPointF(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2),
        FLayout);
}
