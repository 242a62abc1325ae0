/*
 * Starts the Qt application, builds every window, runs the event loop, then deletes them all.
 */
#include "app/Forms.h"
#include "console/MainForm.h"
#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    CreateForms();
    EndProgramWithMainWindow();
    fmMain->show();
    const int rc = app.exec();
    DestroyForms();
    return rc;
}
