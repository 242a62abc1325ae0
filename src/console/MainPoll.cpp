// The main timer: poll cycle, device requests and time-outs.
#include "console/MainForm.h"
#include "ui_TfmMain.h"

void TfmMain::Timer1Timer() {}
void TfmMain::PollRadioDevice(int, std::uint8_t) {}
void TfmMain::BroadcastMacroState() {}
void TfmMain::SendSelectionNow() {}
void TfmMain::CountDownHold() {}
