#include "app/Forms.h"
#include "console/MainForm.h"
#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Closing the main window ends the program, even while the
    // communication window is still open beside it.
    app.setQuitOnLastWindowClosed(false);
    CreateForms();
    QObject::connect(fmMain, &QDialog::finished, &app, &QApplication::quit);
    fmMain->show();
    const int rc = app.exec();
    DestroyForms();
    return rc;
}
