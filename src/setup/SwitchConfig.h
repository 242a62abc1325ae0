#pragma once
#include "platform/TForm.h"
#include "platform/TUpDown.h"
#include "setup/UnitLink.h"
#include "shared/Global.h"
#include <QByteArray>
#include <QTimer>
#include <cstdint>
#include <memory>

namespace Ui {
class TfmSwitchConfig;
}

enum TConfigMode : std::int32_t {
    cmBasic = 0,    // one antenna per band
    cmAdvanced = 1, // one antenna per radio, band and macro
};

// The antenna-switch dialog: edits the antenna assignments that one switch
// unit holds inside itself, names the unit's antennas (in the settings file),
// shows the unit's link on an LED and logs its traffic. Every received packet
// comes here through the main window, shown or not.
class TfmSwitchConfig : public TForm
{
    Q_OBJECT
public:
    explicit TfmSwitchConfig(QWidget *parent = nullptr);
    ~TfmSwitchConfig() override;

    std::unique_ptr<Ui::TfmSwitchConfig> ui;

    // --- offered to the rest of the program ---

    // Prepares the dialog for mode 0 (basic) or 1 (advanced) and asks the
    // unit for that mode's configuration; the setup menu then shows it.
    void SetMode(int mode);
    void HandlePacket(TNetPacket packet);
    std::uint8_t SwitchAddress() const { return std::uint8_t(UnitNo | 0x20); }

    // --- window events ---
    void FormCreate() override;
    void FormShow() override;
    void udUnitIdClick(TUpDown *sender, TUDBtnType button);
    void lbRadioSelectionChange();
    void udRadioClick(TUpDown *sender, TUDBtnType button);
    void lbBandsClick();
    void lbBandsSelectionChange();
    void udBandsClick(TUpDown *sender, TUDBtnType button);
    void lbMacrosClick();
    void udMacrosClick(TUpDown *sender, TUDBtnType button);
    void btnAntenna1Click(TBCPanel *sender);
    void btnAntenna1MouseDown(TBCPanel *sender);
    void btnSaveClick();
    void btnReloadClick();
    void btnDefaultsClick();
    void btnCopyClick();
    void btnClearMacrosClick();
    void Timer1Timer();

    // --- the dialog's own steps ---
    void HandleBasicConfig(const TNetPacket &packet);
    void HandleMacroData(const TNetPacket &packet);
    void ShowAssignment();
    void ClearAntennaButtons();
    void RequestMacroData();
    void FillMacroList();
    void LoadAntennaNames();
    void SetLinkState(TLinkState state);

    // --- timing, in ticks of Timer1 ---
    static constexpr int TickMs = 100;
    static constexpr int PollReload = 24; // a poll every 25 ticks

    // --- state (window-owned for the whole run) ---
    std::int32_t UnitNo = 1;
    TConfigMode Mode = cmBasic;
    std::int32_t RadioNo = 1;
    std::int32_t Row = 1;
    std::int32_t Item = 1;
    // Antenna 1..8 per radio, band and macro, 0 for none.
    TArray<TArray<TArray<std::int32_t, 1, 8>, 1, 12>, 1, 4> AntennaAssign{};
    // The unit's LED with its time-out, the poll countdown and the hold
    // counter of the antenna tiles.
    TUnitLink Link{nullptr, PollReload};
    TArray<TBCPanel *, 1, 8> AntennaBtn{};

    QTimer Timer1;

private:
    void ConnectHandlers();
    void BandChange();
    // The entry a tap edits: [1, band, 1] in basic mode, [radio, band, macro]
    // in advanced mode; nullptr while a list has no selection.
    std::int32_t *EditedEntry();
    void RenameAntenna(TBCPanel *tile);
    bool Confirmed(const QString &line1, const QString &line2);
    void Send(std::uint8_t command, const QByteArray &data = {});
};
