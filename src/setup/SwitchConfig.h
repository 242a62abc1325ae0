#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmSwitchConfig;
}

class TfmSwitchConfig : public TForm
{
    Q_OBJECT
public:
    explicit TfmSwitchConfig(QWidget *parent = nullptr);
    ~TfmSwitchConfig() override;
    void HandlePacket(TNetPacket packet);

    std::unique_ptr<Ui::TfmSwitchConfig> ui;
};
