#pragma once
// Answering the name prompt from a test: the input box or the on-screen
// keyboard, whichever the touch-screen option opens.
#include "platform/TForm.h"
#include "support/TestSupport.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <memory>

namespace TestSupport {

// What the answered prompt showed.
struct TPromptAnswer {
    bool Shown = false;
    QString Prompt;
    QString Default;
};

// Answers the next prompt: records its text, types `text` and ends it with
// `result`.
inline std::shared_ptr<TPromptAnswer> AnswerPrompt(const QString &text, int result)
{
    auto seen = std::make_shared<TPromptAnswer>();
    AnswerNextModal([seen, text, result](QWidget *modal) {
        seen->Shown = true;
        if (auto label = modal->findChild<QLabel *>("lblPrompt"))
            seen->Prompt = label->text();
        else if (auto label = modal->findChild<QLabel *>("Label1"))
            seen->Prompt = label->text();
        auto edit = modal->findChild<QLineEdit *>("edEntry");
        seen->Default = edit->text();
        edit->setText(text);
        static_cast<TForm *>(modal)->CloseWith(result);
    });
    return seen;
}

// Cancels any prompt that opens while it lives and remembers that one did.
class TPromptWatch
{
public:
    TPromptWatch()
    {
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, [this]() {
            if (auto modal = qobject_cast<TForm *>(QApplication::activeModalWidget())) {
                Opened = true;
                modal->CloseWith(mrCancel);
            }
        });
        FTimer.start();
    }
    bool Opened = false;

private:
    QTimer FTimer;
};

} // namespace TestSupport
