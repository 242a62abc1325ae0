#pragma once
#include <QWidget>

class QToolButton;

enum TUDBtnType { btNext, btPrev };

// Two arrow buttons: the up arrow reports btNext, the down arrow btPrev.
// Stacked by default; side by side when horizontal, the right arrow then
// reporting btNext and the left one btPrev.
class TUpDown : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool horizontal READ Horizontal WRITE setHorizontal)
public:
    explicit TUpDown(QWidget *parent = nullptr);
    QToolButton *UpButton() const { return FUp; }
    QToolButton *DownButton() const { return FDown; }

    bool Horizontal() const { return FHorizontal; }
    void setHorizontal(bool h);

signals:
    void OnClick(TUpDown *sender, TUDBtnType button);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QToolButton *FUp;
    QToolButton *FDown;
    bool FHorizontal = false;
};
