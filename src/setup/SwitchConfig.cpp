#include "setup/SwitchConfig.h"
#include "ui_TfmSwitchConfig.h"

TfmSwitchConfig::TfmSwitchConfig(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmSwitchConfig>())
{
    ui->setupUi(this);
}

TfmSwitchConfig::~TfmSwitchConfig() = default;

void TfmSwitchConfig::HandlePacket(TNetPacket) {}
