/*
 * Gives tests the program's settings file, builds and tears down its windows, predicts where a
 * centred dialog lands, and answers modal prompts. Each INI helper works on the path IniPath
 * returns.
 */
#include "support/TestSupport.h"
#include "app/Forms.h"
#include "shared/Global.h"
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace TestSupport {

QString IniPath()
{
    return DefaultSettingsPath();
}

void WriteIni(const QString &content)
{
    // Removed first, so an empty text leaves no file at all.
    RemoveIni();
    if (content.isEmpty())
        return;
    QFile f(IniPath());
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content.toUtf8());
}

void RemoveIni()
{
    QFile::remove(IniPath());
}

QString ReadIni()
{
    QFile f(IniPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

void CreateStation()
{
    CreateForms();
}

void DestroyStation()
{
    DestroyForms();
}

QPoint CentredOnScreen(const QWidget *over, const QWidget *dialog)
{
    const QRect o = over->geometry();
    const QSize size = dialog->frameGeometry().size();
    // The centre uses the dialog's client size, and the halves truncate: over at x 100 and width
    // 401 with a dialog 200 wide gives 100+200-100 = 200.
    QPoint at(o.x() + o.width() / 2 - dialog->width() / 2, o.y() + o.height() / 2 - dialog->height() / 2);
    const QScreen *screen = QGuiApplication::screenAt(QRect(at, size).center());
    if (!screen)
        return at;
    const QRect area = screen->availableGeometry();
    if (at.x() + size.width() > area.x() + area.width())
        at.setX(area.x() + area.width() - size.width());
    if (at.y() + size.height() > area.y() + area.height())
        at.setY(area.y() + area.height() - size.height());
    // Coming after the right and bottom clamps, a dialog larger than the area ends at its top-left
    // corner.
    at.setX(std::max(at.x(), area.x()));
    at.setY(std::max(at.y(), area.y()));
    return at;
}

void AnswerNextModal(std::function<void(QWidget *)> answer)
{
    auto timer = new QTimer(qApp);
    timer->setInterval(0);
    auto fn = std::make_shared<std::function<void(QWidget *)>>(std::move(answer));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn]() {
        QWidget *modal = QApplication::activeModalWidget();
        // The timer fires on every event-loop pass until a visible modal appears.
        if (!modal || !modal->isVisible())
            return;
        // It stops before the answer runs, so a prompt the answer opens is not answered too.
        timer->stop();
        timer->deleteLater();
        (*fn)(modal);
    });
    timer->start();
}

} // namespace TestSupport
