#pragma once
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <unistd.h>

// The main of a test that needs screens of given sizes and places: the
// offscreen platform takes them from a file named before the application
// starts, so it is written first and removed after the run.
template <class TTest> int RunOnScreens(int argc, char *argv[], const QByteArray &screens, const char *name)
{
    const QString config = QDir::temp().filePath(QString("%1-%2.json").arg(name).arg(::getpid()));
    {
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly) || f.write(screens) != screens.size())
            return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    int rc;
    {
        QApplication app(argc, argv);
        TTest test;
        rc = QTest::qExec(&test, argc, argv);
    }
    QFile::remove(config);
    return rc;
}
