#pragma once
#include <QWidget>

class QToolButton;

enum TUDBtnType { btNext, btPrev };

// Two arrow buttons. Stacked (the default): the up arrow reports btNext, the
// down arrow btPrev. Side by side (horizontal): the right arrow reports
// btNext, the left arrow btPrev.
class TUpDown : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool horizontal READ Horizontal WRITE setHorizontal)
public:
    explicit TUpDown(QWidget *parent = nullptr);
    // The btNext and btPrev buttons (up and down, or right and left).
    QToolButton *UpButton() const { return FUp; }
    QToolButton *DownButton() const { return FDown; }

    bool Horizontal() const { return FHorizontal; }
    void setHorizontal(bool h);

signals:
    void OnClick(TUpDown *sender, TUDBtnType button);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void PlaceButtons();

    QToolButton *FUp;
    QToolButton *FDown;
    bool FHorizontal = false;
};
