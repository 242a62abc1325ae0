#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmMenu;
}

class TfmMenu : public TForm
{
    Q_OBJECT
public:
    explicit TfmMenu(QWidget *parent = nullptr);
    ~TfmMenu() override;

    std::unique_ptr<Ui::TfmMenu> ui;
};
