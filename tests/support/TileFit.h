#pragma once
// Whether a tile's caption is drawn whole inside it: in the tile's own
// caption font, wrapped at word boundaries over the width the tile draws it
// in, every line a clear margin from the tile's sides and the lines within
// the border top and bottom.
#include "platform/TBCPanel.h"
#include <QFontMetrics>
#include <QString>

// Pixels kept free between a text and the side edges of the room its control
// gives it (labels, buttons, LEDs, group titles).
constexpr int TextClearance = 3;
// A tile's caption keeps this many pixels from the tile's sides, border
// included: a tile is a rounded button whose caption reads as touching its
// border well before it does.
constexpr int TileClearance = 7;

inline bool CaptionFits(const TBCPanel *t, QString *why)
{
    const int edge = t->BorderWidth();
    const QRect room = t->rect().adjusted(TileClearance, edge, -TileClearance, -edge);
    // The tile wraps its caption over its width less 2 pixels at each side
    // (TBCPanel::paintEvent), so a line that fits there is drawn on one line
    // even where it leaves no room to the border.
    const QRect drawn = t->rect().adjusted(2, 0, -2, 0);
    const QRect needed =
        QFontMetrics(t->CaptionFont())
            .boundingRect(QRect(0, 0, drawn.width(), 100000), Qt::AlignHCenter | Qt::TextWordWrap, t->Caption());
    if (t->Caption().isEmpty() || (needed.width() <= room.width() && needed.height() <= room.height()))
        return true;
    if (why)
        *why = QString("%1 \"%2\" needs %3x%4, has %5x%6")
                   .arg(t->objectName(), t->Caption())
                   .arg(needed.width())
                   .arg(needed.height())
                   .arg(room.width())
                   .arg(room.height());
    return false;
}
