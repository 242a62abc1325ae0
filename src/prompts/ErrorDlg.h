#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmError;
}

class TfmError : public TForm
{
    Q_OBJECT
public:
    explicit TfmError(QWidget *parent = nullptr);
    ~TfmError() override;

    std::unique_ptr<Ui::TfmError> ui;
};
