/*
 * Edits which of 16 relays each selection switches, kept in RelayOn as a radio by row by item grid
 * of on/off flags that the tiles show for the current RadioNo, Row and Item. In Macro mode the
 * grid and the segment limit cache are filled from the relay driver picked with the address
 * arrows: selections send read requests through fmComm, HandlePacket takes replies from that
 * address only, and Save sends one row's eight masks back. In Direct mode only row 1 is used,
 * holding each radio's antenna masks, which are read from and written to the settings file with no
 * driver traffic. Link keeps the connection state that SetLinkState, the timer and the replies
 * share.
 */
#include "setup/RelayConfig.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "link/Comm.h"
#include "platform/TBCPanel.h"
#include "platform/TIniFile.h"
#include "platform/TLed.h"
#include "prompts/Confirm.h"
#include "prompts/ErrorDlg.h"
#include "prompts/Keyboard.h"
#include "setup/Macros.h"
#include "setup/SettingsWrite.h"
#include "ui_TfmRelayConfig.h"
#include <QEvent>
#include <initializer_list>

namespace {
constexpr int TimerMs = 100;

// A segment limit is a frequency in kHz that the driver keeps in 16 bits:
// only whole numbers 0 to 65535 are taken, so that a typing slip can never
// reach the driver as a different frequency.
bool SegmentLimit(const QString &text, std::uint16_t &value)
{
    long long v = 0;
    // Both checks come before the range test, so text such as "70000" or "-5" is rejected rather
    // than cut down to 16 bits.
    if (!IsInteger(text) || !ParseWholeNumber(text, v) || v < 0 || v > 0xFFFF)
        return false;
    value = std::uint16_t(v);
    return true;
}

// Data bytes of a request, each value taken to 8 bits.
QByteArray Bytes(std::initializer_list<int> values)
{
    // Bytes({300}) gives the single byte 0x2C, since only the low 8 bits of 300 (0x12C) are kept;
    // callers rely on this to split 16-bit values into high and low bytes.
    QByteArray data;
    for (int v : values)
        data.append(char(v & 0xFF));
    return data;
}

QString RelaySection(int unit)
{
    // Relay names are kept per unit: unit 3's names live in the section "Relay Driver-3", so
    // stepping the address loads another set.
    return "Relay Driver-" + QString::number(unit);
}
} // namespace

TfmRelayConfig::TfmRelayConfig(QWidget *parent)
    : TForm(parent), Link(nullptr, PollReload), ui(std::make_unique<Ui::TfmRelayConfig>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The LED shows the state kept by Link.
    Link.SetLed(ui->ledSwitch);
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(TimerMs);
    ConnectHandlers();
}

TfmRelayConfig::~TfmRelayConfig() = default;

void TfmRelayConfig::ConnectHandlers()
{
    connect(&Timer1, &QTimer::timeout, this, &TfmRelayConfig::Timer1Timer);
    connect(ui->udAddr, &TUpDown::OnClick, this, &TfmRelayConfig::udAddrClick);
    connect(ui->udRadio, &TUpDown::OnClick, this, &TfmRelayConfig::udRadioClick);
    connect(ui->udBands, &TUpDown::OnClick, this, &TfmRelayConfig::udBandsClick);
    connect(ui->udMacros, &TUpDown::OnClick, this, &TfmRelayConfig::udMacrosClick);
    // The dialog's own changes of selection are made without signals and
    // handled in place.
    connect(ui->lbRadio, &TListBox::OnClick, this, [this]() { lbRadioSelectionChange(); });
    connect(ui->lbBands, &TListBox::OnClick, this, [this]() { lbBandsClick(); });
    connect(ui->lbMacros, &TListBox::OnClick, this, [this]() { lbMacrosClick(); });
    ui->edLower->installEventFilter(this);
    ui->edUpper->installEventFilter(this);
    connect(ui->btnLoadSeg, &TBCPanel::OnClick, this, &TfmRelayConfig::btnLoadSegClick);
    connect(ui->btnSaveSeg, &TBCPanel::OnClick, this, &TfmRelayConfig::btnSaveSegClick);
    for (TBCPanel *t : {ui->btnRelay1, ui->btnRelay2, ui->btnRelay3, ui->btnRelay4, ui->btnRelay5, ui->btnRelay6,
                        ui->btnRelay7, ui->btnRelay8, ui->btnRelay9, ui->btnRelay10, ui->btnRelay11, ui->btnRelay12,
                        ui->btnRelay13, ui->btnRelay14, ui->btnRelay15, ui->btnRelay16}) {
        connect(t, &TBCPanel::OnClick, this, &TfmRelayConfig::btnRelay1Click);
        connect(t, &TBCPanel::OnMouseDown, this, &TfmRelayConfig::btnRelay1MouseDown);
    }
    connect(ui->btnSave, &TBCPanel::OnClick, this, &TfmRelayConfig::btnSaveClick);
    connect(ui->btnReload, &TBCPanel::OnClick, this, &TfmRelayConfig::btnReloadClick);
    connect(ui->btnResetAll, &TBCPanel::OnClick, this, &TfmRelayConfig::btnResetAllClick);
    connect(ui->btnClose, &QPushButton::clicked, this, [this]() { CloseWith(mrClose); });
}

bool TfmRelayConfig::eventFilter(QObject *watched, QEvent *event)
{
    // The limit edits take their values through the prompt, opened by a
    // click as on a touch screen.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ui->edLower) {
            edLowerClick();
            return true;
        }
        if (watched == ui->edUpper) {
            edUpperClick();
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Creation and opening

void TfmRelayConfig::FormCreate()
{
    ScaleBy(ScalePercent);
    // Every grid index starts at 1, the first valid cell for InGrid, before any handler below
    // reads them.
    RadioNo = Item = Row = UnitNo = 1;
    ui->edAddr->setText("1");
    SegmentsLoaded = false;
    SegUpper.Fill(0);
    SegLower.Fill(0);
    RelayBtn = {{ui->btnRelay1, ui->btnRelay2, ui->btnRelay3, ui->btnRelay4, ui->btnRelay5, ui->btnRelay6,
                 ui->btnRelay7, ui->btnRelay8, ui->btnRelay9, ui->btnRelay10, ui->btnRelay11, ui->btnRelay12,
                 ui->btnRelay13, ui->btnRelay14, ui->btnRelay15, ui->btnRelay16}};
    ui->lbRadio->SetItemIndex(0);
    ui->lbBands->SetItemIndex(0);
    ui->lbMacros->SetItemIndex(0);
    // Row is 1 here, so the macro list starts with row 1's names.
    FillMacroList();
    SetSchemeAll({ui->btnLoadSeg, ui->btnSaveSeg}, SchemeSkyBlue);
    SetSchemeAll({ui->btnSave, ui->btnReload}, SchemeWhiteBlue);
    SetScheme(ui->btnResetAll, SchemeRed);
    SetScheme(ui->btnTest, SchemeYellow);
    for (QGroupBox *g : {ui->gbAddress, ui->gbRadio, ui->gbBand, ui->gbSegment, ui->gbMacro, ui->gbRelays})
        StyleGroupBox(g);
    StyleMemo(ui->RxMemo);
    // These handler calls set RadioNo and Row from the lists just set to index 0; lbMacrosClick
    // runs last so Item and the tiles match the final Row.
    lbRadioClick();
    lbBandsClick();
    ui->RxMemo->clear();
    lbMacrosClick();
}

void TfmRelayConfig::FormShow()
{
    if (fmMain)
        CentreOver(fmMain);
    // Each showing starts again at the first radio, row and item, whatever was picked the last
    // time.
    ui->lbRadio->SetItemIndex(0);
    ui->lbBands->SetItemIndex(0);
    ui->lbMacros->SetItemIndex(0);
    lbRadioClick();
    lbBandsClick();
    FillMacroList();
    if (!MacroMode && UnitNo != 1) {
        // Direct mode works with unit 1; limits read from another unit are
        // not unit 1's.
        UnitNo = 1;
        ForgetSegments();
    }
    if (!MacroMode)
        ui->edAddr->setText("1");
    LoadRelayNames();
    // If Link.SetState returns true, SetLinkState also asks the driver for the current row.
    SetLinkState(lsDisconnected);
    if (!ShownOnce) {
        // Before the first showing the timer would have nothing to do; from
        // then on it polls the unit for the rest of the run, open or closed.
        ShownOnce = true;
        Timer1.start();
    }
    // Bands, and with them the segment rows, exist only in Macro mode.
    ui->gbBand->setVisible(MacroMode);
    if (MacroMode) {
        ui->gbMacro->setTitle("Macro");
        ui->udAddr->setVisible(true);
        return;
    }
    // From here on, Direct mode: the antenna masks come from the settings, so the grid is reloaded
    // from the file at each showing and any unsaved toggles are dropped.
    Row = 1;
    ui->udAddr->setVisible(false);
    ui->gbSegment->setVisible(false);
    ui->gbMacro->setVisible(true);
    ui->gbMacro->setTitle("Antenna");
    FillMacroList();
    LoadAntennaRelays();
    ui->lbMacros->SetItemIndex(0);
    lbMacrosClick();
}

// ---------------------------------------------------------------------------
// Selections

void TfmRelayConfig::udAddrClick(TUpDown *, TUDBtnType button)
{
    if (!MacroMode)
        return;
    // StepUnit moves UnitNo with the arrow and returns true when it changed; only then are the
    // cached limits, which belong to the old unit, thrown away.
    if (UnitLink::StepUnit(UnitNo, button))
        ForgetSegments();
    ui->edAddr->setText(UnitLink::UnitCaption(UnitNo));
    LoadRelayNames();
    ClearRelayButtons();
    // Cleared even when the unit did not change, so the next segment row asks the driver again.
    SegmentsLoaded = false;
    SetLinkState(lsDisconnected);
    // The tiles stay blank until the new unit answers a poll and its row is read.
    Link.PollNow();
}

void TfmRelayConfig::ForgetSegments()
{
    SegLower.Fill(0);
    SegUpper.Fill(0);
    SegmentsLoaded = false;
    ui->edLower->clear();
    ui->edUpper->clear();
}

void TfmRelayConfig::lbRadioClick()
{
    RadioNo = ui->lbRadio->ItemIndex() + 1;
    if (MacroMode) {
        RequestRelayData();
        return;
    }
    // In Direct mode a new radio always shows its first antenna in row 1.
    Row = 1;
    ui->lbMacros->SetItemIndex(0);
    lbMacrosClick();
}

void TfmRelayConfig::lbRadioSelectionChange()
{
    lbRadioClick();
}

void TfmRelayConfig::udRadioClick(TUpDown *, TUDBtnType button)
{
    ui->lbRadio->Step(button);
    lbRadioClick();
}

void TfmRelayConfig::lbBandsClick()
{
    Row = ui->lbBands->ItemIndex() + 1;
    // Rows below FirstSegmentRow are lists of macro items; rows FirstSegmentRow to LastRow are
    // segments with lower and upper limits. An index outside both leaves the groups as they were.
    if (Row >= 1 && Row < FirstSegmentRow) {
        ui->gbMacro->setVisible(true);
        ui->gbSegment->setVisible(false);
        FillMacroList();
    } else if (Row >= FirstSegmentRow && Row <= LastRow) {
        ui->gbMacro->setVisible(false);
        ui->gbSegment->setVisible(true);
        // Limits are asked for only once per unit; later moves between segment rows read the
        // cache.
        if (SegmentsLoaded) {
            ui->edLower->setText(QString::number(SegLower[Row]));
            ui->edUpper->setText(QString::number(SegUpper[Row]));
        } else {
            btnLoadSegClick();
        }
    }
    // Sent for both kinds of row: a segment row also has relay masks.
    RequestRelayData();
}

void TfmRelayConfig::udBandsClick(TUpDown *, TUDBtnType button)
{
    ui->lbBands->Step(button);
    lbBandsClick();
}

void TfmRelayConfig::lbMacrosClick()
{
    Item = ui->lbMacros->ItemIndex() + 1;
    ShowRelayStates();
}

void TfmRelayConfig::udMacrosClick(TUpDown *, TUDBtnType button)
{
    ui->lbMacros->Step(button);
    lbMacrosClick();
}

void TfmRelayConfig::FillMacroList()
{
    // The list holds the names of the current row; picking a new list resets Item to its first
    // entry.
    ui->lbMacros->SetItems(TfmMacros::MacroListNames(Row), 0);
    Item = 1;
    ShowRelayStates();
}

// ---------------------------------------------------------------------------
// The grid and its tiles

bool TfmRelayConfig::InGrid(int radio, int row, int item) const
{
    return radio >= 1 && radio <= 4 && row >= 1 && row <= LastRow && item >= 1 && item <= 8;
}

std::uint16_t TfmRelayConfig::MaskOf(int radio, int row, int item) const
{
    // Relay n is bit n-1: relays 1 and 3 on give the mask 0b101, that is 5.
    std::uint16_t mask = 0;
    const auto &relays = RelayOn[radio][row][item];
    for (int n = 1; n <= 16; ++n)
        if (relays[n])
            mask |= std::uint16_t(1u << (n - 1));
    return mask;
}

void TfmRelayConfig::SetMask(int radio, int row, int item, std::uint16_t mask)
{
    auto &relays = RelayOn[radio][row][item];
    for (int n = 1; n <= 16; ++n)
        relays[n] = (mask >> (n - 1)) & 1u;
}

void TfmRelayConfig::ShowRelayStates()
{
    // Direct mode has eight antennas per radio, all kept in row 1.
    if (!MacroMode) {
        if (Item < 1 || Item > 8)
            return;
        Row = 1;
    }
    if (!InGrid(RadioNo, Row, Item))
        return;
    const auto &relays = RelayOn[RadioNo][Row][Item];
    for (int n = 1; n <= 16; ++n)
        SetScheme(RelayBtn[n], relays[n] ? SchemeGreen : SchemeNormal);
}

void TfmRelayConfig::ClearRelayButtons()
{
    SetSchemeAll(RelayBtn, SchemeNormal);
}

void TfmRelayConfig::btnRelay1MouseDown(TBCPanel *)
{
    Link.Press();
}

void TfmRelayConfig::btnRelay1Click(TBCPanel *sender)
{
    if (!sender)
        return;
    const int n = sender->Tag();
    // Link.Press at mouse-down starts the hold count; a release after it has run out renames
    // instead of toggling.
    if (Link.HeldLong()) {
        RenameRelay(sender);
        return;
    }
    if (!InGrid(RadioNo, Row, Item) || n < 1 || n > 16)
        return;
    bool &on = RelayOn[RadioNo][Row][Item][n];
    on = !on;
    // Yellow, not the green ShowRelayStates uses, so a relay changed since the grid was last drawn
    // stands out until the next redraw.
    SetScheme(sender, on ? SchemeYellow : SchemeNormal);
}

void TfmRelayConfig::RenameRelay(TBCPanel *tile)
{
    const int n = tile->Tag();
    fmKeyboard->AskName("Relay " + QString::number(n), tile->Caption());
    if (fmKeyboard->ModalResult() != mrOk)
        return;
    const QString name = fmKeyboard->GetText();
    // The caption is the stored name: one the file did not take is not shown.
    if (StoreSettings([&](TIniFile &ini) {
            ini.WriteString(RelaySection(UnitNo), "Relay-" + QString::number(n), name, NameChars);
        }))
        tile->setCaption(name);
}

void TfmRelayConfig::LoadRelayNames()
{
    TIniFile ini(IniFileName);
    const QString section = RelaySection(UnitNo);
    for (int n = 1; n <= 16; ++n)
        RelayBtn[n]->setCaption(
            ini.ReadString(section, "Relay-" + QString::number(n), "Relay " + QString::number(n), NameChars));
}

void TfmRelayConfig::LoadAntennaRelays()
{
    // The whole grid is cleared so no macro-row masks from an earlier Macro mode showing remain;
    // only row 1 is refilled, each mask defaulting to 0 when the key is missing.
    RelayOn = TRelayGrid{};
    TIniFile ini(IniFileName);
    for (int r = 1; r <= 4; ++r)
        for (int a = 1; a <= 8; ++a)
            SetMask(r, 1, a,
                    std::uint16_t(ini.ReadInteger("Radio" + QString::number(r), "AntRelays" + QString::number(a), 0)));
    ShowRelayStates();
}

// ---------------------------------------------------------------------------
// Requests

void TfmRelayConfig::RequestRelayData()
{
    if (!MacroMode || !InGrid(RadioNo, Row, 1))
        return;
    // The request carries the radio and row; the reply comes back as ReplyMasks and is handled by
    // HandleRelayData.
    fmComm->SendCommand(RelayAddress(), CmdReadMasks, Bytes({RadioNo, Row}), 0);
}

void TfmRelayConfig::btnReloadClick()
{
    RequestRelayData();
}

void TfmRelayConfig::btnSaveClick()
{
    if (MacroMode) {
        if (!InGrid(RadioNo, Row, 1))
            return;
        // The request is 18 bytes: radio, row, then the eight masks high byte first. Mask 0x0105
        // goes out as 0x01, 0x05, the same layout ReplyMasks is read with.
        QByteArray data = Bytes({RadioNo, Row});
        for (int m = 1; m <= 8; ++m) {
            const std::uint16_t mask = MaskOf(RadioNo, Row, m);
            data.append(char(mask >> 8));
            data.append(char(mask & 0xFF));
        }
        // The Updating state holds until ReplyMasksWritten sets Connected again.
        SetLinkState(lsUpdating);
        fmComm->SendCommand(RelayAddress(), CmdWriteMasks, data, 0);
        return;
    }
    const bool stored = StoreSettings([this](TIniFile &ini) {
        for (int r = 1; r <= 4; ++r)
            for (int a = 1; a <= 8; ++a)
                ini.WriteInteger("Radio" + QString::number(r), "AntRelays" + QString::number(a), MaskOf(r, 1, a));
    });
    if (!stored)
        return;
    Log("Relay configuration saved");
}

void TfmRelayConfig::btnResetAllClick()
{
    fmConfirm->Ask("This will reset all relay data", "Proceed?");
    if (fmConfirm->ModalResult() != mrYes)
        return;
    if (MacroMode) {
        Log("Loading defaults.....");
        // Only the request is sent here; "Defaults loaded" is logged when ReplyDefaults comes
        // back.
        fmComm->SendCommand(RelayAddress(), CmdLoadDefaults, QByteArray(), 0);
        return;
    }
    // Only the grid in memory is cleared; the settings keep the old masks until Save.
    for (int r = 1; r <= 4; ++r)
        for (int a = 1; a <= 8; ++a)
            SetMask(r, 1, a, 0);
    Log("Defaults loaded");
    ShowRelayStates();
}

// ---------------------------------------------------------------------------
// Segment limits

void TfmRelayConfig::btnLoadSegClick()
{
    // The driver answers with ReplySegment, which fills the limit cache.
    if (MacroMode)
        fmComm->SendCommand(RelayAddress(), CmdReadSegments, QByteArray(), 0);
}

void TfmRelayConfig::edLowerClick()
{
    EditLimit(false);
}

void TfmRelayConfig::edUpperClick()
{
    EditLimit(true);
}

void TfmRelayConfig::EditLimit(bool upper)
{
    QLineEdit *edit = upper ? ui->edUpper : ui->edLower;
    fmKeyboard->AskName(edit->text(), QString());
    if (fmKeyboard->ModalResult() != mrOk)
        return;
    const QString text = fmKeyboard->GetText();
    // The typed text stays in the edit even when it is rejected, so btnSaveSegClick checks it
    // again.
    edit->setText(text);
    std::uint16_t value = 0;
    if (!SegmentLimit(text, value)) {
        fmError->ShowError(upper ? "Invalid upper limit" : "Invalid lower limit");
        return;
    }
    // A valid limit goes only into the cache for the current segment row; the driver gets it at
    // Save Segment.
    if (!SegLower.InRange(Row))
        return;
    (upper ? SegUpper : SegLower)[Row] = value;
}

void TfmRelayConfig::btnSaveSegClick()
{
    // Only a segment row has limits to save.
    if (!MacroMode || !SegLower.InRange(Row))
        return;
    // The edits are parsed again here, since they may hold text EditLimit rejected.
    std::uint16_t lower = 0, upper = 0;
    if (!SegmentLimit(ui->edLower->text(), lower)) {
        fmError->ShowError("Invalid Lower Limit");
        return;
    }
    if (!SegmentLimit(ui->edUpper->text(), upper)) {
        fmError->ShowError("Invalid Upper Limit");
        return;
    }
    // Five bytes: row, lower high and low, upper high and low. A lower limit of 14000 (0x36B0)
    // goes out as 0x36, 0xB0, in the layout HandleSegmentLimits reads.
    const QByteArray data = Bytes({Row, lower >> 8, lower, upper >> 8, upper});
    fmComm->SendCommand(RelayAddress(), CmdWriteSegment, data, 0);
}

// ---------------------------------------------------------------------------
// Replies, link and timer

void TfmRelayConfig::HandlePacket(TNetPacket packet)
{
    // Replies from any other unit, including the one before an address change, are dropped.
    if (packet.Source != RelayAddress())
        return;
    switch (packet.Cmd) {
    case ReplyPoll:
        SetLinkState(lsConnected);
        break;
    case ReplyDefaults:
        // Straight to connected: the driver's new masks are read by the
        // operator's next Load or change of row, not now.
        Link.LinkState = lsConnected;
        Log("Defaults loaded");
        SetLinkState(lsConnected);
        break;
    case ReplyMasks:
        if (packet.Data.size() >= 18)
            HandleRelayData(packet);
        break;
    case ReplyMasksWritten:
        Log("Config updated");
        SetLinkState(lsConnected);
        break;
    case ReplySegment:
        if (packet.Data.size() >= 5)
            HandleSegmentLimits(packet);
        break;
    case ReplySegmentWritten:
        Log("Segment data updated");
        // The limits are read back so the edits show what the driver now holds.
        btnLoadSegClick();
        break;
    default:
        break;
    }
}

void TfmRelayConfig::HandleRelayData(const TNetPacket &packet)
{
    const QByteArray &d = packet.Data;
    // In Direct mode the grid holds the settings' masks; a driver's row
    // must not overwrite them.
    if (!MacroMode || d.size() < 18)
        return;
    const int radio = std::uint8_t(d[0]);
    const int row = std::uint8_t(d[1]);
    // A reply for a radio or row the operator has since left is dropped, so a late answer cannot
    // repaint another selection.
    if (radio != RadioNo || row != Row || !InGrid(radio, row, 1))
        return;
    const QString forRadio = " for Radio " + QString::number(radio);
    // Row 15 logs as Segment 1: segment numbers count from row 15.
    if (row < 13)
        Log("Data rcvd for " + BandNames[row] + forRadio);
    else if (row == 13)
        Log("Data rcvd for RX antennas" + forRadio);
    else if (row == 14)
        Log("Data rcvd for Presets" + forRadio);
    else
        Log("Data rcvd for Segment " + QString::number(row - 14) + forRadio);
    // Item m's mask is at bytes 2m and 2m+1, so item 8 reads bytes 16 and 17 and the packet needs
    // at least 18.
    for (int m = 1; m <= 8; ++m)
        SetMask(radio, row, m, std::uint16_t(std::uint8_t(d[2 * m]) << 8 | std::uint8_t(d[2 * m + 1])));
    ShowRelayStates();
}

void TfmRelayConfig::HandleSegmentLimits(const TNetPacket &packet)
{
    const QByteArray &d = packet.Data;
    if (d.size() < 5)
        return;
    const int row = std::uint8_t(d[0]);
    // A row outside the limit arrays' bounds is not a segment row and is ignored.
    if (!SegLower.InRange(row))
        return;
    Log("Segment #" + QString::number(row - 14) + " limits received");
    SegLower[row] = std::uint16_t(std::uint8_t(d[1]) << 8 | std::uint8_t(d[2]));
    SegUpper[row] = std::uint16_t(std::uint8_t(d[3]) << 8 | std::uint8_t(d[4]));
    // The edits show the current row's limits, which may come from an earlier reply if this one
    // was for another row.
    if (SegLower.InRange(Row)) {
        ui->edLower->setText(QString::number(SegLower[Row]));
        ui->edUpper->setText(QString::number(SegUpper[Row]));
    }
    // One reply marks the cache loaded; lbBandsClick then reads from it without asking again.
    SegmentsLoaded = true;
}

void TfmRelayConfig::SetLinkState(TLinkState state)
{
    // A true result from SetState brings a fresh read of the current row.
    if (Link.SetState(state))
        RequestRelayData();
}

void TfmRelayConfig::Timer1Timer()
{
    if (!ShownOnce)
        return;
    // Every 100 ms Link gets a tick for the current unit's address and drives its polling from it.
    Link.Tick(RelayAddress());
}

void TfmRelayConfig::Log(const QString &line)
{
    // Replies are reported in the dialog's receive memo.
    UnitLink::Log(ui->RxMemo, line);
}
