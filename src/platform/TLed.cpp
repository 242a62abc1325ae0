#include "platform/TLed.h"
#include <QPainter>

TLed::TLed(QWidget *parent) : QWidget(parent)
{
    // It fills its whole rectangle, so a new colour repaints the LED alone
    // and not the panel behind it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TLed::setCaption(const QString &c)
{
    if (c == FCaption)
        return;
    FCaption = c;
    update();
}

void TLed::setColor(TColor c)
{
    if (c == FColour)
        return;
    FColour = c;
    update();
}

void TLed::setTextColour(int c)
{
    if (TColor(c) == FTextColour)
        return;
    FTextColour = TColor(c);
    update();
}

void TLed::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(FColour));
    p.setPen(ToQColor(0x202020));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(ToQColor(FTextColour));
    FCaptionText.Draw(p, rect(), FCaption, font());
}
