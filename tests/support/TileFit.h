#pragma once
// Whether a tile's caption is drawn whole inside it: every character shown
// (nothing elided), every line a clear margin from the tile's sides, the lines
// within the border top and bottom, and the letters as drawn (the pixels the
// caption changes) a row clear of the border.
#include "platform/TBCPanel.h"
#include <QFontMetrics>
#include <QImage>
#include <QString>
#include <QtMath>

// Pixels kept free between a text and the side edges of the room its control
// gives it (labels, buttons, LEDs, group titles).
constexpr int TextClearance = 3;
// A tile's caption keeps this many pixels from the tile's sides, border
// included: a tile is a rounded button whose caption reads as touching its
// border well before it does.
constexpr int TileClearance = 7;
// Rows kept free between a tile's border and the letters of its caption.
constexpr int TileEdgeRows = 2;

// The pixels a tile's caption covers: the tile drawn with and without it,
// compared. Empty for an empty caption.
inline QRect CaptionInk(TBCPanel *t)
{
    const QString caption = t->Caption();
    if (caption.isEmpty())
        return {};
    const QImage with = t->grab().toImage();
    t->setCaption(QString());
    const QImage without = t->grab().toImage();
    t->setCaption(caption);
    QRect ink;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// The caption's characters in the order shown, blanks left out: what a line
// break at a blank or inside a word leaves of the text.
inline QString Characters(const QString &text)
{
    return QString(text).remove(' ');
}

inline bool CaptionFits(TBCPanel *t, QString *why)
{
    const QString caption = t->Caption();
    if (caption.isEmpty())
        return true;
    // Drawn first: drawing it without its caption fits the tile afresh.
    const QRect ink = CaptionInk(t);
    const TCaptionFit shown = t->ShownCaption();
    const QFontMetrics fm(shown.Font);
    int wide = 0;
    for (const QString &line : shown.Lines)
        wide = std::max(wide, fm.horizontalAdvance(line));
    // The lines as drawn: one under the other at the font's exact height.
    int high = qCeil(qreal(shown.Lines.size()) * QFontMetricsF(shown.Font).height());
    const int edge = t->BorderWidth();
    const QRect room = t->rect().adjusted(TileClearance, edge, -TileClearance, -edge);
    const QRect letters = t->rect().adjusted(TileClearance, edge + TileEdgeRows, -TileClearance, -edge - TileEdgeRows);
    const bool whole = shown.Whole && Characters(shown.Lines.join(' ')) == Characters(caption);
    if (!whole) {
        // What the whole caption needs in that font, broken wherever it must.
        const QRect all =
            fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::AlignHCenter | Qt::TextWrapAnywhere, caption);
        wide = std::max(wide, all.width());
        high = std::max(high, all.height());
    }
    QStringList faults;
    if (wide > room.width() || high > room.height())
        faults << QString("needs %1x%2, has %3x%4").arg(wide).arg(high).arg(room.width()).arg(room.height());
    if (!whole)
        faults << QString("shows \"%1\"").arg(shown.Lines.join('|'));
    if (!ink.isEmpty() && !letters.contains(ink))
        faults << QString("letters on rows %1 to %2, columns %3 to %4, room on rows %5 to %6, columns %7 to %8")
                      .arg(ink.top())
                      .arg(ink.bottom())
                      .arg(ink.left())
                      .arg(ink.right())
                      .arg(letters.top())
                      .arg(letters.bottom())
                      .arg(letters.left())
                      .arg(letters.right());
    if (faults.isEmpty())
        return true;
    if (why)
        *why = QString("%1 \"%2\" %3").arg(t->objectName(), caption, faults.join(", "));
    return false;
}
