// Band, switch, relay and radio-antenna reports folded into the station model.
#include "console/MainForm.h"
#include "ui_TfmMain.h"

void TfmMain::HandleBandReport(TNetPacket) {}
void TfmMain::HandleSwitchStatus(TNetPacket) {}
void TfmMain::HandleRelayStatus(TNetPacket) {}
void TfmMain::HandleRadioSwitchReport(TNetPacket) {}
