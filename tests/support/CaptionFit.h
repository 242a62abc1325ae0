#pragma once
// Whether every text of a window is drawn whole: the captions of tiles,
// buttons, keys and LEDs, group-box titles, labels and list entries, each
// measured in its own font against the room its control gives it, a few
// pixels clear of the control's side edges; tiles of one row or one group
// share one caption font and border; no text is set smaller than one step
// below its size class's standard font; and every control lies inside its
// parent. Controls hidden in the layout (panels and groups shown in turn)
// are measured too.
#include "platform/TBCPanel.h"
#include "platform/TLed.h"
#include "shared/Global.h"
#include "support/TileFit.h"
#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QtMath>
#include <algorithm>

namespace CaptionFit {

// The rows of a test that runs once per window size class (column "width"):
// 480 keeps the design fonts at full size, the others restyle and scale.
inline void SizeClassRows()
{
    QTest::addColumn<int>("width");
    for (int w : {480, 600, 800, 1024, 1280})
        QTest::addRow("%d", w) << w;
}

// The smallest text any window may show, in pixels: 7 points, the smallest
// font the size classes give any text (the memo's at 600).
inline int SmallestPixels()
{
    QFont f;
    f.setPointSize(7);
    return QFontInfo(f).pixelSize();
}

inline QString Name(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
}

inline void Floor(QStringList &cut, const QWidget *w, const QFont &font, const QString &text)
{
    const int px = QFontInfo(font).pixelSize();
    if (!text.isEmpty() && px < SmallestPixels())
        cut << QString("%1 \"%2\": font %3 px, smaller than %4 px").arg(Name(w), text).arg(px).arg(SmallestPixels());
}

// Width: the text's advance against the room beside it.
inline void Wide(QStringList &cut, const QWidget *w, const QString &text, int needed, int room)
{
    if (!text.isEmpty() && needed > room)
        cut << QString("%1 \"%2\": needs %3 px wide, has %4").arg(Name(w), text).arg(needed).arg(room);
}

// Height of a wrapped text: its lines against the room.
inline void Tall(QStringList &cut, const QWidget *w, const QString &text, int needed, int room)
{
    if (!text.isEmpty() && needed > room)
        cut << QString("%1 \"%2\": needs %3 px high, has %4").arg(Name(w), text).arg(needed).arg(room);
}

// Height of a one-line text: the rows its letters cover, with the line
// placed at lineTop, must lie within the rows top to bottom (bottom
// excluded). Letters, not the line's full ascent and descent: a line box
// may reach over a border its letters keep clear of.
inline void Rows(QStringList &cut, const QWidget *w, const QFontMetricsF &fm, const QString &text, qreal lineTop,
                 qreal top, qreal bottom)
{
    if (text.isEmpty())
        return;
    const QRectF ink = fm.tightBoundingRect(text);
    const qreal baseline = lineTop + fm.ascent();
    // Half a pixel for the rounding of the line's place.
    if (baseline + ink.top() < top - 0.5 || baseline + ink.bottom() > bottom + 0.5)
        cut << QString("%1 \"%2\": letters on rows %3 to %4, room on rows %5 to %6")
                   .arg(Name(w), text)
                   .arg(qFloor(baseline + ink.top()))
                   .arg(qCeil(baseline + ink.bottom()))
                   .arg(qRound(top))
                   .arg(qRound(bottom));
}

inline qreal LineTop(Qt::Alignment align, qreal top, qreal height, qreal lineHeight)
{
    if (align & Qt::AlignBottom)
        return top + height - lineHeight;
    if (align & Qt::AlignVCenter)
        return top + (height - lineHeight) / 2;
    return top;
}

// A control laid out in the window, not a part of a compound control (the
// viewport of a list, the edit of a spin box, the arrows of an up/down).
inline bool Designed(const QWidget *w, const QWidget *window)
{
    const QWidget *p = w->parentWidget();
    return !w->isWindow() && p &&
           (p == window || qobject_cast<const QGroupBox *>(p) || p->metaObject() == &QFrame::staticMetaObject);
}

inline void Tile(QStringList &cut, TBCPanel *t)
{
    QString why;
    if (!CaptionFits(t, &why))
        cut << why;
    Floor(cut, t, t->ShownCaption().Font, t->Caption());
}

inline void Label(QStringList &cut, const QLabel *l)
{
    const QString text = l->text();
    if (text.isEmpty())
        return;
    const QFontMetrics fm(l->font());
    const QRect cr = l->contentsRect();
    const Qt::Alignment align = l->alignment();
    const QSize needed = l->wordWrap() ? fm.boundingRect(QRect(0, 0, cr.width(), 100000),
                                                         int(align & Qt::AlignHorizontal_Mask) | Qt::TextWordWrap, text)
                                             .size()
                                       : fm.size(0, text);
    // A label leaves its clearance at the side its text runs towards: both
    // for a centred one.
    const int sides = (align & Qt::AlignHCenter) ? 2 : 1;
    Wide(cut, l, text, needed.width(), cr.width() - sides * TextClearance);
    if (l->wordWrap() || text.contains('\n'))
        Tall(cut, l, text, needed.height(), cr.height());
    else
        Rows(cut, l, QFontMetricsF(l->font()), text,
             LineTop(align, cr.top(), cr.height(), QFontMetricsF(l->font()).height()), cr.top(), cr.bottom() + 1);
    Floor(cut, l, l->font(), text);
    // The text, with its clearance, must not run into a neighbour.
    QRect drawn = QStyle::alignedRect(l->layoutDirection(), align, needed.boundedTo(cr.size()), cr);
    drawn = drawn.translated(l->pos()).adjusted(-TextClearance, 0, TextClearance, 0);
    for (const QObject *o : l->parentWidget()->children()) {
        auto *s = qobject_cast<const QWidget *>(o);
        if (s && s != l && !s->isHidden() && !s->isWindow() && s->geometry().intersects(drawn))
            cut << QString("%1 \"%2\": runs into %3").arg(Name(l), text, Name(s));
    }
}

// The first row of a group box's frame line at its top, as the box draws it
// (found right of any title, clear of the rounded corner); -1 for none.
inline int FrameTop(const QGroupBox *box)
{
    QImage drawn(box->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    // The box alone: neither its window's background nor its children.
    const_cast<QGroupBox *>(box)->render(&drawn, QPoint(), QRegion(), {});
    const int x = box->width() - 8;
    for (int y = 0; x >= 0 && y < drawn.height(); ++y)
        if (qAlpha(drawn.pixel(x, y)) != 0)
            return y;
    return -1;
}

inline void GroupTitle(QStringList &cut, const QGroupBox *g)
{
    const QString title = g->title();
    if (title.isEmpty())
        return;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = title;
    opt.lineWidth = 1;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    opt.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    const QFontMetrics fm(g->font());
    const QSize needed(fm.horizontalAdvance(title), fm.height());
    // Room to the right frame, and down to the first control under the title.
    int bottom = g->height();
    for (const QObject *o : g->children()) {
        auto *c = qobject_cast<const QWidget *>(o);
        if (c && !c->isWindow() && c->x() < label.left() + needed.width() && c->geometry().right() >= label.left())
            bottom = std::min(bottom, c->y());
    }
    Wide(cut, g, title, needed.width(), g->width() - label.left() - TextClearance - 1);
    // A group inside a group keeps its title below the outer one's frame
    // line, a row clear of it.
    int top = 0;
    if (auto outer = qobject_cast<const QGroupBox *>(g->parentWidget()))
        top = std::max(0, FrameTop(outer) + 2 - g->y());
    const QFontMetricsF fmf(g->font());
    Rows(cut, g, fmf, title, LineTop(Qt::AlignVCenter, label.top(), label.height(), fmf.height()), top, bottom);
    Floor(cut, g, g->font(), title);
}

inline void Button(QStringList &cut, const QAbstractButton *b)
{
    if (b->text().isEmpty())
        return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    if (auto pb = qobject_cast<const QPushButton *>(b); pb && pb->isFlat())
        opt.features |= QStyleOptionButton::Flat;
    const QRect c = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    const QFontMetrics fm(b->font());
    const QString shown = QString(b->text()).remove('&');
    Wide(cut, b, shown, fm.horizontalAdvance(shown), c.width() - 2 * TextClearance);
    const QFontMetricsF fmf(b->font());
    Rows(cut, b, fmf, shown, LineTop(Qt::AlignVCenter, c.top(), c.height(), fmf.height()), c.top(), c.bottom() + 1);
    Floor(cut, b, b->font(), shown);
}

inline void Led(QStringList &cut, const TLed *l)
{
    // The LED draws a one-pixel outline and its caption centred on one
    // line; the letters keep a pixel clear of the outline.
    const QFontMetricsF fm(l->font());
    const QString text = l->Caption();
    Wide(cut, l, text, qCeil(fm.horizontalAdvance(text)), l->width() - 2 - 2 * TextClearance);
    Rows(cut, l, fm, text, LineTop(Qt::AlignVCenter, 0, l->height(), fm.height()), 2, l->height() - 2);
    Floor(cut, l, l->font(), text);
}

inline void List(QStringList &cut, const QListWidget *lw)
{
    // Measured from the list's own size, so that lists of groups shown in
    // turn (never laid out yet) count too; a list with more lines than it
    // shows gives a scroll bar's width away.
    const QFontMetrics fm(lw->font());
    int room = lw->contentsRect().width() - 8;
    if (lw->count() * std::max(1, lw->sizeHintForRow(0)) > lw->contentsRect().height())
        room -= lw->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lw);
    for (int i = 0; i < lw->count(); ++i) {
        Wide(cut, lw, lw->item(i)->text(), fm.horizontalAdvance(lw->item(i)->text()), room);
        Floor(cut, lw, lw->font(), lw->item(i)->text());
    }
}

// Tiles side by side (one parent, one top) and tiles of one group box share
// one caption font and border.
inline void OneLook(QStringList &cut, const QWidget *window)
{
    auto look = [](const TBCPanel *t) {
        return QString("%1 px%2, border %3")
            .arg(t->CaptionFont().pixelSize())
            .arg(t->CaptionFont().bold() ? " bold" : "")
            .arg(t->BorderWidth());
    };
    QMap<QPair<const QWidget *, int>, const TBCPanel *> rows;
    QMap<const QWidget *, const TBCPanel *> groups;
    for (const TBCPanel *t : window->findChildren<TBCPanel *>()) {
        if (!Designed(t, window))
            continue;
        const QWidget *p = t->parentWidget();
        const TBCPanel *&first = rows[{p, t->y()}];
        bool rowAlike = true;
        if (!first)
            first = t;
        else if (look(first) != look(t)) {
            cut << QString("%1: %2 unlike %3 beside it: %4").arg(Name(t), look(t), Name(first), look(first));
            rowAlike = false;
        }
        if (!qobject_cast<const QGroupBox *>(p))
            continue;
        const TBCPanel *&inGroup = groups[p];
        if (!inGroup)
            inGroup = t;
        else if (rowAlike && look(inGroup) != look(t))
            cut << QString("%1: %2 unlike %3 in %4: %5").arg(Name(t), look(t), Name(inGroup), Name(p), look(inGroup));
    }
}

// The texts that are not drawn whole, one line each ("control "text": needs
// WxH, has WxH" and the like); empty when all are.
inline QStringList CutCaptions(const QWidget *window)
{
    QStringList cut;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!Designed(w, window))
            continue;
        const QWidget *p = w->parentWidget();
        if (!p->rect().contains(w->geometry()))
            cut << QString("%1 outside %2").arg(Name(w), p == window ? QString("the window") : Name(p));
        if (auto l = qobject_cast<const QLabel *>(w))
            Label(cut, l);
        else if (auto b = qobject_cast<const QAbstractButton *>(w))
            Button(cut, b);
        else if (auto g = qobject_cast<const QGroupBox *>(w))
            GroupTitle(cut, g);
        else if (auto t = qobject_cast<TBCPanel *>(w))
            Tile(cut, t);
        else if (auto led = qobject_cast<const TLed *>(w))
            Led(cut, led);
        else if (auto lw = qobject_cast<const QListWidget *>(w))
            List(cut, lw);
    }
    OneLook(cut, window);
    return cut;
}

} // namespace CaptionFit
