#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmRadios;
}

class TfmRadios : public TForm
{
    Q_OBJECT
public:
    explicit TfmRadios(QWidget *parent = nullptr);
    ~TfmRadios() override;

    std::unique_ptr<Ui::TfmRadios> ui;
};
