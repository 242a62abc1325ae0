#include "setup/RelayConfig.h"
#include "ui_TfmRelayConfig.h"

TfmRelayConfig::TfmRelayConfig(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmRelayConfig>())
{
    ui->setupUi(this);
}

TfmRelayConfig::~TfmRelayConfig() = default;

void TfmRelayConfig::HandlePacket(TNetPacket) {}
