#include "setup/Radios.h"
#include "ui_TfmRadios.h"

TfmRadios::TfmRadios(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmRadios>())
{
    ui->setupUi(this);
}

TfmRadios::~TfmRadios() = default;
