#pragma once

// The single instance of every window. They are created once, in a fixed
// order, by CreateForms, and live until the program ends.
class TfmMain;
class TfmComm;
class TfmMacros;
class TfmKeyboard;
class TfmSwitchConfig;
class TfmUniController;
class TfmAntennas;
class TfmRadios;
class TfmRelayConfig;
class TfmMenu;
class TfmNotifier;
class TfmError;
class TfmConfirm;
class TfmDevices;
class TfmGetDevice;
class TfmInput;
class TfmPresent;

extern TfmMain *fmMain;
extern TfmComm *fmComm;
extern TfmMacros *fmMacros;
extern TfmKeyboard *fmKeyboard;
extern TfmSwitchConfig *fmSwitchConfig;
extern TfmUniController *fmUniController;
extern TfmAntennas *fmAntennas;
extern TfmRadios *fmRadios;
extern TfmRelayConfig *fmRelayConfig;
extern TfmMenu *fmMenu;
extern TfmNotifier *fmNotifier;
extern TfmError *fmError;
extern TfmConfirm *fmConfirm;
extern TfmDevices *fmDevices;
extern TfmGetDevice *fmGetDevice;
extern TfmInput *fmInput;
extern TfmPresent *fmPresent;

// Creates the 17 windows in their order, each with its creation handler run,
// then marks the application ready. The program and the tests both start
// through here.
void CreateForms();
// Closing the main window ends the program's event loop, even while the
// link window is still open beside it. Called once the windows exist.
void EndProgramWithMainWindow();
// Deletes every window again and clears the shared state (tests only).
void DestroyForms();
