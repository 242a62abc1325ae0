#include "setup/present.h"
#include "ui_TfmPresent.h"

TfmPresent::TfmPresent(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmPresent>())
{
    ui->setupUi(this);
}

TfmPresent::~TfmPresent() = default;

void TfmPresent::UpdateLeds() {}
