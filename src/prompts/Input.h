#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmInput;
}

class TfmInput : public TForm
{
    Q_OBJECT
public:
    explicit TfmInput(QWidget *parent = nullptr);
    ~TfmInput() override;
    void Execute(const QString &prompt, const QString &text, int maxLength);
    QString GetText() const;

    std::unique_ptr<Ui::TfmInput> ui;
};
