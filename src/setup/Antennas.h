#pragma once
#include "platform/TForm.h"
#include "platform/TUpDown.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmAntennas;
}
class TIniFile;

// The default antenna of each band. The settings file is the only store:
// every showing reads it again, and only Save writes it.
class TfmAntennas : public TForm
{
    Q_OBJECT
public:
    explicit TfmAntennas(QWidget *parent = nullptr);
    ~TfmAntennas() override;

    std::unique_ptr<Ui::TfmAntennas> ui;

    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;

    // Reads the twelve defaults from the settings file into the dialog.
    void btnLoadClick();
    // The tiles.
    void btnLoadTileClick();
    void btnSaveClick();
    void btnDefaultsClick();

    void lbBandsClick();
    void lbAntennasClick();
    void udBandClick(TUpDown *sender, TUDBtnType button);
    void udAntennaClick(TUpDown *sender, TUDBtnType button);

    // The stored default of a band (1 to 12) in section "Main"; the console
    // reads the same keys.
    static int ReadDefaultAntenna(const TIniFile &ini, int band);
    static void WriteDefaultAntenna(TIniFile &ini, int band, int antenna);

    // Antenna number per band as the shop sets it.
    static const TArray<int, 1, 12> FactoryDefaultAntennas;

    // 0: no antenna; 1 to 8: the antenna. A hand-edited value outside that
    // range is kept as it is until the operator picks another.
    TArray<std::int32_t, 1, 12> DefaultAntenna{};
    // The band picked in the band list, 1 to 12; 0 until one is picked.
    std::int32_t SelBand = 0;

private:
    void ConnectHandlers();
    // Shows the default of the picked band in the antenna list.
    void ShowSelBandAntenna();
};
