#include "setup/Menu.h"
#include "ui_TfmMenu.h"

TfmMenu::TfmMenu(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmMenu>())
{
    ui->setupUi(this);
}

TfmMenu::~TfmMenu() = default;
