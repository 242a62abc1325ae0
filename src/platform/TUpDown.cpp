#include "platform/TUpDown.h"
#include <QToolButton>

TUpDown::TUpDown(QWidget *parent) : QWidget(parent), FUp(new QToolButton(this)), FDown(new QToolButton(this))
{
    FUp->setArrowType(Qt::UpArrow);
    FDown->setArrowType(Qt::DownArrow);
    connect(FUp, &QToolButton::clicked, this, [this]() { emit OnClick(this, btNext); });
    connect(FDown, &QToolButton::clicked, this, [this]() { emit OnClick(this, btPrev); });
}

void TUpDown::resizeEvent(QResizeEvent *)
{
    const int h = height() / 2;
    FUp->setGeometry(0, 0, width(), h);
    FDown->setGeometry(0, h, width(), height() - h);
}
