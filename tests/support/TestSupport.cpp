#include "support/TestSupport.h"
#include "app/Forms.h"
#include "shared/Global.h"
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace TestSupport {

QString IniPath()
{
    return DefaultSettingsPath();
}

void WriteIni(const QString &content)
{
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

void AnswerNextModal(std::function<void(QWidget *)> answer)
{
    auto timer = new QTimer(qApp);
    timer->setInterval(0);
    auto fn = std::make_shared<std::function<void(QWidget *)>>(std::move(answer));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        (*fn)(modal);
    });
    timer->start();
}

} // namespace TestSupport
