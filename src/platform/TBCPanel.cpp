#include "platform/TBCPanel.h"
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TBCPanel::TBCPanel(QWidget *parent) : QWidget(parent)
{
    FCaptionFont = font();
    FCaptionFont.setPixelSize(12);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The idle grey, as every layout starts its tiles.
    Gradient1 = {0x666666, 0xBBBBBB};
    Gradient2 = {0xBBBBBB, 0x666666};
}

void TBCPanel::setCaption(const QString &c)
{
    if (c == FCaption)
        return;
    FCaption = c;
    update();
}

void TBCPanel::setFontHeight(int px)
{
    if (px <= 0 || px == FCaptionFont.pixelSize())
        return;
    FCaptionFont.setPixelSize(px);
    update();
}

void TBCPanel::setFontBold(bool b)
{
    if (b == FCaptionFont.bold())
        return;
    FCaptionFont.setBold(b);
    update();
}

void TBCPanel::setCaptionFont(const QFont &f)
{
    if (f == FCaptionFont)
        return;
    FCaptionFont = f;
    update();
}

void TBCPanel::setRounding(int r)
{
    r = std::max(0, r);
    if (r == FRounding)
        return;
    FRounding = r;
    update();
}

void TBCPanel::setBorderWidth(int w)
{
    w = std::max(0, w);
    if (w == FBorderWidth)
        return;
    FBorderWidth = w;
    update();
}

void TBCPanel::setBorderColour(TColor c)
{
    if (c == FBorderColour)
        return;
    FBorderColour = c;
    update();
}

void TBCPanel::setTextColour(int c)
{
    if (TColor(c) == FTextColour)
        return;
    FTextColour = TColor(c);
    update();
}

void TBCPanel::setColour1(int c)
{
    setGradients({Gradient1.StartColor, TColor(c)}, {TColor(c), Gradient2.EndColor});
}

void TBCPanel::setColour2(int c)
{
    setGradients({TColor(c), Gradient1.EndColor}, {Gradient2.StartColor, TColor(c)});
}

void TBCPanel::setGradients(const TGradientPart &g1, const TGradientPart &g2)
{
    // The gradients are public (the press effect swaps them in place), so
    // the comparison is with what they hold now, not with the last call.
    if (g1 == Gradient1 && g2 == Gradient2)
        return;
    Gradient1 = g1;
    Gradient2 = g2;
    update();
}

void TBCPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, FRounding > 0);
    const QRectF r = rect();
    // A whole pixel row, so that the two fills meet without a blended line.
    const qreal seam = qRound(r.height() * 0.35);

    QPainterPath shape;
    if (FRounding > 0)
        shape.addRoundedRect(r, FRounding, FRounding);
    else
        shape.addRect(r);

    QLinearGradient top(0, 0, 0, seam);
    top.setColorAt(0, ToQColor(Gradient1.StartColor));
    top.setColorAt(1, ToQColor(Gradient1.EndColor));
    QLinearGradient bottom(0, seam, 0, r.height());
    bottom.setColorAt(0, ToQColor(Gradient2.StartColor));
    bottom.setColorAt(1, ToQColor(Gradient2.EndColor));

    p.setClipPath(shape);
    p.fillRect(QRectF(0, 0, r.width(), seam), top);
    p.fillRect(QRectF(0, seam, r.width(), r.height() - seam), bottom);
    p.setClipping(false);

    if (FBorderWidth > 0) {
        QPen pen(ToQColor(FBorderColour));
        pen.setWidth(FBorderWidth);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const qreal h = FBorderWidth / 2.0;
        const QRectF br = r.adjusted(h, h, -h, -h);
        if (FRounding > 0)
            p.drawRoundedRect(br, FRounding, FRounding);
        else
            p.drawRect(br);
    }

    p.setFont(FCaptionFont);
    p.setPen(ToQColor(FTextColour));
    // Plain text: no mnemonics, no markup.
    p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextWordWrap, FCaption);
}

void TBCPanel::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    FPressed = true;
    emit OnMouseDown(this);
}

void TBCPanel::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !FPressed) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    FPressed = false;
    if (rect().contains(e->position().toPoint()))
        emit OnClick(this);
}
