/*
 * Keeps a copy of one antenna-switch unit's antenna assignments, edited through eight antenna
 * tiles and sent to or read from the unit over the bus. Assignments are held as antenna numbers
 * 0..8, with 0 meaning none, indexed by radio, band and macro. Basic mode uses only the [1, band,
 * 1] entries and exchanges a 12-digit record. Advanced mode exchanges one radio and band at a time
 * as two raw bytes followed by eight digits. Replies pass through HandlePacket, which filters them
 * by the unit's address, update AntennaAssign and end in ShowAssignment, which is the single place
 * that colours the tiles.
 */
#include "setup/SwitchConfig.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "link/Comm.h"
#include "platform/TBCPanel.h"
#include "platform/TIniFile.h"
#include "platform/TLed.h"
#include "prompts/Confirm.h"
#include "prompts/Keyboard.h"
#include "setup/Macros.h"
#include "setup/SettingsWrite.h"
#include "ui_TfmSwitchConfig.h"
#include <QPushButton>

namespace {

constexpr TColor WindowColour = 0x204020;
constexpr TColor FontColour = 0xF0FBFF; // cream

// Requests to the unit.
constexpr std::uint8_t CmdDefaults = 0x08;
constexpr std::uint8_t CmdWriteBasic = 0x09;
constexpr std::uint8_t CmdReadBasic = 0x0A;
constexpr std::uint8_t CmdReadMacros = 0x0B;
constexpr std::uint8_t CmdWriteMacros = 0x0C;

// Its replies.
constexpr std::uint8_t RepPoll = 0x82;
constexpr std::uint8_t RepDefaults = 0xA1;
// A record the unit sends and the record it confirms after a write are parsed alike; only the log
// line differs.
constexpr std::uint8_t RepBasic = 0xA2;
constexpr std::uint8_t RepBasicWritten = 0xA3;
// Both macro replies likewise share one parser.
constexpr std::uint8_t RepMacros = 0xA4;
constexpr std::uint8_t RepMacrosWritten = 0xA5;

// The basic record is twelve ASCII digits, band 1 first, matching the 1..12 range of ValidBand.
constexpr int BasicLength = 12; // one digit per band
// Two raw bytes, radio then band, followed by eight ASCII digits for macros 1..8.
constexpr int MacroLength = 10; // radio, band, one digit per macro

// These ranges are the bounds of AntennaAssign, so every index is checked against them before it
// is used.
bool ValidRadio(int r)
{
    return r >= 1 && r <= 4;
}
bool ValidBand(int b)
{
    return b >= 1 && b <= 12;
}
bool ValidMacro(int m)
{
    return m >= 1 && m <= 8;
}

QString Num(int n)
{
    return QString::number(n);
}

// Assignments travel as one ASCII digit each.
char Digit(std::int32_t v)
{
    // Only values 0..8 are stored, so each maps to a single character '0'..'8'; antenna 5, for
    // example, becomes '5'.
    return char('0' + v);
}
bool IsAssignDigit(char c)
{
    // '9' is rejected because there are only eight antennas.
    return c >= '0' && c <= '8';
}

// The radio and band as the unit takes them: plain byte values, not digits.
QByteArray RadioAndBand(int radio, int band)
{
    // Radio 2 on band 7, for example, goes out as the bytes 0x02 0x07.
    QByteArray data;
    data.append(char(radio));
    data.append(char(band));
    return data;
}

} // namespace

TfmSwitchConfig::TfmSwitchConfig(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmSwitchConfig>())
{
    ui->setupUi(this);
    // The link object drives this LED for every state change and time-out below.
    Link.SetLed(ui->ledSwitch);
    // A dialog border without the title bar's buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setColor(WindowColour);

    // Link.Tick runs once per tick, so its PollReload of 24 gives a poll every 25 ticks of 100 ms,
    // which is 2.5 s.
    Timer1.setInterval(TickMs);
    Timer1.setTimerType(Qt::PreciseTimer);
    ConnectHandlers();
}

TfmSwitchConfig::~TfmSwitchConfig()
{
    // Stopped first, so no tick reaches a window that is being taken apart.
    Timer1.stop();
}

void TfmSwitchConfig::ConnectHandlers()
{
    connect(&Timer1, &QTimer::timeout, this, &TfmSwitchConfig::Timer1Timer);
    connect(ui->udUnitId, &TUpDown::OnClick, this, &TfmSwitchConfig::udUnitIdClick);
    connect(ui->lbRadio, &TListBox::OnClick, this, [this]() { lbRadioSelectionChange(); });
    connect(ui->udRadio, &TUpDown::OnClick, this, &TfmSwitchConfig::udRadioClick);
    connect(ui->lbBands, &TListBox::OnClick, this, [this]() { lbBandsClick(); });
    connect(ui->udBands, &TUpDown::OnClick, this, &TfmSwitchConfig::udBandsClick);
    connect(ui->lbMacros, &TListBox::OnClick, this, [this]() { lbMacrosClick(); });
    connect(ui->udMacros, &TUpDown::OnClick, this, &TfmSwitchConfig::udMacrosClick);
    // All eight tiles share one pair of handlers and are told apart only by their Tag.
    for (TBCPanel *t : {ui->btnAntenna1, ui->btnAntenna2, ui->btnAntenna3, ui->btnAntenna4, ui->btnAntenna5,
                        ui->btnAntenna6, ui->btnAntenna7, ui->btnAntenna8}) {
        connect(t, &TBCPanel::OnClick, this, &TfmSwitchConfig::btnAntenna1Click);
        connect(t, &TBCPanel::OnMouseDown, this, &TfmSwitchConfig::btnAntenna1MouseDown);
    }
    connect(ui->btnSave, &TBCPanel::OnClick, this, [this](TBCPanel *) { btnSaveClick(); });
    connect(ui->btnReload, &TBCPanel::OnClick, this, [this](TBCPanel *) { btnReloadClick(); });
    connect(ui->btnDefaults, &TBCPanel::OnClick, this, [this](TBCPanel *) { btnDefaultsClick(); });
    connect(ui->btnCopy, &TBCPanel::OnClick, this, [this](TBCPanel *) { btnCopyClick(); });
    connect(ui->btnClearMacros, &TBCPanel::OnClick, this, [this](TBCPanel *) { btnClearMacrosClick(); });
    connect(ui->btnClose, &QPushButton::clicked, this, [this]() { CloseWith(mrClose); });
}

// ---------------------------------------------------------------------------
// Creation, opening, mode

void TfmSwitchConfig::FormCreate()
{
    ScaleBy(ScalePercent);
    // AntennaBtn[n] must be the tile whose Tag is n: clicks store the Tag as the antenna number,
    // and ShowAssignment colours AntennaBtn[n] for assignment n.
    AntennaBtn = {{ui->btnAntenna1, ui->btnAntenna2, ui->btnAntenna3, ui->btnAntenna4, ui->btnAntenna5, ui->btnAntenna6,
                   ui->btnAntenna7, ui->btnAntenna8}};
    // Selections are 1-based, while list indexes are 0-based and are turned into selections with
    // +1 elsewhere.
    UnitNo = RadioNo = Row = Item = 1;
    ui->lbRadio->SetItemIndex(0);
    ui->lbBands->SetItemIndex(0);
    ui->lbMacros->SetItemIndex(0);

    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, ToQColor(FontColour));
    setPalette(pal);
    ClearAntennaButtons();
    // Every tile takes the size class's caption font, so the macro tiles
    // read as one row with Save, Reload and Defaults.
    SetSchemeAll({ui->btnCopy, ui->btnClearMacros}, SchemeNormal);
    SetSchemeAll({ui->btnSave, ui->btnReload}, SchemeWhiteBlue);
    SetScheme(ui->btnDefaults, SchemeRed);

    for (QGroupBox *g : {ui->gbAddress, ui->gbRadio, ui->gbBand, ui->gbMacro, ui->gbAntennas})
        StyleGroupBox(g);
    StyleMemo(ui->RxMemo);
    ui->RxMemo->clear();
    // This must run after AntennaBtn is filled, because it ends in ShowAssignment, which uses the
    // tiles.
    FillMacroList();
    // The timer runs from here for the rest of the run; Timer1Timer ignores the ticks that arrive
    // while the dialog is hidden.
    Timer1.start();
}

void TfmSwitchConfig::FormShow()
{
    if (fmMain)
        CentreOver(fmMain);
    // The LED starts each showing dark and lights only when the unit answers.
    SetLinkState(lsDisconnected);
    // Names are read from the file again on every showing, so a rename made elsewhere appears.
    LoadAntennaNames();
}

void TfmSwitchConfig::SetMode(int mode)
{
    // Changing mode always returns to radio 1, the first band and macro 1.
    RadioNo = Row = Item = 1;
    ui->lbRadio->SetItemIndex(0);
    ui->lbBands->SetItemIndex(0);
    ui->lbMacros->SetItemIndex(0);
    // Any value other than cmAdvanced selects basic mode.
    Mode = mode == cmAdvanced ? cmAdvanced : cmBasic;
    ui->gbRadio->setVisible(Mode == cmAdvanced);
    ui->gbMacro->setVisible(Mode == cmAdvanced);
    LoadAntennaNames();
    if (Mode == cmAdvanced)
        RequestMacroData();
    else
        Send(CmdReadBasic);
}

// ---------------------------------------------------------------------------
// Replies

void TfmSwitchConfig::HandlePacket(TNetPacket packet)
{
    // Only the current unit's address counts, which is UnitNo | 0x20, so unit 3 is 0x23; packets
    // from other units are dropped without a trace.
    if (packet.Source != SwitchAddress())
        return;
    switch (packet.Cmd) {
    case RepPoll:
        SetLinkState(lsConnected);
        break;
    // Defaults only log here; the assignments shown are not reread.
    case RepDefaults:
        UnitLink::Log(ui->RxMemo, "Defaults loaded");
        SetLinkState(lsConnected);
        break;
    case RepBasic:
    case RepBasicWritten:
        HandleBasicConfig(packet);
        break;
    case RepMacros:
    case RepMacrosWritten:
        HandleMacroData(packet);
        break;
    default:
        break;
    }
}

void TfmSwitchConfig::HandleBasicConfig(const TNetPacket &packet)
{
    // A short record is ignored completely and leaves even the LED unchanged.
    if (packet.Data.size() < BasicLength)
        return;
    // The LED shows the unit as answering even when the digits that follow are rejected.
    SetLinkState(lsConnected);
    // One bad digit spoils the whole record: nothing of it is taken.
    for (int b = 0; b < BasicLength; ++b)
        if (!IsAssignDigit(packet.Data[b]))
            return;
    // Basic data lives in radio 1, macro 1; the record "300000000000", for example, sets band 1 to
    // antenna 3 and leaves every other band with none.
    for (int b = 1; b <= BasicLength; ++b)
        AntennaAssign[1][b][1] = packet.Data[b - 1] - '0';
    UnitLink::Log(ui->RxMemo,
                  packet.Cmd == RepBasicWritten ? "Basic configuration updated" : "Basic configuration received");
    ShowAssignment();
}

void TfmSwitchConfig::HandleMacroData(const TNetPacket &packet)
{
    if (packet.Data.size() < MacroLength)
        return;
    SetLinkState(lsConnected);
    // Read as unsigned bytes, so a value above 127 fails ValidRadio and is not taken as negative.
    const int r = std::uint8_t(packet.Data[0]);
    const int b = std::uint8_t(packet.Data[1]);
    if (!ValidRadio(r) || !ValidBand(b))
        return;
    // A record for another radio or band is still stored below, but it is logged only when it
    // matches the current selection.
    if (r == RadioNo && b == Row) {
        if (packet.Cmd == RepMacros)
            UnitLink::Log(ui->RxMemo, "Data received for " + BandNames[b] + " on Radio " + Num(r));
        else
            UnitLink::Log(ui->RxMemo, "Configuration for " + BandNames[b] + " on Radio " + Num(r) + " updated");
    }
    // Bad single digits count as no antenna; the rest of the record stands.
    for (int m = 1; m <= 8; ++m) {
        // Data[2..9] hold macros 1..8; "30090000" stores macro 1 = 3 and macro 4 = 0, because '9'
        // is not an antenna digit.
        const char c = packet.Data[m + 1];
        AntennaAssign[r][b][m] = IsAssignDigit(c) ? c - '0' : 0;
    }
    ShowAssignment();
}

// ---------------------------------------------------------------------------
// Tiles

void TfmSwitchConfig::ClearAntennaButtons()
{
    SetSchemeAll(AntennaBtn, SchemeNormal);
}

void TfmSwitchConfig::ShowAssignment()
{
    // In basic mode the selection is forced to radio 1 and macro 1, the only entries basic mode
    // uses.
    if (Mode == cmBasic)
        RadioNo = Item = 1;
    // Each tile gets its final colours at once, so a redraw that changes
    // nothing paints nothing.
    const std::int32_t *entry = EditedEntry();
    // With no valid entry, every tile is drawn as unassigned.
    const int assigned = entry ? *entry : 0;
    for (int n = 1; n <= 8; ++n)
        SetScheme(AntennaBtn[n], n == assigned ? SchemeOrange : SchemeNormal);
}

std::int32_t *TfmSwitchConfig::EditedEntry()
{
    // Row is used in both modes, since the band list drives basic and advanced editing alike.
    const int r = Mode == cmBasic ? 1 : RadioNo;
    const int m = Mode == cmBasic ? 1 : Item;
    if (!ValidRadio(r) || !ValidBand(Row) || !ValidMacro(m))
        return nullptr;
    return &AntennaAssign[r][Row][m];
}

void TfmSwitchConfig::LoadAntennaNames()
{
    TIniFile ini(IniFileName);
    // Names are stored per unit under "Switch-<unit>", with keys "Antenna-1".."Antenna-8",
    // defaulting to "Antenna n" and limited to NameChars.
    const QString section = "Switch-" + Num(UnitNo);
    for (int n = 1; n <= 8; ++n)
        AntennaBtn[n]->setCaption(ini.ReadString(section, "Antenna-" + Num(n), "Antenna " + Num(n), NameChars));
}

void TfmSwitchConfig::btnAntenna1MouseDown(TBCPanel *sender)
{
    // Press starts the hold count that the click handler reads through HeldLong, which decides
    // between renaming and assigning.
    Link.Press();
    PressEffect(sender);
}

void TfmSwitchConfig::btnAntenna1Click(TBCPanel *sender)
{
    // A tile whose Tag is outside 1..8 does nothing.
    if (!sender || !AntennaBtn.InRange(sender->Tag()))
        return;
    if (Link.HeldLong()) {
        RenameAntenna(sender);
        return;
    }
    std::int32_t *entry = EditedEntry();
    if (!entry)
        return;
    *entry = *entry == sender->Tag() ? 0 : sender->Tag();
    ShowAssignment();
}

void TfmSwitchConfig::RenameAntenna(TBCPanel *tile)
{
    if (!fmKeyboard)
        return;
    const int n = tile->Tag();
    // The keyboard opens with the tile's current caption to edit.
    fmKeyboard->AskName("Antenna " + Num(n), tile->Caption());
    if (fmKeyboard->ModalResult() != mrOk)
        return;
    const QString name = fmKeyboard->GetText();
    // Neither the tile nor the console's names take a name the file did not
    // take.
    if (!StoreSettings(
            [&](TIniFile &ini) { ini.WriteString("Switch-" + Num(UnitNo), "Antenna-" + Num(n), name, NameChars); }))
        return;
    // The console keeps the names in memory too; the macro dialog's Save
    // writes them back, and must not bring the old name back.
    if (AntennaNames.InRange(UnitNo))
        AntennaNames[UnitNo][n] = name;
    // Captions are read back from the file, so the tile shows the name exactly as it was stored.
    LoadAntennaNames();
}

// ---------------------------------------------------------------------------
// Lists

void TfmSwitchConfig::FillMacroList()
{
    // Without a band there are no names to list (page -1 has none; page 0
    // would list the Direct page's).
    ui->lbMacros->SetItems(TfmMacros::MacroListNames(ValidBand(Row) ? Row : -1), 0);
    // A new macro list always starts the selection at macro 1.
    Item = 1;
    ShowAssignment();
}

void TfmSwitchConfig::RequestMacroData()
{
    // Nothing is sent in basic mode or when no radio or band is selected.
    if (Mode != cmAdvanced || !ValidRadio(RadioNo) || !ValidBand(Row))
        return;
    // The LED shows updating until HandleMacroData receives the reply.
    SetLinkState(lsUpdating);
    Send(CmdReadMacros, RadioAndBand(RadioNo, Row));
}

void TfmSwitchConfig::lbRadioSelectionChange()
{
    // With no selection, ItemIndex gives -1, which makes RadioNo 0; ValidRadio rejects that, so no
    // request goes out.
    RadioNo = ui->lbRadio->ItemIndex() + 1;
    if (Mode == cmAdvanced)
        RequestMacroData();
}

void TfmSwitchConfig::udRadioClick(TUpDown *, TUDBtnType button)
{
    ui->lbRadio->Step(button);
    lbRadioSelectionChange();
}

void TfmSwitchConfig::BandChange()
{
    Row = ui->lbBands->ItemIndex() + 1;
    FillMacroList();
    // Basic data for all twelve bands is already held, so a band change only redraws; advanced
    // mode fetches the new band's record.
    if (Mode == cmBasic)
        ShowAssignment();
    else
        RequestMacroData();
}

void TfmSwitchConfig::lbBandsClick()
{
    BandChange();
}

void TfmSwitchConfig::lbBandsSelectionChange()
{
    BandChange();
}

void TfmSwitchConfig::udBandsClick(TUpDown *, TUDBtnType button)
{
    ui->lbBands->Step(button);
    BandChange();
}

void TfmSwitchConfig::lbMacrosClick()
{
    Item = ui->lbMacros->ItemIndex() + 1;
    ShowAssignment();
}

void TfmSwitchConfig::udMacrosClick(TUpDown *, TUDBtnType button)
{
    ui->lbMacros->Step(button);
    lbMacrosClick();
}

// ---------------------------------------------------------------------------
// Function tiles

void TfmSwitchConfig::btnSaveClick()
{
    QByteArray data;
    if (Mode == cmBasic) {
        // All twelve bands are written in one record, band 1 first.
        for (int b = 1; b <= BasicLength; ++b)
            data.append(Digit(AntennaAssign[1][b][1]));
        Send(CmdWriteBasic, data);
        return;
    }
    if (!ValidRadio(RadioNo) || !ValidBand(Row))
        return;
    // Only the current radio and band are written: 2 bytes plus 8 digits, the same 10 bytes that
    // MacroLength reads back.
    data = RadioAndBand(RadioNo, Row);
    for (int m = 1; m <= 8; ++m)
        data.append(Digit(AntennaAssign[RadioNo][Row][m]));
    Send(CmdWriteMacros, data);
}

void TfmSwitchConfig::btnReloadClick()
{
    // The unit's reply overwrites any edits that were not saved.
    if (Mode == cmBasic)
        Send(CmdReadBasic);
    else if (ValidRadio(RadioNo) && ValidBand(Row))
        Send(CmdReadMacros, RadioAndBand(RadioNo, Row));
}

void TfmSwitchConfig::btnDefaultsClick()
{
    if (!Confirmed("This will set all antenna data to defaults", "Proceed"))
        return;
    UnitLink::Log(ui->RxMemo, "Setting defaults.....");
    Send(CmdDefaults);
}

void TfmSwitchConfig::btnCopyClick()
{
    if (!Confirmed("This will copy all macros from Radio 1 to current radio for current band", "Proceed?"))
        return;
    if (!ValidRadio(RadioNo) || !ValidBand(Row))
        return;
    // All eight macros of radio 1 for this band are copied, but only into the dialog's copy; Save
    // sends them.
    AntennaAssign[RadioNo][Row] = AntennaAssign[1][Row];
    ShowAssignment();
}

void TfmSwitchConfig::btnClearMacrosClick()
{
    if (!Confirmed("This will clear all antenna assignments for current band", "Proceed?"))
        return;
    if (!ValidRadio(RadioNo) || !ValidBand(Row))
        return;
    // All eight macros of this radio and band are cleared locally, again until Save.
    AntennaAssign[RadioNo][Row].Fill(0);
    ShowAssignment();
}

bool TfmSwitchConfig::Confirmed(const QString &line1, const QString &line2)
{
    // Without a confirm dialog the answer counts as no, and the action is skipped.
    if (!fmConfirm)
        return false;
    fmConfirm->Ask(line1, line2);
    return fmConfirm->ModalResult() == mrYes;
}

void TfmSwitchConfig::Send(std::uint8_t command, const QByteArray &data)
{
    // Commands go out with awaitReply 0; the replies arrive later through HandlePacket.
    if (fmComm)
        fmComm->SendCommand(SwitchAddress(), command, data, 0);
}

// ---------------------------------------------------------------------------
// Unit, link LED and poll

void TfmSwitchConfig::udUnitIdClick(TUpDown *, TUDBtnType button)
{
    // A new unit starts with a dark LED, an empty log, its own antenna names and a poll sent at
    // once.
    SetLinkState(lsDisconnected);
    ui->RxMemo->clear();
    UnitLink::StepUnit(UnitNo, button);
    ui->edUnitId->setText(UnitLink::UnitCaption(UnitNo));
    Link.PollNow();
    LoadAntennaNames();
}

void TfmSwitchConfig::SetLinkState(TLinkState state)
{
    Link.SetState(state);
}

void TfmSwitchConfig::Timer1Timer()
{
    // The unit is polled and watched only while the dialog is open.
    if (!isVisible())
        return;
    // Tick is given the address of the current unit, so the polling follows any unit change.
    Link.Tick(SwitchAddress());
}
