#pragma once
#include <QWidget>

class QToolButton;

enum TUDBtnType { btNext, btPrev };

// Two arrow buttons: the up arrow reports btNext, the down arrow btPrev.
// Laid out horizontally, the right arrow reports btNext and the left one
// btPrev.
class TUpDown : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(Qt::Orientation orientation READ Orientation WRITE setOrientation)
public:
    explicit TUpDown(QWidget *parent = nullptr);
    Qt::Orientation Orientation() const { return FOrientation; }
    void setOrientation(Qt::Orientation o);
    QToolButton *UpButton() const { return FUp; }
    QToolButton *DownButton() const { return FDown; }

signals:
    void OnClick(TUpDown *sender, TUDBtnType button);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QToolButton *FUp;
    QToolButton *FDown;
    Qt::Orientation FOrientation = Qt::Vertical;
};
