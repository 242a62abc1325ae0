#pragma once
// Whether every caption of a window has room: the texts of labels, buttons,
// group boxes, tiles and list entries fit their controls, and every control
// lies inside its parent.
#include "platform/TBCPanel.h"
#include "support/TileFit.h"
#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QStringList>
#include <QTest>

namespace CaptionFit {

// The rows of a test that runs once per window size class (column "width").
inline void SizeClassRows()
{
    QTest::addColumn<int>("width");
    for (int w : {600, 800, 1024, 1280})
        QTest::addRow("%d", w) << w;
}

inline void Check(QStringList &cut, const QWidget *w, const QFont &font, const QString &text, int room, int height)
{
    const QFontMetrics fm(font);
    if (fm.horizontalAdvance(text) > room || fm.height() > height)
        cut << QString("%1 \"%2\": %3x%4 in %5x%6")
                   .arg(w->objectName(), text)
                   .arg(fm.horizontalAdvance(text))
                   .arg(fm.height())
                   .arg(room)
                   .arg(height);
}

// The captions that do not fit, one line each; empty when all fit.
inline QStringList CutCaptions(const QWidget *window)
{
    QStringList cut;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (w->isHidden() || w->isWindow())
            continue;
        const QWidget *p = w->parentWidget();
        if (p && p != window && !p->rect().contains(w->geometry()) && !qobject_cast<const QListWidget *>(p) &&
            p->objectName() != "qt_scrollarea_viewport")
            cut << QString("%1 outside %2").arg(w->objectName(), p->objectName());
        if (p == window && !window->rect().contains(w->geometry()))
            cut << QString("%1 outside the window").arg(w->objectName());
        if (auto l = qobject_cast<const QLabel *>(w))
            Check(cut, w, l->font(), l->text(), l->contentsRect().width(), l->height());
        else if (auto b = qobject_cast<const QAbstractButton *>(w); b && !b->text().isEmpty())
            Check(cut, w, b->font(), b->text(), b->width() - 8, b->height());
        else if (auto g = qobject_cast<const QGroupBox *>(w))
            Check(cut, w, g->font(), g->title(), g->width() - 16, g->height());
        else if (auto t = qobject_cast<const TBCPanel *>(w)) {
            // Tiles wrap their captions at word boundaries, as they draw them.
            QString why;
            if (!CaptionFits(t, &why))
                cut << why;
        } else if (auto lw = qobject_cast<const QListWidget *>(w))
            for (int i = 0; i < lw->count(); ++i)
                Check(cut, w, lw->font(), lw->item(i)->text(), lw->viewport()->width() - 8, lw->height());
    }
    return cut;
}

} // namespace CaptionFit
