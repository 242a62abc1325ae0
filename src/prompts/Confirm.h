#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmConfirm;
}

class TfmConfirm : public TForm
{
    Q_OBJECT
public:
    explicit TfmConfirm(QWidget *parent = nullptr);
    ~TfmConfirm() override;

    std::unique_ptr<Ui::TfmConfirm> ui;
};
