#include "setup/Antennas.h"
#include "ui_TfmAntennas.h"

TfmAntennas::TfmAntennas(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmAntennas>())
{
    ui->setupUi(this);
}

TfmAntennas::~TfmAntennas() = default;
