#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmError;
}

// Tells the operator that a dialog refused an entry. Not scaled: it stays
// readable at every window size.
class TfmError : public TForm
{
    Q_OBJECT
public:
    explicit TfmError(QWidget *parent = nullptr);
    ~TfmError() override;

    // Shows the message until OK, Enter or the close box ends the box. A
    // message longer than the design's three lines (a settings file's path
    // and the system's reason) makes the box taller rather than cut off.
    void ShowError(const QString &message);

    void FormActivate() override;

    std::unique_ptr<Ui::TfmError> ui;

private:
    // The design's room for the message; a longer one grows the box.
    int FLabelHeight = 0;
    int FButtonTop = 0;
    int FHeight = 0;
};
