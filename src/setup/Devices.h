#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmDevices;
}

class TfmDevices : public TForm
{
    Q_OBJECT
public:
    explicit TfmDevices(QWidget *parent = nullptr);
    ~TfmDevices() override;

    std::unique_ptr<Ui::TfmDevices> ui;
};
