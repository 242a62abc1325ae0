#include "prompts/Keyboard.h"
#include "ui_TfmKeyboard.h"

TfmKeyboard::TfmKeyboard(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmKeyboard>())
{
    ui->setupUi(this);
}

TfmKeyboard::~TfmKeyboard() = default;

void TfmKeyboard::AskName(const QString &, const QString &) { setModalResult(mrCancel); }
QString TfmKeyboard::GetText() const { return {}; }
