#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmConfirm;
}

// The yes/no question asked before a destructive action. Callers read
// ModalResult() afterwards and go ahead only on mrYes.
class TfmConfirm : public TForm
{
    Q_OBJECT
public:
    explicit TfmConfirm(QWidget *parent = nullptr);
    ~TfmConfirm() override;

    // Shows the two lines (the second may be empty) and waits for Yes or No.
    void Ask(const QString &line1, const QString &line2);

    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool &canClose) override;

    std::unique_ptr<Ui::TfmConfirm> ui;

private:
    void FitWidth();
    int DesignWidth = 0;
};
