#include "platform/CaptionText.h"
#include <QPainter>
#include <QTextOption>

void TCaptionText::Draw(QPainter &p, const QRectF &area, const QString &text, const QFont &font, bool wrap)
{
    if (text.isEmpty())
        return;
    if (!FValid || text != FText || wrap != FWrap || area.width() != FWidth || font != FFont) {
        FText = text;
        FFont = font;
        FWrap = wrap;
        FWidth = area.width();
        FLayout.setText(text);
        FLayout.setTextFormat(Qt::PlainText);
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
        FLayout.setTextOption(option);
        FLayout.setTextWidth(wrap ? area.width() : -1);
        FLayout.prepare(QTransform(), font);
        FValid = true;
    }
    p.setFont(font);
    const QSizeF size = FLayout.size();
    const qreal x = wrap ? area.left() : area.left() + (area.width() - size.width()) / 2;
    p.drawStaticText(QPointF(x, area.top() + (area.height() - size.height()) / 2), FLayout);
}
