#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmAntennas;
}

class TfmAntennas : public TForm
{
    Q_OBJECT
public:
    explicit TfmAntennas(QWidget *parent = nullptr);
    ~TfmAntennas() override;

    std::unique_ptr<Ui::TfmAntennas> ui;
};
