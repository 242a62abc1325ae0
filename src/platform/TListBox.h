#pragma once
#include "platform/TUpDown.h"
#include <QListWidget>
#include <QStringList>

// The list box of every window: one column of text entries, at most one of
// them chosen. The chosen entry is the one drawn selected and the list's
// current row alike: the list never holds a current row without a
// selection, nor a selection elsewhere than its current row.
//
// The operator's acts come out as one signal, OnClick, once for each choice:
// a tap on an entry (the chosen one included), a key that moves the choice
// (Up, Down, Home, End, PgUp, PgDn, a letter), and a choice made through
// QListWidget's own setters while the list's signals are not blocked. A tap
// in the blank area under the entries, a drag across them, a Ctrl-tap and
// Ctrl+Space leave the choice as it was, so a list with an entry chosen
// keeps one. The list's own setters below choose without OnClick, so that
// the window runs its handling once, in its own order; the arrows beside a
// list step it with Step and run the handler themselves.
//
// Rows are drawn whole: the rows area is a whole number of rows high, the
// room left under the last whole row stays blank, and an entry too long for
// the list is elided at its end ("…"); there is no horizontal scroll bar.
class TListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit TListBox(QWidget *parent = nullptr);

    // The chosen entry counted from 0; -1 when none is.
    int ItemIndex() const;
    // Chooses an entry without OnClick; -1, or a row the list does not have,
    // chooses none.
    void SetItemIndex(int row);
    // The text of the chosen entry; empty when none is chosen.
    QString ChosenText() const;
    // The arrows beside the list, without OnClick: the up arrow (btNext)
    // moves the choice one entry up, not above the first; the down arrow
    // (btPrev) one down, not below the last, and with none chosen it chooses
    // the first. With none chosen the up arrow does nothing.
    void Step(TUDBtnType button);
    // Replaces the entries and chooses `chosen` (-1: none), without OnClick.
    // The entries the list already holds are kept as they are.
    void SetItems(const QStringList &texts, int chosen = -1);

    // The row an arrow step leads to from `row` (-1: none) in a list of
    // `count` entries.
    static int StepRow(int row, int count, TUDBtnType button);

signals:
    void OnClick(TListBox *sender);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void reset() override;

private:
    // A tap (or the second tap of a double tap) at a point of the rows area.
    void Tap(QMouseEvent *event);
    // Moves the current row onto the chosen entry, or off the list when none
    // is chosen.
    void KeepCurrentOnChoice();
    // Leaves blank, under the last whole row, the room too low for a row,
    // when the list has more entries than it shows. `entries`: the count the
    // list is about to have.
    void FitRows(int entries);

    // Inside an act of the operator, which raises OnClick once at its end.
    bool FActing = false;
    int FBlankBelow = 0;
};
