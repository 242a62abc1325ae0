#include "prompts/Confirm.h"
#include "ui_TfmConfirm.h"

TfmConfirm::TfmConfirm(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmConfirm>())
{
    ui->setupUi(this);
}

TfmConfirm::~TfmConfirm() = default;
