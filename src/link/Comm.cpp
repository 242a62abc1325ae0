#include "link/Comm.h"
#include "link/Codec.h"
#include "ui_TfmComm.h"

TfmComm::TfmComm(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmComm>())
{
    ui->setupUi(this);
    FSerial = CreateSystemSerialPort(this);
}

TfmComm::~TfmComm() = default;

void TfmComm::SetSerialPort(TSerialPort *port)
{
    if (FSerial)
        FSerial->deleteLater();
    FSerial = port;
    FSerial->setParent(this);
}

void TfmComm::SendCommand(std::uint8_t address, std::uint8_t command, const QByteArray &data, std::uint8_t)
{
    if (FSerial && FSerial->Active())
        FSerial->WriteData(Codec::BuildFrame(address, command, data));
}

void TfmComm::CloseLink()
{
    if (FSerial)
        FSerial->Close();
}
