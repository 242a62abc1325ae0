// Drawing: the station model turned into tile captions, colours, LEDs and
// the choice of controller panels. Nothing here sends.
#include "console/MainForm.h"
#include "platform/TBCPanel.h"
#include "platform/TLed.h"
#include "ui_TfmMain.h"
#include <QGroupBox>

namespace {
// Colours for the switch and relay LEDs, handed straight to TLed::setColor.
constexpr TColor LedGrey = 0x808080;
constexpr TColor LedRed = 0x0000FF;
constexpr TColor LedGreen = 0x008000;
constexpr TColor LedRelayOn = 0x00FFFF;

// Caption for tile a when its switch has no names, e.g. "Antenna 3" for tile 3.
QString DefaultAntennaName(int a)
{
    return "Antenna " + QString::number(a);
}
} // namespace

// Kinds with no panel, including 0 for no controller, give nullptr; callers use that to skip
// placing.
QGroupBox *TfmMain::PanelOfKind(int kind) const
{
    switch (kind) {
    case ckSal:
        return ui->SalPanel;
    case ckFourSquare:
        return ui->FourSquarePanel;
    case ckJT3:
        return ui->JT3Panel;
    case ckJT2:
        return ui->JT2Panel;
    case ckCTFourSquare:
        return ui->CTFourSquarePanel;
    case ckCTJT2:
        return ui->CTJT2Panel;
    case ckDualVerticals:
        return ui->DVPanel;
    case ckRxAntennas:
        return ui->RxPanel;
    default:
        return nullptr;
    }
}

// The unit goes into the kind's Unit field, which the panel titles in RefreshAntennaPanel read;
// the Sal and receive panels are placed but keep no unit here.
void TfmMain::PlaceController(int kind, int unit, int column)
{
    QGroupBox *panel = PanelOfKind(kind);
    if (!panel)
        return;
    PlacePanel(panel, column);
    // The show routines take the unit as a 16-bit number, as the panels
    // store it.
    switch (kind) {
    case ckFourSquare:
        FourSquareUnit = unit;
        ShowFourSquareStatus(std::uint16_t(unit));
        break;
    case ckJT3:
        JT3Unit = unit;
        ShowJT3Status(std::uint16_t(unit));
        break;
    case ckJT2:
        JT2Unit = unit;
        ShowJT2Status(std::uint16_t(unit));
        break;
    case ckCTFourSquare:
        CTFourSquareUnit = unit;
        ShowCTFourSquareStatus(std::uint16_t(unit));
        break;
    case ckCTJT2:
        CTJT2Unit = unit;
        ShowCTJT2Status(std::uint16_t(unit));
        break;
    case ckDualVerticals:
        DVUnit = unit;
        ShowDVStatus(std::uint16_t(unit));
        break;
    default:
        break;
    }
}

void TfmMain::RefreshAntennaPanel()
{
    // With no valid current radio nothing is redrawn.
    if (!Radios.InRange(CurRadio))
        return;
    TRadioState &R = Radios[CurRadio];
    // Macro mode pages MacroTable by the radio's band, 1 to 12; Direct mode pages it by the switch
    // number.
    const int page = MacroMode ? R.Band : CurrentSwitch;

    if (MacroMode) {
        for (TBCPanel *t : AntBtn)
            SetScheme(t, SchemeNormal);
        // Without a band there is no macro page to show.
        if (R.Band < 1 || R.Band > 12)
            return;
    }

    // Direct mode names exist for switches 1 to 5 only; any other switch
    // shows the plain antenna numbers.
    const bool namedSwitch = AntennaNames.InRange(CurrentSwitch);
    // A caption starting with "/" hides its tile, so "/" and "/Spare" both hide it.
    for (int i = 1; i <= 8; ++i) {
        QString caption;
        if (MacroMode || namedSwitch) {
            // A reference, so the "/" written below is stored back into the table itself.
            QString &name = MacroMode ? MacroTable[page][i].Name : AntennaNames[CurrentSwitch][i];
            // An unnamed entry is hidden, and stays hidden, through "/".
            if (name.isEmpty())
                name = "/";
            caption = name;
        } else {
            caption = DefaultAntennaName(i);
        }
        AntBtn[i]->setCaption(caption);
        AntBtn[i]->setVisible(!caption.startsWith('/'));
    }

    // Bit i-1 of the mask lights tile i: a mask of 0x05 lights tiles 1 and 3.
    if (MacroMode)
        for (int i = 1; i <= 8; ++i)
            if (R.AntennaMask & (1u << (i - 1)))
                SetScheme(AntBtn[i], SchemeMacroOn);

    // The current entry: no antenna (0), or a Direct-mode switch without a
    // page of its own, is an entry without controllers.
    TMacro e;
    // In multi-select the radio's controllers and the shown panels are left as they were.
    if (!MultiSelect) {
        const bool pageOk = MacroMode || namedSwitch;
        if (pageOk && R.CurAntenna >= 1 && R.CurAntenna <= 8)
            e = MacroTable[page][R.CurAntenna];
        // With no entry the controllers come from a default-constructed TMacro.
        R.Controller1 = e.Controller1;
        R.Controller2 = e.Controller2;
    }

    PollPause = 0;

    if (MultiSelect)
        return;

    // Every panel the entry does not name is hidden; the one or two it names are shown again by
    // PlaceController. E.g. Controller1 = ckJT3 and Controller2 = 0 leave only the JT3 panel, in
    // column 1.
    for (int kind = ckSal; kind <= ckRxAntennas; ++kind)
        if (kind != e.Controller1 && kind != e.Controller2)
            PanelOfKind(kind)->hide();

    PlaceController(e.Controller1, e.Address1, 1);
    PlaceController(e.Controller2, e.Address2, 2);

    // Titles read the Unit fields after PlaceController may have changed them; a panel not placed
    // keeps the last unit it had.
    ui->FourSquarePanel->setTitle("Four Square #" + QString::number(FourSquareUnit));
    ui->JT2Panel->setTitle("Torvane II #" + QString::number(JT2Unit));
    ui->JT3Panel->setTitle("Torvane #" + QString::number(JT3Unit));
    ui->DVPanel->setTitle("Dual Verticals #" + QString::number(DVUnit));
    ui->CTJT2Panel->setTitle("ComTek Stack #" + QString::number(CTJT2Unit));
    ui->CTFourSquarePanel->setTitle("ComTek 4-Square #" + QString::number(CTFourSquareUnit));
}

// Both columns share the top edge of the antenna group box; column 1 goes to PanelColumn1 and any
// other value to PanelColumn2.
void TfmMain::PlacePanel(QWidget *panel, int column)
{
    panel->setVisible(true);
    panel->move(column == 1 ? PanelColumn1 : PanelColumn2, ui->gbAntennas->y());
}

// Unlike RefreshAntennaPanel, an empty name here leaves its tile's visibility as it was and is not
// written back.
void TfmMain::ShowAntennaNames(int sw)
{
    const bool named = AntennaNames.InRange(sw);
    for (int i = 1; i <= 8; ++i) {
        const QString caption = named ? AntennaNames[sw][i] : DefaultAntennaName(i);
        AntBtn[i]->setCaption(caption);
        if (!caption.isEmpty())
            AntBtn[i]->setVisible(!caption.startsWith('/'));
    }
}

// Without a valid radio and a band from 1 to 12 the captions are left as they are.
void TfmMain::ShowMacroNames()
{
    if (!Radios.InRange(CurRadio))
        return;
    const int band = Radios[CurRadio].Band;
    if (band < 1 || band > 12)
        return;
    for (int i = 1; i <= 8; ++i) {
        const QString caption = MacroTable[band][i].Name;
        AntBtn[i]->setCaption(caption);
        if (!caption.isEmpty())
            AntBtn[i]->setVisible(!caption.startsWith('/'));
    }
}

// Band 0 only clears the band tiles before the refresh; a band outside 0 to 12 changes nothing. A
// chosen band shows red if another visible radio is on it, else green when the current radio is in
// Auto, else sky blue.
void TfmMain::ShowBand(int band)
{
    if (band < 0 || band > 12)
        return;
    ClearBandButtons();
    if (band >= 1) {
        if (OtherRadioOnBand(CurRadio, band))
            SetScheme(BandBtn[band], SchemeRed);
        else if (Radios.InRange(CurRadio) && Radios[CurRadio].Auto)
            SetScheme(BandBtn[band], SchemeGreen);
        else
            SetScheme(BandBtn[band], SchemeSkyBlue);
    }
    RefreshAntennaPanel();
}

bool TfmMain::OtherRadioOnBand(int radio, int band) const
{
    // Radios 1 to 4 are checked, hidden ones skipped, and RadioBand is compared, not the selected
    // Band.
    for (int i = 1; i <= 4; ++i)
        if (i != radio && VisibleRadios[i] && Radios[i].RadioBand == band)
            return true;
    return false;
}

void TfmMain::ClearBandButtons()
{
    SetSchemeAll(BandBtn, SchemeNormal);
}

void TfmMain::ClearRadioButtons()
{
    SetSchemeAll(RadioBtn, SchemeNormal);
}

void TfmMain::ClearAntennaButtons()
{
    SetSchemeAll(AntBtn, SchemeNormal);
}

void TfmMain::ClearPresetButtons()
{
    SetSchemeAll(PresetBtn, SchemeNormal);
}

void TfmMain::ClearRxButtons()
{
    SetSchemeAll(RxAntBtn, SchemeNormal);
}

// An out-of-range current radio shows red.
void TfmMain::UpdateAutoButton()
{
    const bool on = Radios.InRange(CurRadio) && Radios[CurRadio].Auto;
    SetScheme(ui->btnAuto, on ? SchemeGreen : SchemeRed);
}

// Any value other than 1 to 6 leaves the caption as it was.
void TfmMain::ShowSwitchCaption()
{
    if (MonitorSwitch >= 1 && MonitorSwitch <= 4)
        ui->btnSwitchAddr->setCaption("Switch #" + QString::number(MonitorSwitch));
    else if (MonitorSwitch == 5)
        ui->btnSwitchAddr->setCaption("RX Switch");
    else if (MonitorSwitch == 6)
        ui->btnSwitchAddr->setCaption("Auto Track");
}

void TfmMain::ResetSwitchLeds()
{
    for (TLed *l : LedAnt)
        l->setColor(LedGrey);
}

void TfmMain::ShowSwitchStatus(int sw)
{
    // Only a report from the switch wired to the current radio's device is drawn.
    if (!Radios.InRange(CurRadio) || sw != Devices[CurRadio].Switch)
        return;
    const bool monitored = sw == MonitorSwitch;
    // Status is kept for switches 1 to 4 only; the receive switch and any
    // other number have nothing more to draw.
    if (!SwitchStatus.InRange(sw) || !SwitchStatus.InRange(CurrentSwitch)) {
        if (monitored)
            ResetSwitchLeds();
        return;
    }

    // Each LED and tile is given its final look once: a report that repeats
    // the last one (the switch sends them all evening) then changes, and so
    // repaints, nothing.
    const TSwitchWords &words = SwitchStatus[CurrentSwitch];
    // Words 4 to 7 hold conflicts, words 0 to 3 selections: for radio 2 the conflict is word 5 and
    // the selection word 1. Any nonzero conflict paints only the held tiles red and skips the
    // selection.
    const std::uint16_t conflict = words[4 + CurRadio - 1];
    if (conflict) {
        for (int i = 1; i <= 8; ++i) {
            const bool held = conflict & (1u << (i - 1));
            SetScheme(AntBtn[i], held ? SchemeRed : SchemeNormal);
            if (monitored)
                LedAnt[i]->setColor(held ? LedRed : LedGrey);
        }
        return;
    }

    const std::uint16_t selection = words[CurRadio - 1];
    const bool autoOn = Radios[CurRadio].Auto;
    for (int i = 1; i <= 8; ++i) {
        const bool selected = selection & (1u << (i - 1));
        if (monitored)
            LedAnt[i]->setColor(selected ? LedGreen : LedGrey);
        // The tile colour follows the selection only in Direct mode and on the shown switch, so
        // macro colours stay; the LEDs follow it in either mode.
        if (selected) {
            if (!MacroMode && sw == CurrentSwitch)
                SetScheme(AntBtn[i], autoOn ? SchemeGreen : SchemeSkyBlue);
        } else if (!MacroMode) {
            SetScheme(AntBtn[i], SchemeNormal);
        }
    }
}

void TfmMain::ShowRelayCaption()
{
    ui->btnRelayAddr->setCaption("VQ-16 #" + QString::number(CurrentRelay));
}

void TfmMain::ShowRelayLeds()
{
    // An out-of-range relay shows every LED grey; bit i-1 lights LED i, so 0x8001 lights LEDs 1
    // and 16.
    const std::uint16_t state = RelayState.InRange(CurrentRelay) ? RelayState[CurrentRelay] : 0;
    for (int i = 1; i <= 16; ++i)
        LedRelay[i]->setColor((state & (1u << (i - 1))) ? LedRelayOn : LedGrey);
}
