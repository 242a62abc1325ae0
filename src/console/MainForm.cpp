#include "console/MainForm.h"
#include "ui_TfmMain.h"

TfmMain::TfmMain(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmMain>())
{
    ui->setupUi(this);
}

TfmMain::~TfmMain() = default;

void TfmMain::FormCreate() {}
void TfmMain::FormCloseQuery(bool &) {}
void TfmMain::HandlePacket(TNetPacket) {}
void TfmMain::Timer1Timer() {}
