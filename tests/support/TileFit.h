#pragma once
// Whether a tile's caption is drawn whole inside it, in the tile's own
// caption font, wrapped at word boundaries as the tile draws it, clear of
// its border.
#include "platform/TBCPanel.h"
#include <QFontMetrics>
#include <QString>

inline bool CaptionFits(const TBCPanel *t, QString *why)
{
    const int edge = t->BorderWidth();
    const QRect room = t->rect().adjusted(2 + edge, edge, -2 - edge, -edge);
    const QRect needed =
        QFontMetrics(t->CaptionFont()).boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, t->Caption());
    if (needed.width() <= room.width() && needed.height() <= room.height())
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
