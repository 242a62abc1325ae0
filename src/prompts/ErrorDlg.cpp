#include "prompts/ErrorDlg.h"
#include "ui_TfmError.h"

TfmError::TfmError(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmError>())
{
    ui->setupUi(this);
}

TfmError::~TfmError() = default;
