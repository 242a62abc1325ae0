#include "platform/TUpDown.h"
#include <QToolButton>

TUpDown::TUpDown(QWidget *parent) : QWidget(parent), FUp(new QToolButton(this)), FDown(new QToolButton(this))
{
    FUp->setArrowType(Qt::UpArrow);
    FDown->setArrowType(Qt::DownArrow);
    // Arrows are drawn in the window-text colour, which a dark window turns
    // light for its captions; on the buttons they keep the button's text
    // colour.
    for (QToolButton *b : {FUp, FDown}) {
        QPalette pal = b->palette();
        pal.setColor(QPalette::WindowText, pal.color(QPalette::ButtonText));
        b->setPalette(pal);
    }
    connect(FUp, &QToolButton::clicked, this, [this]() { emit OnClick(this, btNext); });
    connect(FDown, &QToolButton::clicked, this, [this]() { emit OnClick(this, btPrev); });
}

void TUpDown::setOrientation(Qt::Orientation o)
{
    if (o == FOrientation)
        return;
    FOrientation = o;
    FUp->setArrowType(o == Qt::Vertical ? Qt::UpArrow : Qt::RightArrow);
    FDown->setArrowType(o == Qt::Vertical ? Qt::DownArrow : Qt::LeftArrow);
    PlaceButtons();
}

void TUpDown::resizeEvent(QResizeEvent *)
{
    PlaceButtons();
}

void TUpDown::PlaceButtons()
{
    if (FOrientation == Qt::Vertical) {
        const int h = height() / 2;
        FUp->setGeometry(0, 0, width(), h);
        FDown->setGeometry(0, h, width(), height() - h);
    } else {
        // The previous half on the left, the next half on the right.
        const int w = width() / 2;
        FDown->setGeometry(0, 0, w, height());
        FUp->setGeometry(w, 0, width() - w, height());
    }
}
