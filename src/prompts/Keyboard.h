#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmKeyboard;
}
class TKeyButton;

// The name prompt: the on-screen keyboard when the touch screen is in use,
// otherwise the plain input box. Callers read ModalResult() and GetText()
// of this window afterwards in both cases.
class TfmKeyboard : public TForm
{
    Q_OBJECT
public:
    explicit TfmKeyboard(QWidget *parent = nullptr);
    ~TfmKeyboard() override;

    // Asks for a name: "Enter name for " + What + ":", starting from Default.
    void AskName(const QString &What, const QString &Default);
    QString GetText() const;

    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;

    // Key handlers.
    void btn1Click(QObject *sender);
    void btnSpaceClick(QObject *sender);
    void btnShiftClick(QObject *sender);
    void btnDeleteClick(QObject *sender);
    void ShowShiftState();

    bool IsShiftOn() const { return ShiftOn; }

    std::unique_ptr<Ui::TfmKeyboard> ui;

private:
    void ShowTypedText();

    QString TypedText;
    bool ShiftOn = false;
    TArray<TKeyButton *, 1, 26> LetterKeys{};
};
