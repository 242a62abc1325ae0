#include "link/Comm.h"
#include "ui_TfmComm.h"

TfmComm::TfmComm(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmComm>())
{
    ui->setupUi(this);
}

TfmComm::~TfmComm() = default;

void TfmComm::SendCommand(std::uint8_t, std::uint8_t, const QByteArray &, std::uint8_t) {}
void TfmComm::CloseLink() {}
