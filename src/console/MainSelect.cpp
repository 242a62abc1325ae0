// The operator's actions on the main window: radio, Auto, band, antenna or
// macro, multi-select, presets, receive antennas and the bottom row.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "platform/TBCPanel.h"
#include "platform/TIniFile.h"
#include "prompts/Keyboard.h"
#include "setup/SettingsWrite.h"
#include "shared/BitHelpers.h"
#include "ui_TfmMain.h"
#include <QGroupBox>

void TfmMain::btnRadio1Click(QObject *sender)
{
    auto *tile = qobject_cast<TBCPanel *>(sender);
    if (!tile || !Radios.InRange(tile->Tag()))
        return;
    ClearRadioButtons();
    CurRadio = tile->Tag();
    SetScheme(tile, SchemeRadioSelected);
    ShowBand(Radios[CurRadio].Band);
    UpdateAutoButton();
    CurrentSwitch = Devices[CurRadio].Switch;
    if (!MacroMode)
        ShowAntennaNames(CurrentSwitch);
    RefreshAntennaPanel();
    if (AutoTrack) {
        MonitorSwitch = Devices[CurRadio].Switch;
        ShowSwitchCaption();
    }
    ShowSwitchStatus(CurrentSwitch);
}

void TfmMain::btnAutoClick(QObject *)
{
    TRadioState &R = Radios[CurRadio];
    R.Auto = !R.Auto;
    UpdateAutoButton();
    if (!R.Auto)
        return;
    R.Band = R.RadioBand;
    ShowBand(R.Band);
    if (!MacroMode) {
        ClearAntennaButtons();
        const int d = DefaultAntenna.InRange(R.Band) ? DefaultAntenna[R.Band] : 0;
        R.CurAntenna = std::uint16_t(d);
        R.AntennaMask = NumToMask(std::uint8_t(d));
    }
    RefreshAntennaPanel();
}

void TfmMain::BandBtnClick(QObject *sender)
{
    auto *tile = qobject_cast<TBCPanel *>(sender);
    if (!tile || !BandBtn.InRange(tile->Tag()))
        return;
    const int band = tile->Tag();
    TRadioState &R = Radios[CurRadio];
    R.Auto = false;
    UpdateAutoButton();
    ClearBandButtons();
    ShowBand(band);
    R.Band = band;
    R.CurAntenna = R.BandAntenna[band];
    R.AntennaMask = R.BandMask[band];
    RefreshAntennaPanel();
}

void TfmMain::ButtonPress(QObject *)
{
    HoldCounter = 10;
}

void TfmMain::btnMacroClick(QObject *sender)
{
    auto *tile = qobject_cast<TBCPanel *>(sender);
    if (!tile)
        return;
    const std::uint8_t bit = std::uint8_t(tile->Tag());
    const std::uint8_t n = MaskToNum(bit);
    if (n == 0)
        return;
    TRadioState &R = Radios[CurRadio];

    if (!MacroMode) {
        R.Auto = false;
        UpdateAutoButton();
    }

    if (!MultiSelect) {
        R.AntennaMask = bit;
        R.CurAntenna = n;
    } else if (R.AntennaMask & bit) {
        // The last selected entry stays: a radio always keeps one.
        if (CountBits(std::uint8_t(R.AntennaMask)) != 1)
            R.AntennaMask &= std::uint16_t(~bit);
    } else {
        R.AntennaMask |= bit;
    }

    // The band tiles bring back what was last chosen on a band, in either
    // mode, so the choice is remembered for the radio's band; without a band
    // there is nothing to remember it by.
    if (R.BandAntenna.InRange(R.Band)) {
        R.BandAntenna[R.Band] = n;
        R.BandMask[R.Band] = R.AntennaMask;
    }

    // A held tile names the antenna. Names exist for switches 1 to 5 only.
    if (!MacroMode && HoldCounter == 0 && AntennaNames.InRange(CurrentSwitch) && fmKeyboard) {
        const int sw = CurrentSwitch;
        fmKeyboard->AskName("switch #" + QString::number(sw) + " - Antenna #" + QString::number(n), tile->Caption());
        if (fmKeyboard->ModalResult() == mrOk) {
            const QString name = fmKeyboard->GetText();
            // A name the file did not take is no name: the hold ends as a
            // tap, as after a cancelled prompt.
            if (StoreSettings([&](TIniFile &ini) {
                    ini.WriteString("Switch-" + QString::number(sw), "Antenna-" + QString::number(n), name, NameChars);
                })) {
                LoadSettings();
                return;
            }
        }
    }

    RefreshAntennaPanel();
    SendSelectionNow();
}

void TfmMain::btnMultiSelectClick(QObject *)
{
    MultiSelect = !MultiSelect;
    SetScheme(ui->btnMultiSelect, MultiSelect ? SchemeRed : SchemeNormal);
}

void TfmMain::btnSwitchAddrClick(QObject *)
{
    if (!ui->SwitchLedPanel->isHidden()) {
        ++MonitorSwitch;
        // A tracked switch number from the settings may lie outside the
        // row's steps; the step after it is the first.
        if (MonitorSwitch < 1 || MonitorSwitch > 6)
            MonitorSwitch = 1;
        ShowSwitchCaption();
    }
    AutoTrack = false;
    ui->SwitchLedPanel->show();
    ui->RelayLedPanel->hide();
    SetScheme(ui->btnSwitchAddr, SchemeSkyBlue);
    SetScheme(ui->btnRelayAddr, SchemeNormal);
    if (MonitorSwitch == 6) {
        AutoTrack = true;
        SetScheme(ui->btnSwitchAddr, SchemeGreen);
    }
    ShowSwitchStatus(MonitorSwitch);
}

void TfmMain::btnRelayAddrClick(QObject *)
{
    if (!ui->RelayLedPanel->isHidden()) {
        ++CurrentRelay;
        if (CurrentRelay < 1 || CurrentRelay > 4)
            CurrentRelay = 1;
        ShowRelayCaption();
    }
    ui->SwitchLedPanel->hide();
    ui->RelayLedPanel->show();
    SetScheme(ui->btnSwitchAddr, SchemeNormal);
    SetScheme(ui->btnRelayAddr, SchemeSkyBlue);
    ShowRelayLeds();
}

void TfmMain::btnPresetsClick(QObject *)
{
    QGroupBox *panel = ui->PresetPanel;
    if (panel->isHidden()) {
        panel->move(PanelColumn2, ui->gbAntennas->y());
        // It may share its place with a controller panel; the one just asked
        // for goes on top.
        panel->raise();
        panel->show();
        SetScheme(ui->btnPresets, SchemeSkyBlue);
        for (int i = 1; i <= 8; ++i)
            PresetBtn[i]->setCaption(MacroTable[PagePresets][i].Name);
    } else {
        panel->hide();
        SetScheme(ui->btnPresets, SchemeNormal);
    }
}

void TfmMain::btnPreset1Click(QObject *sender)
{
    auto *tile = qobject_cast<TBCPanel *>(sender);
    if (!tile || !PresetBtn.InRange(tile->Tag()))
        return;
    const std::uint32_t bit = 1u << (tile->Tag() - 1);
    TRadioState &R = Radios[CurRadio];
    if (R.PresetMask & bit)
        R.PresetMask &= ~bit;
    else if (MultiSelect)
        R.PresetMask |= bit;
    else
        R.PresetMask = bit;
    for (int i = 1; i <= 8; ++i)
        SetScheme(PresetBtn[i], (R.PresetMask & (1u << (i - 1))) ? SchemePresetOn : SchemeNormal);
    PollPause = 0;
}

void TfmMain::btnRxAntenna1Click(QObject *sender)
{
    auto *tile = qobject_cast<TBCPanel *>(sender);
    if (!tile)
        return;
    ClearRxButtons();
    Radios[CurRadio].RxAntenna = std::uint16_t(tile->Tag());
    SetScheme(tile, SchemeYellow);
    PollPause = 0;
}
