#include "prompts/Notifier.h"
#include "ui_TfmNotifier.h"

TfmNotifier::TfmNotifier(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmNotifier>())
{
    ui->setupUi(this);
}

TfmNotifier::~TfmNotifier() = default;
