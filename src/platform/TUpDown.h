#pragma once
#include <QWidget>

class QToolButton;

enum TUDBtnType { btNext, btPrev };

// Two arrow buttons. Stacked (the default): the up arrow reports btNext, the
// down arrow btPrev. Side by side: the right arrow reports btNext, the left
// arrow btPrev.
class TUpDown : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(Qt::Orientation orientation READ Orientation WRITE setOrientation)
public:
    explicit TUpDown(QWidget *parent = nullptr);
    QToolButton *UpButton() const { return FUp; }
    QToolButton *DownButton() const { return FDown; }

    Qt::Orientation Orientation() const { return FOrientation; }
    void setOrientation(Qt::Orientation o);

signals:
    void OnClick(TUpDown *sender, TUDBtnType button);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void PlaceButtons();

    QToolButton *FUp;
    QToolButton *FDown;
    Qt::Orientation FOrientation = Qt::Vertical;
};
