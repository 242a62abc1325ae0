#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmRelayConfig;
}

class TfmRelayConfig : public TForm
{
    Q_OBJECT
public:
    explicit TfmRelayConfig(QWidget *parent = nullptr);
    ~TfmRelayConfig() override;
    void HandlePacket(TNetPacket packet);

    std::unique_ptr<Ui::TfmRelayConfig> ui;
};
