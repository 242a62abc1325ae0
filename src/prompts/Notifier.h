#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <QTimer>
#include <memory>

namespace Ui {
class TfmNotifier;
}

// A short message that closes itself on the seventh tick of its 250 ms timer.
class TfmNotifier : public TForm
{
    Q_OBJECT
public:
    explicit TfmNotifier(QWidget *parent = nullptr);
    ~TfmNotifier() override;

    // Shows the message and returns once the notice has closed itself.
    // While the notice is shown, it takes the new message, starts its
    // countdown again and returns at once.
    void Notify(const QString &message);

    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool &canClose) override;
    void Timer1Timer();

    int Countdown() const { return CloseCountdown; }

    std::unique_ptr<Ui::TfmNotifier> ui;
    QTimer Timer1;

private:
    std::int32_t CloseCountdown = 0;
};
