#include "prompts/ErrorDlg.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "ui_TfmError.h"

namespace {
constexpr TColor WindowColour = 0x5050E0;
}

TfmError::TfmError(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmError>())
{
    ui->setupUi(this);
    setColor(WindowColour);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this]() { CloseWith(mrOk); });
}

TfmError::~TfmError() = default;

void TfmError::ShowError(const QString &message)
{
    ui->Label1->setText(message);
    ShowModal();
}

void TfmError::FormActivate()
{
    if (fmMain)
        CentreOver(fmMain);
}
