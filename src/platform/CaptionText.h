#pragma once
#include <QFont>
#include <QRectF>
#include <QStaticText>
#include <QString>

class QPainter;

// A caption centred in an area, laid out once and drawn again from the
// layout until its text, font or width changes: tiles and LEDs repaint for a
// new colour far more often than for a new caption. Plain text only.
class TCaptionText
{
public:
    // Draws text centred in area; wrapped at word boundaries when wrap is set.
    void Draw(QPainter &p, const QRectF &area, const QString &text, const QFont &font, bool wrap);

private:
    QStaticText FLayout;
    QString FText;
    QFont FFont;
    qreal FWidth = -1;
    bool FWrap = false;
    bool FValid = false;
};
