#include "prompts/Confirm.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "ui_TfmConfirm.h"
#include <QFontMetrics>
#include <algorithm>

namespace {
constexpr TColor WindowColour = 0x5050E0;
}

TfmConfirm::TfmConfirm(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmConfirm>())
{
    ui->setupUi(this);
    // A dialog frame without a close box: the question ends only by Yes or No.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setColor(WindowColour);
    for (QLabel *l : {ui->Label1, ui->Label2}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(p);
    }
    connect(ui->btnYes, &QPushButton::clicked, this, [this]() { CloseWith(mrYes); });
    connect(ui->btnYes1, &QPushButton::clicked, this, [this]() { CloseWith(mrNo); });
}

TfmConfirm::~TfmConfirm() = default;

void TfmConfirm::FormCreate()
{
    ScaleBy(ScalePercent);
    StyleForm(this);
    DesignWidth = width();
}

void TfmConfirm::Ask(const QString &line1, const QString &line2)
{
    ui->Label1->setText(line1);
    ui->Label2->setText(line2);
    FitWidth();
    ShowModal();
}

void TfmConfirm::FitWidth()
{
    // A long question widens the window rather than losing its ends; the
    // labels and the buttons stay centred.
    const QFontMetrics fm = ui->Label1->fontMetrics();
    const int margin = ui->Label1->x();
    const int text = std::max(fm.horizontalAdvance(ui->Label1->text()), fm.horizontalAdvance(ui->Label2->text()));
    const int w = std::max(DesignWidth, text + 4 * margin);
    if (w == width())
        return;
    const int shift = (w - width()) / 2;
    resize(w, height());
    for (QLabel *l : {ui->Label1, ui->Label2})
        l->setGeometry(margin, l->y(), w - 2 * margin, l->height());
    for (QWidget *b : {static_cast<QWidget *>(ui->btnYes), static_cast<QWidget *>(ui->btnYes1)})
        b->move(b->x() + shift, b->y());
}

void TfmConfirm::FormShow()
{
    if (fmMain)
        CentreOver(fmMain);
}

void TfmConfirm::FormCloseQuery(bool &)
{
    // Escape, or a close asked for by the window system, answers No.
    if (ModalResult() == mrNone)
        setModalResult(mrNo);
}
