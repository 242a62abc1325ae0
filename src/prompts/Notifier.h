#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmNotifier;
}

class TfmNotifier : public TForm
{
    Q_OBJECT
public:
    explicit TfmNotifier(QWidget *parent = nullptr);
    ~TfmNotifier() override;

    std::unique_ptr<Ui::TfmNotifier> ui;
};
