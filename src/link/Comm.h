#pragma once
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
    void SendCommand(std::uint8_t address, std::uint8_t command, const QByteArray &data, std::uint8_t awaitReply);
    void CloseLink();

    std::unique_ptr<Ui::TfmComm> ui;
};
