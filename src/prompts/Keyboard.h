#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmKeyboard;
}

class TfmKeyboard : public TForm
{
    Q_OBJECT
public:
    explicit TfmKeyboard(QWidget *parent = nullptr);
    ~TfmKeyboard() override;
    void AskName(const QString &What, const QString &Default);
    QString GetText() const;

    std::unique_ptr<Ui::TfmKeyboard> ui;
};
