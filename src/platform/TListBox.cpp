#include "platform/TListBox.h"
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>

TListBox::TListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(SingleSelection);
    // A long entry is elided where the list ends instead of being laid out
    // at its full width under a scroll bar that would cover a row.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    // Scrolled by whole rows, the top row is always whole; FitRows keeps
    // the last one whole.
    setVerticalScrollMode(ScrollPerItem);
    setUniformItemSizes(true);
    // The room left blank under the last whole row reads as the list's own.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

int TListBox::StepRow(int row, int count, TUDBtnType button)
{
    if (button == btNext)
        return row > 0 ? row - 1 : row;
    return row < count - 1 ? row + 1 : row;
}

int TListBox::ItemIndex() const
{
    // The selection: the current row follows it (KeepCurrentOnChoice).
    const QList<QListWidgetItem *> chosen = selectedItems();
    return chosen.isEmpty() ? -1 : row(chosen.first());
}

void TListBox::SetItemIndex(int row)
{
    if (row < 0 || row >= count())
        row = -1;
    if (row == ItemIndex())
        return;
    const QSignalBlocker quiet(this);
    if (row >= 0) {
        setCurrentRow(row);
    } else {
        clearSelection();
        setCurrentIndex(QModelIndex());
    }
}

QString TListBox::ChosenText() const
{
    const int i = ItemIndex();
    return i < 0 ? QString() : item(i)->text();
}

void TListBox::Step(TUDBtnType button)
{
    const int from = ItemIndex();
    const int to = StepRow(from, count(), button);
    if (to != from)
        SetItemIndex(to);
}

void TListBox::SetItems(const QStringList &texts, int chosen)
{
    // The same entries again keep the list as it is, scrolled where it was.
    bool same = texts.size() == count();
    for (int i = 0; same && i < count(); ++i)
        same = item(i)->text() == texts[i];
    if (!same) {
        const QSignalBlocker quiet(this);
        clear();
        addItems(texts);
    }
    SetItemIndex(chosen);
}

// ---------------------------------------------------------------------------
// The operator's acts

void TListBox::Tap(QMouseEvent *event)
{
    // The view's own handling would choose at the press, raise nothing for a
    // tap on the chosen entry, clear the choice on a tap under the entries
    // and choose again at every entry a held finger passes.
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid())
        return;
    setFocus(Qt::MouseFocusReason);
    {
        const QScopedValueRollback acting(FActing, true);
        setCurrentRow(at.row());
    }
    emit OnClick(this);
}

void TListBox::mousePressEvent(QMouseEvent *event)
{
    Tap(event);
}

void TListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    Tap(event);
}

void TListBox::mouseReleaseEvent(QMouseEvent *) {}

void TListBox::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() == Qt::NoButton)
        QListWidget::mouseMoveEvent(event);
}

void TListBox::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Ctrl+Space would take the choice away.
    if ((key == Qt::Key_Space || key == Qt::Key_Select) && (event->modifiers() & Qt::ControlModifier))
        return;
    const int before = ItemIndex();
    {
        const QScopedValueRollback acting(FActing, true);
        // With none chosen the keys start above the first entry: up leads
        // nowhere, End to the last entry; the view would take the first for
        // both.
        if (before < 0 && (key == Qt::Key_Up || key == Qt::Key_PageUp))
            ;
        else if (before < 0 && key == Qt::Key_End && count() > 0)
            setCurrentRow(count() - 1);
        else
            // The view moves the choice. A key it does not take stays
            // unaccepted and goes on to the window (Enter, Escape).
            QListWidget::keyPressEvent(event);
    }
    if (ItemIndex() != before)
        emit OnClick(this);
}

// ---------------------------------------------------------------------------
// One notion of the chosen entry

void TListBox::KeepCurrentOnChoice()
{
    QItemSelectionModel *model = selectionModel();
    if (!model)
        return;
    const QModelIndexList chosen = model->selectedIndexes();
    const QModelIndex wanted = chosen.isEmpty() ? QModelIndex() : chosen.first();
    // The view makes a row current by itself as it takes the focus, and a
    // deselected entry would stay current: both would be a second notion of
    // the chosen entry.
    if (model->currentIndex() != wanted)
        model->setCurrentIndex(wanted, QItemSelectionModel::NoUpdate);
}

void TListBox::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListWidget::currentChanged(current, previous);
    KeepCurrentOnChoice();
}

void TListBox::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QListWidget::selectionChanged(selected, deselected);
    KeepCurrentOnChoice();
    // A choice made from outside through the view's own setters; blocked
    // signals keep it quiet, as the setters above do.
    if (!FActing)
        emit OnClick(this);
}

// ---------------------------------------------------------------------------
// Whole rows

void TListBox::FitRows(int entries)
{
    int blank = 0;
    if (entries > 0 && count() > 0) {
        // Every row is as high as the first (one font, no icons).
        const int row = sizeHintForRow(0);
        const int room = contentsRect().height();
        // Only a list with more entries than it shows has a row that would
        // be cut; a list that shows all keeps its blank area for taps.
        if (row > 0 && entries * row > room)
            blank = room % row;
    }
    if (blank == FBlankBelow)
        return;
    FBlankBelow = blank;
    setViewportMargins(0, 0, 0, blank);
}

void TListBox::resizeEvent(QResizeEvent *event)
{
    QListWidget::resizeEvent(event);
    FitRows(count());
}

void TListBox::changeEvent(QEvent *event)
{
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FitRows(count());
}

void TListBox::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QListWidget::rowsInserted(parent, start, end);
    FitRows(count());
}

void TListBox::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    // The view would make a neighbour of a removed chosen entry current
    // without choosing it.
    // Taking entries away is no choice of the operator's.
    const int chosen = ItemIndex();
    if (chosen >= start && chosen <= end) {
        const QScopedValueRollback acting(FActing, true);
        clearSelection();
        setCurrentIndex(QModelIndex());
    }
    QListWidget::rowsAboutToBeRemoved(parent, start, end);
    FitRows(count() - (end - start + 1));
}

void TListBox::reset()
{
    QListWidget::reset();
    FitRows(count());
}
