#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmPresent;
}

class TfmPresent : public TForm
{
    Q_OBJECT
public:
    explicit TfmPresent(QWidget *parent = nullptr);
    ~TfmPresent() override;
    void UpdateLeds();

    std::unique_ptr<Ui::TfmPresent> ui;
};
