#pragma once
// Answers the next modal window, like TestSupport::AnswerNextModal, but only
// while the watch lives: a watch for a prompt that must not open is taken
// down with the test instead of answering some later test's window.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(QWidget *)> answer) : FAnswer(std::move(answer))
    {
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, [this]() {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal == FIgnore)
                return;
            FTimer.stop();
            Seen = modal;
            FAnswer(modal);
            // An answer cut short by a failed check must not leave the test
            // waiting on the window for good.
            if (modal->isVisible())
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->done(QDialog::Rejected);
        });
        // The window that is modal now is not the one awaited.
        FIgnore = QApplication::activeModalWidget();
        FTimer.start();
    }
    ModalWatch(const ModalWatch &) = delete;
    ModalWatch &operator=(const ModalWatch &) = delete;

    // The window answered, nullptr while none has opened.
    QWidget *Seen = nullptr;

private:
    std::function<void(QWidget *)> FAnswer;
    QTimer FTimer;
    QWidget *FIgnore = nullptr;
};
