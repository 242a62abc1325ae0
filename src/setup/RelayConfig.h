#pragma once
#include "platform/TForm.h"
#include "platform/TUpDown.h"
#include "setup/UnitLink.h"
#include "shared/Global.h"
#include <QTimer>
#include <cstdint>
#include <memory>

namespace Ui {
class TfmRelayConfig;
}
class TBCPanel;

// The relay-driver dialog: which of a driver's 16 relays each selection
// switches on, and the relays' names. In Macro mode the masks and the
// frequency-segment limits live in the driver and travel over the bus one
// radio and row at a time; in Direct mode one mask per radio and antenna
// lives in the settings file. From its first showing on, the dialog polls
// its unit for the rest of the run, open or closed.
class TfmRelayConfig : public TForm
{
    Q_OBJECT
public:
    explicit TfmRelayConfig(QWidget *parent = nullptr);
    ~TfmRelayConfig() override;

    // --- offered to the rest of the program ---
    void HandlePacket(TNetPacket packet);
    std::uint8_t RelayAddress() const { return std::uint8_t(0x30 + UnitNo); }

    // --- window events and handlers ---
    void FormCreate() override;
    void FormShow() override;
    void udAddrClick(TUpDown *sender, TUDBtnType button);
    void lbRadioClick();
    void lbRadioSelectionChange();
    void udRadioClick(TUpDown *sender, TUDBtnType button);
    void lbBandsClick();
    void udBandsClick(TUpDown *sender, TUDBtnType button);
    void lbMacrosClick();
    void udMacrosClick(TUpDown *sender, TUDBtnType button);
    void edLowerClick();
    void edUpperClick();
    void btnLoadSegClick();
    void btnSaveSegClick();
    void btnRelay1Click(TBCPanel *sender);
    void btnRelay1MouseDown(TBCPanel *sender);
    void btnSaveClick();
    void btnReloadClick();
    void btnResetAllClick();
    void Timer1Timer();

    // --- operations ---
    void RequestRelayData();
    void HandleRelayData(const TNetPacket &packet);
    void HandleSegmentLimits(const TNetPacket &packet);
    void ShowRelayStates();
    void ClearRelayButtons();
    void FillMacroList();
    void LoadRelayNames();
    void RenameRelay(TBCPanel *tile);
    void LoadAntennaRelays();
    void SetLinkState(TLinkState state);

    // --- bus commands ---
    static constexpr std::uint8_t CmdWriteMasks = 0x0E;
    static constexpr std::uint8_t CmdReadMasks = 0x0F;
    static constexpr std::uint8_t CmdLoadDefaults = 0x08;
    static constexpr std::uint8_t CmdReadSegments = 0x28;
    static constexpr std::uint8_t CmdWriteSegment = 0x29;
    static constexpr std::uint8_t ReplyPoll = 0x9B;
    static constexpr std::uint8_t ReplyDefaults = 0xA1;
    static constexpr std::uint8_t ReplyMasks = 0xA6;
    static constexpr std::uint8_t ReplyMasksWritten = 0xA7;
    static constexpr std::uint8_t ReplySegment = 0xB0;
    static constexpr std::uint8_t ReplySegmentWritten = 0xB1;
    static constexpr int PollReload = 23; // a poll every 24 ticks, 2.4 s
    static constexpr int FirstSegmentRow = 15;
    static constexpr int LastRow = 22;

    // The relay grid [radio, row, macro or antenna, relay]: true = on.
    using TRelayGrid = TArray<TArray<TArray<TArray<bool, 1, 16>, 1, 8>, 1, LastRow>, 1, 4>;
    // One mask of the grid as a 16-bit word, bit n-1 for relay n.
    std::uint16_t MaskOf(int radio, int row, int item) const;
    void SetMask(int radio, int row, int item, std::uint16_t mask);

    // --- state, for the whole run ---
    std::int32_t RadioNo = 0;
    std::int32_t Item = 0;
    std::int32_t Row = 0;
    std::int32_t UnitNo = 0;
    bool SegmentsLoaded = false;
    TRelayGrid RelayOn{};
    TArray<TBCPanel *, 1, 16> RelayBtn{};
    TArray<std::uint16_t, FirstSegmentRow, LastRow> SegUpper{};
    TArray<std::uint16_t, FirstSegmentRow, LastRow> SegLower{};
    // The unit's link LED and time-out, the poll countdown and the hold
    // counter of the relay tiles.
    TUnitLink Link;
    bool ShownOnce = false;

    QTimer Timer1;
    std::unique_ptr<Ui::TfmRelayConfig> ui;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ConnectHandlers();
    bool InGrid(int radio, int row, int item) const;
    // The limits of a unit are its own: a new unit starts without any.
    void ForgetSegments();
    void EditLimit(bool upper);
    void Log(const QString &line);
};
