/*
 * Edits the four channels of one controller unit, found on the bus at 0xD0 | UnitNo. Each channel
 * holds a controller type, an index into UniControllerTypes, and a unit number. The per-channel
 * widgets sit in parallel arrays indexed 1..4, and shared handlers find their channel through the
 * raising control's Tag. Load asks the unit for its channel record, which HandleChannelConfig
 * spreads over the lists and address fields. Save packs those widgets into a record with
 * ChannelRecord and writes it back.
 */
#include "setup/UniControl.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "link/Comm.h"
#include "platform/TBCPanel.h"
#include "platform/TLed.h"
#include "prompts/Notifier.h"
#include "setup/UnitLink.h"
#include "shared/LinkLeds.h"
#include "ui_TfmUniController.h"
#include <QGroupBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStyle>

const TArray<QString, 0, TfmUniController::TypeCount - 1> TfmUniController::UniControllerTypes = {
    {"None", "QZ 4-Square", "QZ Torvane", "QZ Torvane II", "QZ Dual Verticals", "ComTek 4-Square", "ComTek-Stack-2"}};
// Index 0, "None", has no unit number, so its address group is hidden; every other type allows
// units 1..6.
const TArray<int, 0, TfmUniController::TypeCount - 1> TfmUniController::UniControllerMaxUnit = {{0, 6, 6, 6, 6, 6, 6}};

namespace {
constexpr TColor WindowColour = 0x204020;
constexpr std::uint8_t AddressBase = 0xD0;
// btnAddressClick cycles through units 1..7.
constexpr int LastUnit = 7;

// The channel a shared handler serves: the Tag of the control that raised
// the event, 0 for none of the four.
int ChannelOf(const QObject *control)
{
    // A control outside channels 1..4, or none at all, gives 0, which every caller treats as
    // "ignore the event".
    const int c = control ? control->property("tag").toInt() : 0;
    return (c >= 1 && c <= 4) ? c : 0;
}

int ChannelOf(const TBCPanel *tile)
{
    const int c = tile ? tile->Tag() : 0;
    return (c >= 1 && c <= 4) ? c : 0;
}

void Send(std::uint8_t address, std::uint8_t command, const QByteArray &data, std::uint8_t awaitReply)
{
    if (fmComm)
        fmComm->SendCommand(address, command, data, awaitReply);
}
} // namespace

TfmUniController::TfmUniController(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmUniController>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setColor(WindowColour);
    // Group captions stay readable on the dark window.
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    ui->btnLoad->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ui->btnSave->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ui->btnCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    // Element c of each array belongs to channel c; the handlers and ChannelRecord rely on that
    // pairing.
    ChannelButtons = {{ui->btnChannel1, ui->btnChannel2, ui->btnChannel3, ui->btnChannel4}};
    ControllerLists = {{ui->lbController1, ui->lbController2, ui->lbController3, ui->lbController4}};
    AddrEdits = {{ui->edAddr1, ui->edAddr2, ui->edAddr3, ui->edAddr4}};
    AddrGroups = {{ui->gbAddr1, ui->gbAddr2, ui->gbAddr3, ui->gbAddr4}};
    ChannelGroups = {{ui->gbChannel1, ui->gbChannel2, ui->gbChannel3, ui->gbChannel4}};
    ControllerArrows = {{ui->udController1, ui->udController2, ui->udController3, ui->udController4}};
    AddrArrows = {{ui->udAddr1, ui->udAddr2, ui->udAddr3, ui->udAddr4}};

    ConnectHandlers();
}

TfmUniController::~TfmUniController() = default;

void TfmUniController::ConnectHandlers()
{
    connect(ui->btnAddress, &TBCPanel::OnClick, this, [this](TBCPanel *) { btnAddressClick(); });
    for (int c = 1; c <= 4; ++c) {
        // The four channels share each handler and are told apart by ChannelOf.
        connect(ChannelButtons[c], &TBCPanel::OnClick, this, &TfmUniController::btnChannel1Click);
        connect(ControllerLists[c], &TListBox::OnClick, this, &TfmUniController::lbController1Click);
        connect(ControllerArrows[c], &TUpDown::OnClick, this, &TfmUniController::udController4Click);
        connect(AddrArrows[c], &TUpDown::OnClick, this, &TfmUniController::udAddr1Click);
    }
    connect(ui->btnLoad, &QPushButton::clicked, this, [this]() { btnLoadClick(); });
    connect(ui->btnSave, &QPushButton::clicked, this, [this]() { btnSaveClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, [this]() {
        setModalResult(mrClose);
        Close();
    });
}

void TfmUniController::FormCreate()
{
    ScaleBy(ScalePercent);
    for (int c = 1; c <= 4; ++c) {
        QStringList types;
        for (const QString &name : UniControllerTypes)
            types << name;
        // Each channel lists every type in table order, so a list index is also the type byte sent
        // on the bus.
        ControllerLists[c]->SetItems(types);
        SelectType(c, 0);
        AddrGroups[c]->setVisible(false);
        AddrEdits[c]->setValue(1);
    }
    SetScheme(ui->btnAddress, SchemeNormal);
    // Selects the first channel tile through the click handler, which shows only that tile's group
    // when its Tag is 1..4.
    btnChannel1Click(ui->btnChannel1);
    UnitNo = 1;
    ui->btnAddress->setCaption(QString::number(UnitNo));
}

void TfmUniController::FormShow()
{
    CentreOver(fmMain);
}

std::uint8_t TfmUniController::ControllerAddress() const
{
    return std::uint8_t(AddressBase | UnitNo);
}

// ---------------------------------------------------------------------------
// Packets

void TfmUniController::HandlePacket(TNetPacket packet)
{
    // Packets with command 0x01 reach the comm LED whatever their source, before the address
    // filter below.
    if (packet.Cmd == 0x01)
        HandleNetworkState(packet);

    // Everything else counts only when it comes from the selected unit.
    if (packet.Source != ControllerAddress())
        return;
    switch (packet.Cmd) {
    case CmdChannelRecord:
        HandleChannelConfig(packet);
        break;
    case CmdChannelsWritten:
        if (fmNotifier)
            fmNotifier->Notify("Channel configuration updated");
        break;
    case CmdPollAnswer:
    case CmdPollAnswerAlt:
        SetLinkState(lsConnected);
        break;
    default:
        break;
    }
}

void TfmUniController::HandleNetworkState(const TNetPacket &packet)
{
    LinkLeds::ShowPacket(ui->ledComm, packet, LinkLeds::UpdatingBlue);
}

void TfmUniController::HandleChannelConfig(const TNetPacket &packet)
{
    // A short record would leave the units without their bytes; half a
    // configuration is worse than none, so it is not taken at all.
    if (packet.Data.size() < RecordSize)
        return;
    // Bytes 0..3 are the types of channels 1..4 and bytes 4..7 their unit numbers. A type that is
    // too large skips only its own channel, and the other channels are still taken.
    for (int c = 1; c <= 4; ++c) {
        const int t = std::uint8_t(packet.Data[c - 1]);
        if (t >= TypeCount)
            continue;
        SelectType(c, t);
        AddrEdits[c]->setValue(std::uint8_t(packet.Data[c + 3]));
        AddrGroups[c]->setVisible(t != 0);
    }
}

void TfmUniController::SetLinkState(TLinkState state)
{
    ui->ledSwitch->setColor(TUnitLink::ColourOf(state));
}

// ---------------------------------------------------------------------------
// Unit and channel tiles

void TfmUniController::btnAddressClick()
{
    // 7 wraps to 1, and an out-of-range value also restarts at 1; unit 3 gives address 0xD3.
    UnitNo = (UnitNo >= LastUnit || UnitNo < 1) ? 1 : UnitNo + 1;
    ui->btnAddress->setCaption(QString::number(UnitNo));
    SetLinkState(lsDisconnected);
    // The LED stays dark until a poll answer from the new address arrives.
    UnitLink::SendPoll(ControllerAddress());
}

void TfmUniController::ClearChannelButtons()
{
    SetSchemeAll(ChannelButtons, SchemeNormal);
}

void TfmUniController::btnChannel1Click(TBCPanel *sender)
{
    const int chosen = ChannelOf(sender);
    if (!chosen)
        return;
    for (int c = 1; c <= 4; ++c)
        ChannelGroups[c]->setVisible(c == chosen);
    ClearChannelButtons();
    // Only the chosen tile is yellow, and only its channel's group is visible.
    SetScheme(sender, SchemeYellow);
}

// ---------------------------------------------------------------------------
// Types and units

int TfmUniController::ChannelType(int c) const
{
    const int t = ControllerLists[c]->ItemIndex();
    // An unselected list, index -1, reads as type 0, "None".
    return (t >= 0 && t < TypeCount) ? t : 0;
}

void TfmUniController::SelectType(int c, int t)
{
    ControllerLists[c]->SetItemIndex(t);
}

void TfmUniController::TypeSelected(int c)
{
    const bool hasUnit = UniControllerMaxUnit[ChannelType(c)] > 0;
    // Choosing a type resets the unit number to 1, or to 0 for "None", so a number from the
    // previous type does not carry over.
    AddrEdits[c]->setValue(hasUnit ? 1 : 0);
    AddrGroups[c]->setVisible(hasUnit);
}

void TfmUniController::lbController1Click(TListBox *sender)
{
    if (const int c = ChannelOf(sender))
        TypeSelected(c);
}

void TfmUniController::lbController4SelectionChange(TListBox *sender)
{
    if (const int c = ChannelOf(sender))
        TypeSelected(c);
}

void TfmUniController::udController4Click(TUpDown *sender, TUDBtnType button)
{
    const int c = ChannelOf(sender);
    if (!c)
        return;
    int t = ChannelType(c);
    // The up arrow moves up the list, to the previous type.
    if (button == btNext && t > 0)
        --t;
    else if (button == btPrev && t < TypeCount - 1)
        ++t;
    SelectType(c, t);
    AddrGroups[c]->setVisible(t != 0);
    TypeSelected(c);
}

void TfmUniController::udAddr1Click(TUpDown *sender, TUDBtnType button)
{
    const int c = ChannelOf(sender);
    if (!c)
        return;
    // The unit number stays within 1..maxUnit; for "None" the arrows do nothing.
    const int maxUnit = UniControllerMaxUnit[ChannelType(c)];
    if (maxUnit == 0)
        return;
    QSpinBox *edit = AddrEdits[c];
    const int unit = edit->value();
    if (button == btNext && unit < maxUnit)
        edit->setValue(unit + 1);
    else if (button == btPrev && unit >= 2)
        edit->setValue(unit - 1);
}

// ---------------------------------------------------------------------------
// Load and Save

QByteArray TfmUniController::ChannelRecord() const
{
    // Zero-filled to RecordSize, so any bytes past the eighth go out as zero.
    QByteArray record(RecordSize, '\0');
    for (int c = 1; c <= 4; ++c) {
        const int t = ChannelType(c);
        record[c - 1] = char(t);
        // Channel 2 with type 5 and unit 3, for example, puts 5 in byte 1 and 3 in byte 5; "None"
        // always sends unit 0.
        record[c + 3] = t == 0 ? '\0' : char(AddrEdits[c]->value() & 0xFF);
    }
    return record;
}

void TfmUniController::btnLoadClick()
{
    if (FLoading)
        return;
    // FLoading is set only while the Send call runs and is restored on return, so a click reaching
    // this handler during that call is ignored.
    const QScopedValueRollback waiting(FLoading, true);
    Send(ControllerAddress(), CmdReadChannels, QByteArray(1, '\0'), CmdChannelRecord);
}

void TfmUniController::btnSaveClick()
{
    if (FSaving)
        return;
    const QScopedValueRollback waiting(FSaving, true);
    // The same guard applies to Save; the write's confirmation is announced through the notifier
    // in HandlePacket.
    Send(ControllerAddress(), CmdWriteChannels, ChannelRecord(), CmdChannelsWritten);
}
