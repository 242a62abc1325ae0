#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <QTimer>
#include <memory>

namespace Ui {
class TfmMain;
}
class TBCPanel;
class TLed;
class QGroupBox;

// One radio as the console sees it.
struct TRadioState {
    std::uint16_t CurAntenna = 0;
    std::uint16_t AntennaMask = 0;
    std::uint16_t RxAntenna = 0;
    bool Auto = true;
    std::int32_t Band = 0;
    std::int32_t RadioBand = 0;
    std::uint32_t PresetMask = 0;
    TArray<std::uint16_t, 1, 12> BandAntenna;
    TArray<std::uint16_t, 1, 12> BandMask;
    std::int32_t Controller1 = 0;
    std::int32_t Controller2 = 0;
};

// Selection and conflict masks one switch reports: words 0..3 the
// selections of radios 1..4, words 4..7 their conflicts.
using TSwitchWords = TArray<std::uint16_t, 0, 7>;

// The main operating window.
class TfmMain : public TForm
{
    Q_OBJECT
public:
    explicit TfmMain(QWidget *parent = nullptr);
    ~TfmMain() override;

    std::unique_ptr<Ui::TfmMain> ui;

    // --- life (creation, settings, closing) ---
    void FormCreate() override;
    void LoadSettings();
    void BtnSetupClick();
    void FormCloseQuery(bool &canClose) override;

    // --- packet dispatch ---
    void HandlePacket(TNetPacket packet);
    void ShowLinkState(TNetPacket packet);

    // --- operator actions ---
    void btnRadio1Click(QObject *sender);
    void btnAutoClick(QObject *sender);
    void BandBtnClick(QObject *sender);
    void btnMacroClick(QObject *sender);
    void ButtonPress(QObject *sender);
    void btnMultiSelectClick(QObject *sender);
    void btnPresetsClick(QObject *sender);
    void btnPreset1Click(QObject *sender);
    void btnRxAntenna1Click(QObject *sender);
    void btnSwitchAddrClick(QObject *sender);
    void btnRelayAddrClick(QObject *sender);

    // --- drawing ---
    void RefreshAntennaPanel();
    void PlacePanel(QWidget *panel, int column);
    void ShowAntennaNames(int sw);
    void ShowBand(int band);
    bool OtherRadioOnBand(int radio, int band) const;
    void ClearBandButtons();
    void ClearRadioButtons();
    void ClearAntennaButtons();
    void ClearPresetButtons();
    void ClearRxButtons();
    void UpdateAutoButton();
    void ShowSwitchCaption();
    void ResetSwitchLeds();
    void ShowSwitchStatus(int sw);
    void ShowRelayCaption();
    void ShowRelayLeds();

    // --- status reports ---
    void HandleBandReport(TNetPacket packet);
    void HandleSwitchStatus(TNetPacket packet);
    void HandleRelayStatus(TNetPacket packet);
    void HandleRadioSwitchReport(TNetPacket packet);

    // --- controller panels ---
    void btnJT2TopClick(QObject *sender);
    void btnJT3TopClick(QObject *sender);
    void btn4sqNWClick(QObject *sender);
    void btnCT4sqNWClick(QObject *sender);
    void btnCTJT2TopClick(QObject *sender);
    void btnDVWestClick(QObject *sender);
    void btnSAalLeftClick(QObject *sender);
    void HandleFourSquareStatus(TNetPacket packet);
    void HandleCTFourSquareStatus(TNetPacket packet);
    void HandleStackStatus(TNetPacket packet);
    void HandleCTJT2Status(TNetPacket packet);
    void HandleDVStatus(TNetPacket packet);
    void HandleSalStatus(TNetPacket packet);
    void ShowJT2Status(std::uint16_t unit);
    void ShowJT3Status(std::uint16_t unit);
    void ShowFourSquareStatus(std::uint16_t unit);
    void ShowCTJT2Status(std::uint16_t unit);
    void ShowCTFourSquareStatus(std::uint16_t unit);
    void ShowDVStatus(std::uint16_t unit);
    void ResetJT2Panel();
    void ResetJT3Panel();
    void ResetFourSquarePanel();
    void ResetCTJT2Panel();
    void ResetCTFourSquarePanel();
    void ResetDVPanel();
    void ResetSalButtons();

    // --- poll cycle ---
    void Timer1Timer();
    void PollRadioDevice(int radio, std::uint8_t awaitReply);
    void BroadcastMacroState();
    // Sends the current radio's selection at once after an antenna tap.
    void SendSelectionNow();
    // Counts the press-and-hold of the antenna tiles down by one tick.
    void CountDownHold();

    // --- control tables ---
    TArray<TBCPanel *, 1, 12> BandBtn{};
    TArray<TBCPanel *, 1, 8> AntBtn{};
    TArray<TBCPanel *, 1, 8> RxAntBtn{};
    TArray<TBCPanel *, 0, 7> SalDirBtn{};
    TArray<TLed *, 1, 8> LedAnt{};
    TArray<TBCPanel *, 1, 4> RadioBtn{};
    TArray<TBCPanel *, 1, 8> PresetBtn{};
    TArray<TLed *, 1, 16> LedRelay{};

    // --- station model ---
    TArray<TRadioState, 1, 4> Radios;
    int MonitorSwitch = 0;
    bool AutoTrack = false;
    int CurrentRelay = 0;
    bool MultiSelect = false;
    int HoldCounter = 0;
    TArray<bool, 1, 4> VisibleRadios{};
    TArray<TDevice, 1, 4> Devices{};
    TArray<std::int32_t, 1, 12> DefaultAntenna{};
    bool AutoBandChange = false;
    bool ShowBandChange = false;
    // Set once the window has closed: the program is ending.
    bool Closed = false;

    // --- poll cycle state ---
    int PollSeq = 0;
    int PollPause = 0;

    // --- panel places (after scaling) ---
    int PanelTop = 0;
    int PanelColumn1 = 0;
    int PanelColumn2 = 0;

    // --- status of switches, relays, radio-side devices ---
    TArray<TSwitchWords, 1, 4> SwitchStatus{};
    TArray<std::int32_t, 1, 4> SwitchTimeout{};
    TArray<std::uint16_t, 1, 4> RelayState{};
    TArray<std::int32_t, 1, 4> RelayTimeout{};
    TArray<std::int32_t, 1, 4> BandTimeout{};
    TArray<std::int32_t, 1, 4> YG8Timeout{};
    TArray<std::int32_t, 1, 4> ZN8Timeout{};
    TArray<std::int32_t, 1, 4> HW8Timeout{};

    // --- controller panels ---
    int JT2Unit = 0, JT3Unit = 0, FourSquareUnit = 0, CTJT2Unit = 0, CTFourSquareUnit = 0, DVUnit = 0;
    TArray<std::uint16_t, 1, 4> JT2Status{}, JT3Status{}, FourSquareStatus{}, CTJT2Status{}, CTFourSquareStatus{},
        DVStatus{};
    TArray<std::int32_t, 1, 4> JT2Timeout{}, JT3Timeout{}, FourSquareTimeout{}, CTJT2Timeout{}, CTFourSquareTimeout{},
        DVTimeout{};
    TArray<std::int32_t, 1, 4> JT2Request{}, JT3Request{}, FourSquareRequest{}, CTJT2Request{}, CTFourSquareRequest{},
        DVRequest{};
    bool JT2Lit = false, JT3Lit = false, FourSquareLit = false, CTJT2Lit = false, CTFourSquareLit = false,
         DVLit = false;
    int JT2RefreshCountdown = 0;
    int JT3RefreshCountdown = 0;
    int SalAddress = 0;
    std::uint16_t SalMode = 0;
    std::uint16_t SalDirection = 0;
    int SalTimeout = 0;

    QTimer Timer1;

private:
    // Binds every control's events to its handler; the one place they meet.
    void ConnectHandlers();
    // The controller panel of a controller kind 1 to 8, else nullptr.
    QGroupBox *PanelOfKind(int kind) const;
    // Relabels the antenna tiles with the macro names of the current radio's
    // band, as ShowAntennaNames does with a switch's names.
    void ShowMacroNames();
    // Places the panel of one controller of the current entry in a column.
    void PlaceController(int kind, int unit, int column);

    // Controller panels, one tick: their time-outs and the stacking
    // refreshes, in the tick's fixed order.
    void RunControllerSteps();
};
