// The antenna-controller panels: taps, status reports, show and reset.
#include "console/MainForm.h"
#include "ui_TfmMain.h"

void TfmMain::btnJT2TopClick(QObject *) {}
void TfmMain::btnJT3TopClick(QObject *) {}
void TfmMain::btn4sqNWClick(QObject *) {}
void TfmMain::btnCT4sqNWClick(QObject *) {}
void TfmMain::btnCTJT2TopClick(QObject *) {}
void TfmMain::btnDVWestClick(QObject *) {}
void TfmMain::btnSAalLeftClick(QObject *) {}

void TfmMain::HandleFourSquareStatus(TNetPacket) {}
void TfmMain::HandleCTFourSquareStatus(TNetPacket) {}
void TfmMain::HandleStackStatus(TNetPacket) {}
void TfmMain::HandleCTJT2Status(TNetPacket) {}
void TfmMain::HandleDVStatus(TNetPacket) {}
void TfmMain::HandleSalStatus(TNetPacket) {}

void TfmMain::ShowJT2Status(std::uint16_t) {}
void TfmMain::ShowJT3Status(std::uint16_t) {}
void TfmMain::ShowFourSquareStatus(std::uint16_t) {}
void TfmMain::ShowCTJT2Status(std::uint16_t) {}
void TfmMain::ShowCTFourSquareStatus(std::uint16_t) {}
void TfmMain::ShowDVStatus(std::uint16_t) {}

void TfmMain::ResetJT2Panel() {}
void TfmMain::ResetJT3Panel() {}
void TfmMain::ResetFourSquarePanel() {}
void TfmMain::ResetCTJT2Panel() {}
void TfmMain::ResetCTFourSquarePanel() {}
void TfmMain::ResetDVPanel() {}
void TfmMain::ResetSalButtons() {}
