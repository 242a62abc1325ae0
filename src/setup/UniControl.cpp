#include "setup/UniControl.h"
#include "ui_TfmUniController.h"

TfmUniController::TfmUniController(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmUniController>())
{
    ui->setupUi(this);
}

TfmUniController::~TfmUniController() = default;

void TfmUniController::HandlePacket(TNetPacket) {}
