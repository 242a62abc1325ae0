#pragma once
#include <QWidget>

class QToolButton;

enum TUDBtnType { btNext, btPrev };

// Two stacked arrow buttons: the up arrow reports btNext, the down arrow
// btPrev.
class TUpDown : public QWidget
{
    Q_OBJECT
public:
    explicit TUpDown(QWidget *parent = nullptr);
    QToolButton *UpButton() const { return FUp; }
    QToolButton *DownButton() const { return FDown; }

signals:
    void OnClick(TUpDown *sender, TUDBtnType button);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QToolButton *FUp;
    QToolButton *FDown;
};
