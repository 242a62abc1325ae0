#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmGetDevice;
}

class TfmGetDevice : public TForm
{
    Q_OBJECT
public:
    explicit TfmGetDevice(QWidget *parent = nullptr);
    ~TfmGetDevice() override;

    std::unique_ptr<Ui::TfmGetDevice> ui;
};
