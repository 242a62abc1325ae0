/*
 * Keeps the one instance of each window in a global pointer, builds them all in a fixed order with
 * each creation handler run, and deletes them again in the opposite order. CreateForms must run
 * before EndProgramWithMainWindow, which connects to fmMain's finished signal. AppReady is raised
 * only after the last window exists and lowered before the first one goes, so the main window's
 * packet dispatch, which tests it, acts only while every window is alive.
 */
#include "app/Forms.h"
#include "console/MainForm.h"
#include "link/Comm.h"
#include "prompts/Confirm.h"
#include "prompts/ErrorDlg.h"
#include "prompts/Input.h"
#include "prompts/Keyboard.h"
#include "prompts/Notifier.h"
#include "setup/Antennas.h"
#include "setup/Devices.h"
#include "setup/GetDevice.h"
#include "setup/Macros.h"
#include "setup/Menu.h"
#include "setup/Radios.h"
#include "setup/RelayConfig.h"
#include "setup/SwitchConfig.h"
#include "setup/UniControl.h"
#include "setup/present.h"
#include <QApplication>

// Each pointer is null until CreateForms reaches it and null again after DestroyForms; the main
// window's packet dispatch tests the dialog pointers for null before calling them.
TfmMain *fmMain = nullptr;
TfmComm *fmComm = nullptr;
TfmMacros *fmMacros = nullptr;
TfmKeyboard *fmKeyboard = nullptr;
TfmSwitchConfig *fmSwitchConfig = nullptr;
TfmUniController *fmUniController = nullptr;
TfmAntennas *fmAntennas = nullptr;
TfmRadios *fmRadios = nullptr;
TfmRelayConfig *fmRelayConfig = nullptr;
TfmMenu *fmMenu = nullptr;
TfmNotifier *fmNotifier = nullptr;
TfmError *fmError = nullptr;
TfmConfirm *fmConfirm = nullptr;
TfmDevices *fmDevices = nullptr;
TfmGetDevice *fmGetDevice = nullptr;
TfmInput *fmInput = nullptr;
TfmPresent *fmPresent = nullptr;

namespace {
// The instance pointer is set before the creation handler runs, so that a
// handler reaching its own window through the pointer finds it.
template <typename T> void CreateForm(T *&instance)
{
    instance = new T();
    instance->FormCreate();
}

// The pointer is nulled after the delete so that later null tests see the window as gone; a second
// call deletes a null pointer, which does nothing.
template <typename T> void DestroyForm(T *&instance)
{
    delete instance;
    instance = nullptr;
}
} // namespace

// The main window is built first, so its creation handler runs while every later pointer is still
// null.
void CreateForms()
{
    CreateForm(fmMain);
    CreateForm(fmComm);
    CreateForm(fmMacros);
    CreateForm(fmKeyboard);
    CreateForm(fmSwitchConfig);
    CreateForm(fmUniController);
    CreateForm(fmAntennas);
    CreateForm(fmRadios);
    CreateForm(fmRelayConfig);
    CreateForm(fmMenu);
    CreateForm(fmNotifier);
    CreateForm(fmError);
    CreateForm(fmConfirm);
    CreateForm(fmDevices);
    CreateForm(fmGetDevice);
    CreateForm(fmInput);
    CreateForm(fmPresent);
    // Set last: until here the main window drops every packet, so none reaches a window not yet
    // built.
    AppReady = true;
}

void EndProgramWithMainWindow()
{
    // Qt would otherwise keep the loop running while any other top-level window stays open;
    // quitting is tied to the main window's finished signal instead.
    qApp->setQuitOnLastWindowClosed(false);
    QObject::connect(fmMain, &QDialog::finished, qApp, &QApplication::quit);
}

void DestroyForms()
{
    // Cleared first so that a packet delivered during teardown is dropped rather than handed to
    // half-deleted windows.
    AppReady = false;
    // Reverse order: the link goes before the main window it reports to.
    DestroyForm(fmPresent);
    DestroyForm(fmInput);
    DestroyForm(fmGetDevice);
    DestroyForm(fmDevices);
    DestroyForm(fmConfirm);
    DestroyForm(fmError);
    DestroyForm(fmNotifier);
    DestroyForm(fmMenu);
    DestroyForm(fmRelayConfig);
    DestroyForm(fmRadios);
    DestroyForm(fmAntennas);
    DestroyForm(fmUniController);
    DestroyForm(fmSwitchConfig);
    DestroyForm(fmKeyboard);
    DestroyForm(fmMacros);
    DestroyForm(fmComm);
    DestroyForm(fmMain);
    // Called after every window is gone.
    ResetSharedState();
}
