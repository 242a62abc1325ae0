#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmInput;
}

// The plain text-input box behind the name prompt when there is no touch
// screen.
class TfmInput : public TForm
{
    Q_OBJECT
public:
    explicit TfmInput(QWidget *parent = nullptr);
    ~TfmInput() override;
    void Execute(const QString &prompt, const QString &text, int maxLength);
    QString GetText() const;

    void FormShow() override;
    void FormActivate() override;

    std::unique_ptr<Ui::TfmInput> ui;

private:
    int TypingLimit = 0;
};
