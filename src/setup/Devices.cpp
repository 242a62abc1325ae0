#include "setup/Devices.h"
#include "ui_TfmDevices.h"

TfmDevices::TfmDevices(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmDevices>())
{
    ui->setupUi(this);
}

TfmDevices::~TfmDevices() = default;
