#include "setup/GetDevice.h"
#include "ui_TfmGetDevice.h"

TfmGetDevice::TfmGetDevice(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmGetDevice>())
{
    ui->setupUi(this);
}

TfmGetDevice::~TfmGetDevice() = default;
