#include "platform/TBCPanel.h"
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

TBCPanel::TBCPanel(QWidget *parent) : QWidget(parent)
{
    FCaptionFont = font();
    FCaptionFont.setPixelSize(12);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The idle grey, as every layout starts its tiles.
    Gradient1 = {0x666666, 0xBBBBBB};
    Gradient2 = {0xBBBBBB, 0x666666};
}

void TBCPanel::setCaption(const QString &c)
{
    if (c == FCaption)
        return;
    FCaption = c;
    // Fitted when next shown or asked for: a hidden tile renamed twice is
    // fitted once.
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

QRect TBCPanel::CaptionRoom() const
{
    return rect().adjusted(CaptionSideClearance, FBorderWidth, -CaptionSideClearance, -FBorderWidth);
}

const TCaptionFit &TBCPanel::ShownCaption() const
{
    return FShown.Fit(FCaption, FCaptionFont, CaptionRoom().size());
}

void TBCPanel::setSmallerAt(const QString &widths)
{
    if (widths == FSmallerAtText)
        return;
    FSmallerAtText = widths;
    FSmallerAt = SmallerAtWidths(widths);
}

QList<int> SmallerAtWidths(QStringView widths)
{
    QList<int> at;
    for (QStringView w : widths.tokenize(u' ', Qt::SkipEmptyParts))
        at << w.toInt();
    return at;
}

bool TBCPanel::SmallerAt(int appWidth) const
{
    return FSmallerAt.contains(appWidth);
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
    // The border takes from the caption's room: the next paint fits again.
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
    // Colours set while the tile is held are the ones it keeps, even when
    // they are those it shows already.
    FPressLook = false;
    if (g1 == Gradient1 && g2 == Gradient2)
        return;
    Gradient1 = g1;
    Gradient2 = g2;
    update();
}

void TBCPanel::SwapGradients()
{
    const bool pressLook = !FPressLook;
    setGradients({Gradient1.EndColor, Gradient1.StartColor}, {Gradient2.EndColor, Gradient2.StartColor});
    FPressLook = pressLook;
}

QPixmap TBCPanel::Face() const
{
    // Faces are shared by every tile of the same size and look (a window's
    // antenna tiles take turns at a handful of schemes), so a tile that
    // changes colour mostly finds its new face drawn already.
    const qreal dpr = devicePixelRatioF();
    // The look as the key, bytes as they are: no formatting on a repaint.
    const std::uint32_t look[] = {0x54424350, // "TBCP", apart from other users of the cache
                                  std::uint32_t(width()),
                                  std::uint32_t(height()),
                                  std::uint32_t(qRound(dpr * 100)),
                                  Gradient1.StartColor,
                                  Gradient1.EndColor,
                                  Gradient2.StartColor,
                                  Gradient2.EndColor,
                                  std::uint32_t(FRounding),
                                  std::uint32_t(FBorderWidth),
                                  FBorderColour};
    const QString key = QString::fromLatin1(reinterpret_cast<const char *>(look), qsizetype(sizeof look));
    QPixmap face;
    if (QPixmapCache::find(key, &face))
        return face;

    face = QPixmap(size() * dpr);
    face.setDevicePixelRatio(dpr);
    face.fill(Qt::transparent);
    QPainter p(&face);
    const QRectF r = rect();
    // A whole pixel row, so that the two fills meet without a blended line.
    const qreal seam = qRound(r.height() * 0.35);
    const QRectF upper(0, 0, r.width(), seam), lower(0, seam, r.width(), r.height() - seam);
    QLinearGradient top(0, 0, 0, seam);
    top.setColorAt(0, ToQColor(Gradient1.StartColor));
    top.setColorAt(1, ToQColor(Gradient1.EndColor));
    QLinearGradient bottom(0, seam, 0, r.height());
    bottom.setColorAt(0, ToQColor(Gradient2.StartColor));
    bottom.setColorAt(1, ToQColor(Gradient2.EndColor));
    if (FRounding > 0) {
        // Each half fills the rounded shape within its own rows.
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(r, FRounding, FRounding);
        p.setClipRect(upper);
        p.fillPath(shape, top);
        p.setClipRect(lower);
        p.fillPath(shape, bottom);
        p.setClipping(false);
    } else {
        p.fillRect(upper, top);
        p.fillRect(lower, bottom);
    }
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
    p.end();
    QPixmapCache::insert(key, face);
    return face;
}

const QPixmap &TBCPanel::Backdrop()
{
    // What the window shows behind the rounded corners: the parent's own
    // painting under the tile, without its other children. Taken once and
    // again after a move, a resize or a new palette or style.
    const qreal dpr = devicePixelRatioF();
    if (FBackdrop.isNull() || FBackdrop.size() != size() * dpr) {
        FBackdrop = QPixmap(size() * dpr);
        FBackdrop.setDevicePixelRatio(dpr);
        QWidget *parent = parentWidget();
        const QWidget *filler = parent ? parent : this;
        FBackdrop.fill(filler->palette().color(filler->backgroundRole()));
        if (parent)
            parent->render(&FBackdrop, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    }
    return FBackdrop;
}

void TBCPanel::paintEvent(QPaintEvent *)
{
    // The tile paints every pixel of its rectangle (WA_OpaquePaintEvent), so
    // a new look repaints the tile alone and not the window or group box
    // behind it; the corners come from the backdrop.
    QPainter p(this);
    if (FRounding > 0)
        p.drawPixmap(0, 0, Backdrop());
    p.drawPixmap(0, 0, Face());
    p.setPen(ToQColor(FTextColour));
    ShownCaption();
    FShown.Draw(p, rect());
}

void TBCPanel::moveEvent(QMoveEvent *e)
{
    FBackdrop = QPixmap();
    QWidget::moveEvent(e);
}

void TBCPanel::resizeEvent(QResizeEvent *e)
{
    FBackdrop = QPixmap();
    QWidget::resizeEvent(e);
}

void TBCPanel::changeEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::ParentChange:
        FBackdrop = QPixmap();
        break;
    default:
        break;
    }
    QWidget::changeEvent(e);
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
    // The press ends here, so does its look. A tap's own handler sets the
    // tile's colours after this; a hold that opens a prompt instead, or a
    // finger that slides off, would otherwise leave the tile looking held
    // for good, since nothing else draws it until its state changes.
    if (FPressLook)
        SwapGradients();
    if (rect().contains(e->position().toPoint()))
        emit OnClick(this);
}
