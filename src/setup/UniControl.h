#pragma once
#include "platform/TForm.h"
#include "platform/TUpDown.h"
#include "shared/Global.h"
#include <cstdint>
#include <memory>

namespace Ui {
class TfmUniController;
}

class QGroupBox;
class TListBox;
class QSpinBox;

// Configures the four channels of a universal controller on the bus: the
// kind of antenna controller each channel drives and that controller's unit.
// The channels live only in the controls; Load reads them from the unit and
// Save writes them back. Every received packet reaches HandlePacket, shown
// or not.
class TfmUniController : public TForm
{
    Q_OBJECT
public:
    explicit TfmUniController(QWidget *parent = nullptr);
    ~TfmUniController() override;

    // The channel types in the controller's own numbering, with the highest
    // unit number each can take (0: none).
    static constexpr int TypeCount = 7;
    static const TArray<QString, 0, TypeCount - 1> UniControllerTypes;
    static const TArray<int, 0, TypeCount - 1> UniControllerMaxUnit;

    // Bus commands of the unit.
    static constexpr std::uint8_t CmdWriteChannels = 0x38;
    static constexpr std::uint8_t CmdReadChannels = 0x39;
    static constexpr std::uint8_t CmdChannelRecord = 0x3A;
    static constexpr std::uint8_t CmdChannelsWritten = 0x3B;
    static constexpr std::uint8_t CmdPollAnswer = 0xA0;
    static constexpr std::uint8_t CmdPollAnswerAlt = 0xA1;
    static constexpr int RecordSize = 8;

    void FormCreate() override;
    void FormShow() override;

    void HandlePacket(TNetPacket packet);
    std::uint8_t ControllerAddress() const;

    // --- handlers ---
    void btnAddressClick();
    void btnChannel1Click(TBCPanel *sender);
    void lbController1Click(TListBox *sender);
    void lbController4SelectionChange(TListBox *sender);
    void udController4Click(TUpDown *sender, TUDBtnType button);
    void udAddr1Click(TUpDown *sender, TUDBtnType button);
    void btnLoadClick();
    void btnSaveClick();

    // The Controller LED by link-state ordinal.
    void SetLinkState(TLinkState state);
    // The channel type of channel c: the selected entry of its list, 0
    // ("None") when nothing is selected.
    int ChannelType(int c) const;
    // The record Save sends for the channels as they stand.
    QByteArray ChannelRecord() const;

    std::unique_ptr<Ui::TfmUniController> ui;

    std::int32_t UnitNo = 1;

    TArray<TBCPanel *, 1, 4> ChannelButtons{};
    TArray<TListBox *, 1, 4> ControllerLists{};
    TArray<QSpinBox *, 1, 4> AddrEdits{};
    TArray<QGroupBox *, 1, 4> AddrGroups{};
    TArray<QGroupBox *, 1, 4> ChannelGroups{};
    TArray<TUpDown *, 1, 4> ControllerArrows{};
    TArray<TUpDown *, 1, 4> AddrArrows{};

private:
    void ConnectHandlers();
    void HandleNetworkState(const TNetPacket &packet);
    void HandleChannelConfig(const TNetPacket &packet);
    void ClearChannelButtons();
    // Selects type t in channel c's list without running its handlers; the
    // callers follow up themselves.
    void SelectType(int c, int t);
    // What choosing a type does to the channel's unit: 0 and hidden for
    // "None", 1 and shown otherwise.
    void TypeSelected(int c);

    // Set while Load or Save waits for its reply: a second tap then would
    // stack a second wait inside the first.
    bool FLoading = false;
    bool FSaving = false;
};
