#pragma once
#include "platform/SerialPort.h"
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmComm;
}

class TfmComm : public TForm
{
    Q_OBJECT
public:
    explicit TfmComm(QWidget *parent = nullptr);
    ~TfmComm() override;

    // The one way to send a request to a device. awaitReply is the command
    // byte of the reply to wait for, 0 for none.
    void SendCommand(std::uint8_t address, std::uint8_t command, const QByteArray &data, std::uint8_t awaitReply);
    void CloseLink();

    // Replaces the serial port (tests use a recording port); takes ownership.
    void SetSerialPort(TSerialPort *port);
    TSerialPort *Serial() const { return FSerial; }

    std::unique_ptr<Ui::TfmComm> ui;

private:
    TSerialPort *FSerial = nullptr;
};
