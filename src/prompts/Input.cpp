#include "prompts/Input.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "ui_TfmInput.h"

TfmInput::TfmInput(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmInput>())
{
    ui->setupUi(this);
    setColor(0xC4E4FF);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this]() { CloseWith(mrOk); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this]() { CloseWith(mrCancel); });
}

TfmInput::~TfmInput() = default;

void TfmInput::Execute(const QString &prompt, const QString &text, int maxLength)
{
    ui->lblPrompt->setText(prompt);
    ui->edEntry->setMaxLength(maxLength);
    ui->edEntry->setText(text);
    ShowModal();
}

QString TfmInput::GetText() const
{
    return ui->edEntry->text();
}

void TfmInput::FormShow()
{
    // Open over the main window already, not only once activated.
    if (fmMain)
        CentreOver(fmMain);
    ui->edEntry->setFocus();
}

void TfmInput::FormActivate()
{
    if (fmMain)
        CentreOver(fmMain);
    ui->edEntry->setFocus();
}
