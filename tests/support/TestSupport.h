#pragma once
#include <QString>
#include <functional>

class QPoint;
class QWidget;

namespace TestSupport {

// The settings file the program uses when it runs as this test executable:
// beside it, with its base name and ".ini".
QString IniPath();
// Replaces that file with the given text (or removes it for an empty text).
void WriteIni(const QString &content);
void RemoveIni();
QString ReadIni();

// Builds every window as the program does (settings read from IniPath());
// DestroyStation takes them down again and resets the shared state.
void CreateStation();
void DestroyStation();

// Where a dialog centred over `over` stands: centred (halves rounded
// towards zero), then moved onto the available area of the screen its
// centre lies on, when centring leaves it partly off that screen.
QPoint CentredOnScreen(const QWidget *over, const QWidget *dialog);

// Runs `answer` on the next modal window once it is shown, from a zero-delay
// timer, so a test can step through code that opens a prompt. The answer
// must close the window.
void AnswerNextModal(std::function<void(QWidget *modal)> answer);

} // namespace TestSupport
