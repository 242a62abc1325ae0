#pragma once
// Whether every list a window shows draws whole rows only: no row cut at the
// list's lower edge (a row is drawn whole or not at all), no horizontal
// scroll bar laid over the rows, and no row drawn wider than the room the
// list shows, so that an entry too long for it is elided in place ("…")
// instead of running on under the frame. The rows are taken as the list
// paints them, not as its layout places them.
#include <QAbstractItemView>
#include <QFontMetrics>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

namespace ListFit {

inline QString Name(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
}

// Paints as the list's own delegate does and keeps the rectangle each row is
// painted in.
class TRecordingDelegate : public QStyledItemDelegate
{
public:
    explicit TRecordingDelegate(QAbstractItemDelegate *painter) : FPainter(painter) {}
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        Painted.append({index.row(), option.rect});
        FPainter->paint(p, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return FPainter->sizeHint(option, index);
    }
    mutable QList<QPair<int, QRect>> Painted;

private:
    QAbstractItemDelegate *FPainter;
};

// The rows as the list paints them now: row number and rectangle.
inline QList<QPair<int, QRect>> PaintedRows(QListWidget *lw)
{
    QPointer<QAbstractItemDelegate> own = lw->itemDelegate();
    TRecordingDelegate recording(own);
    lw->setItemDelegate(&recording);
    lw->viewport()->repaint();
    lw->setItemDelegate(own);
    return recording.Painted;
}

// The faults of one list, one line for each kind.
inline void Rows(QStringList &cut, QListWidget *lw)
{
    const QRect shown = lw->viewport()->rect();
    if (lw->horizontalScrollBar()->isVisibleTo(lw))
        cut << QString("%1: horizontal scroll bar over its rows").arg(Name(lw));
    if (lw->textElideMode() != Qt::ElideRight)
        cut << QString("%1: long entries are not elided at their end").arg(Name(lw));
    QStringList partial;
    QStringList wide;
    for (const auto &[row, r] : PaintedRows(lw)) {
        const QString text = lw->item(row)->text();
        if (r.intersects(shown) && (r.top() < shown.top() || r.bottom() > shown.bottom()))
            partial << QString("\"%1\" on rows %2 to %3").arg(text).arg(r.top()).arg(r.bottom());
        if (r.left() < shown.left() || r.right() > shown.right())
            wide << QString("\"%1\" %2 px").arg(text).arg(r.width());
    }
    if (!partial.isEmpty())
        cut << QString("%1: row %2 cut by the edge, the list shows rows %3 to %4")
                   .arg(Name(lw), partial.join(", "))
                   .arg(shown.top())
                   .arg(shown.bottom());
    if (!wide.isEmpty())
        cut << QString("%1: %2 rows drawn wider than the %3 px it shows (%4)")
                   .arg(Name(lw))
                   .arg(wide.size())
                   .arg(shown.width())
                   .arg(wide.first());
}

// The faults of every list the window shows.
inline QStringList CutRows(QWidget *window)
{
    QStringList cut;
    for (QListWidget *lw : window->findChildren<QListWidget *>())
        if (lw->isVisibleTo(window))
            Rows(cut, lw);
    return cut;
}

// How many entries of the lists the window shows are too wide for their
// list, and so shown elided.
inline int Elided(const QWidget *window)
{
    int n = 0;
    for (const QListWidget *lw : window->findChildren<QListWidget *>()) {
        if (!lw->isVisibleTo(window))
            continue;
        const QFontMetrics fm(lw->font());
        for (int i = 0; i < lw->count(); ++i)
            if (fm.horizontalAdvance(lw->item(i)->text()) > lw->viewport()->width())
                ++n;
    }
    return n;
}

} // namespace ListFit
