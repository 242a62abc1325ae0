#include "prompts/Input.h"
#include "ui_TfmInput.h"

TfmInput::TfmInput(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmInput>())
{
    ui->setupUi(this);
}

TfmInput::~TfmInput() = default;

void TfmInput::Execute(const QString &, const QString &, int) { setModalResult(mrCancel); }
QString TfmInput::GetText() const { return {}; }
