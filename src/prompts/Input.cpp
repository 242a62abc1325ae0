#include "prompts/Input.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "ui_TfmInput.h"
#include <algorithm>

TfmInput::TfmInput(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmInput>())
{
    ui->setupUi(this);
    setColor(0xC4E4FF);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this]() { CloseWith(mrOk); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this]() { CloseWith(mrCancel); });
    // The limit holds for typing only: a longer starting text may shrink,
    // but what is typed never makes the text longer than the limit or than
    // it already is.
    connect(ui->edEntry, &QLineEdit::textEdited, this,
            [this](const QString &text) { ui->edEntry->setMaxLength(std::max(TypingLimit, int(text.size()))); });
}

TfmInput::~TfmInput() = default;

void TfmInput::Execute(const QString &prompt, const QString &text, int maxLength)
{
    ui->lblPrompt->setText(prompt);
    // A stored name longer than the limit is shown and kept whole.
    TypingLimit = maxLength;
    ui->edEntry->setMaxLength(std::max(maxLength, int(text.size())));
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
