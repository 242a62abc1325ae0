// What the idle console is measured against: a bare Qt Widgets program with
// one window shown and the console's two timers (60 ms, 50 ms) running
// handlers that do nothing.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(600, 400);
    window.show();
    int ticks = 0;
    QTimer main, link;
    for (auto [timer, ms] : {std::pair{&main, 60}, std::pair{&link, 50}}) {
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(ms);
        QObject::connect(timer, &QTimer::timeout, [&ticks]() { ++ticks; });
        timer->start();
    }
    return app.exec();
}
