#include "prompts/Confirm.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "ui_TfmConfirm.h"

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
}

void TfmConfirm::Ask(const QString &line1, const QString &line2)
{
    ui->Label1->setText(line1);
    ui->Label2->setText(line2);
    ShowModal();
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
