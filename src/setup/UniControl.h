#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmUniController;
}

class TfmUniController : public TForm
{
    Q_OBJECT
public:
    explicit TfmUniController(QWidget *parent = nullptr);
    ~TfmUniController() override;
    void HandlePacket(TNetPacket packet);

    std::unique_ptr<Ui::TfmUniController> ui;
};
