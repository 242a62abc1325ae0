/*
 * Shows an error message modally, growing the box downward by whatever the message needs beyond
 * the designed label height.
 */
#include "prompts/ErrorDlg.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "ui_TfmError.h"
#include <algorithm>

namespace {
constexpr TColor WindowColour = 0x5050E0;
}

TfmError::TfmError(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmError>())
{
    ui->setupUi(this);
    setColor(WindowColour);
    // Read once, so each message starts from the design sizes.
    FLabelHeight = ui->Label1->height();
    FButtonTop = ui->BitBtn1->y();
    FHeight = height();
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this]() { CloseWith(mrOk); });
}

TfmError::~TfmError() = default;

void TfmError::ShowError(const QString &message)
{
    ui->Label1->setText(message);
    // A label designed 60 high that needs 90 at its width gives extra 30, so the button moves down
    // 30 and the window grows 30; a message that fits gives 0.
    const int extra = std::max(0, ui->Label1->heightForWidth(ui->Label1->width()) - FLabelHeight);
    ui->Label1->resize(ui->Label1->width(), FLabelHeight + extra);
    ui->BitBtn1->move(ui->BitBtn1->x(), FButtonTop + extra);
    resize(width(), FHeight + extra);
    ShowModal();
}

void TfmError::FormActivate()
{
    if (fmMain)
        CentreOver(fmMain);
}
