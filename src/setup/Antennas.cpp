/*
 * Edits the default antenna of each of the twelve bands, held in DefaultAntenna and indexed by
 * band, through a band list, an antenna list and their arrow buttons. Showing the dialog fills the
 * antenna list and reloads all twelve values from the settings file. Picking a band shows its
 * stored antenna, and picking an antenna changes only the in-memory value of the picked band.
 * Nothing reaches the file until Save, and the factory defaults also replace only the in-memory
 * values.
 */
#include "setup/Antennas.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "platform/TBCPanel.h"
#include "platform/TIniFile.h"
#include "prompts/Confirm.h"
#include "setup/SettingsWrite.h"
#include "ui_TfmAntennas.h"
#include <QPushButton>

namespace {
const QString MainSection = "Main";

QString DefaultAntennaKey(int band)
{
    // For band 3 the key is "DefaultAntennas-" followed by BandNames[3], in section "Main".
    return "DefaultAntennas-" + BandNames[band];
}
} // namespace

const TArray<int, 1, 12> TfmAntennas::FactoryDefaultAntennas = {{1, 2, 2, 3, 4, 5, 6, 7, 6, 7, 6, 8}};

TfmAntennas::TfmAntennas(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmAntennas>())
{
    ui->setupUi(this);
    ConnectHandlers();
}

TfmAntennas::~TfmAntennas() = default;

void TfmAntennas::ConnectHandlers()
{
    connect(ui->lbBands, &TListBox::OnClick, this, [this]() { lbBandsClick(); });
    connect(ui->lbAntennas, &TListBox::OnClick, this, [this]() { lbAntennasClick(); });
    connect(ui->udBand, &TUpDown::OnClick, this, &TfmAntennas::udBandClick);
    connect(ui->udAntenna, &TUpDown::OnClick, this, &TfmAntennas::udAntennaClick);
    connect(ui->btnLoad, &TBCPanel::OnClick, this, [this]() { btnLoadTileClick(); });
    connect(ui->btnSave, &TBCPanel::OnClick, this, [this]() { btnSaveClick(); });
    connect(ui->btnDefaults, &TBCPanel::OnClick, this, [this]() { btnDefaultsClick(); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this]() { CloseWith(mrClose); });
}

int TfmAntennas::ReadDefaultAntenna(const TIniFile &ini, int band)
{
    // A band with no key reads as 0, meaning no antenna.
    return ini.ReadInteger(MainSection, DefaultAntennaKey(band), 0);
}

void TfmAntennas::WriteDefaultAntenna(TIniFile &ini, int band, int antenna)
{
    ini.WriteInteger(MainSection, DefaultAntennaKey(band), antenna);
}

void TfmAntennas::FormCreate()
{
    ScaleBy(ScalePercent);
    DefaultAntenna.Fill(0);
    SetSchemeAll({ui->btnLoad, ui->btnSave}, SchemeSkyBlue);
    SetScheme(ui->btnDefaults, SchemeRed);
}

void TfmAntennas::FormShow()
{
    if (fmMain)
        CentreOver(fmMain);
    // Row 0 is "No antenna" and rows 1 to 8 are antennas 1 to 8, so a list row equals the stored
    // antenna number. The names are taken from row 1 of AntennaNames.
    QStringList antennas{"No antenna"};
    for (int a = 1; a <= 8; ++a)
        antennas << AntennaNames[1][a];
    ui->lbAntennas->SetItems(antennas);
    // Reloads the values but selects nothing in the antenna list; that happens when a band is
    // picked.
    btnLoadClick();
}

void TfmAntennas::FormActivate()
{
    if (fmMain)
        CentreOver(fmMain);
}

void TfmAntennas::btnLoadClick()
{
    TIniFile ini(IniFileName);
    for (int b = 1; b <= 12; ++b)
        DefaultAntenna[b] = ReadDefaultAntenna(ini, b);
}

void TfmAntennas::btnLoadTileClick()
{
    // The tile also refreshes the antenna list, so the picked band shows its reloaded value.
    btnLoadClick();
    ShowSelBandAntenna();
}

void TfmAntennas::btnSaveClick()
{
    StoreSettings([this](TIniFile &ini) {
        for (int b = 1; b <= 12; ++b)
            WriteDefaultAntenna(ini, b, DefaultAntenna[b]);
    });
}

void TfmAntennas::btnDefaultsClick()
{
    fmConfirm->Ask("This will reset antenna assignments to factory defaults", "Do you wish to proceed?");
    if (fmConfirm->ModalResult() != mrYes)
        return;
    // Only the in-memory values change; Save must follow for the file to take them.
    DefaultAntenna = FactoryDefaultAntennas;
    ShowSelBandAntenna();
}

void TfmAntennas::lbBandsClick()
{
    const int row = ui->lbBands->ItemIndex();
    // With no band selected the row is -1, giving band 0, which is out of range and leaves SelBand
    // as it was.
    if (!DefaultAntenna.InRange(row + 1))
        return;
    SelBand = row + 1;
    ShowSelBandAntenna();
}

void TfmAntennas::lbAntennasClick()
{
    const int row = ui->lbAntennas->ItemIndex();
    if (!DefaultAntenna.InRange(SelBand)) {
        // No band to give the antenna to: the pick does not stay shown.
        ui->lbAntennas->SetItemIndex(-1);
        return;
    }
    // Row 5 stores antenna 5 and row 0 stores 0, no antenna. With no row selected, the band keeps
    // its value.
    if (row >= 0)
        DefaultAntenna[SelBand] = row;
}

void TfmAntennas::udBandClick(TUpDown *, TUDBtnType button)
{
    ui->lbBands->Step(button);
    // Runs the same handler as a tap, so the stepped row becomes the picked band.
    lbBandsClick();
}

void TfmAntennas::udAntennaClick(TUpDown *, TUDBtnType button)
{
    ui->lbAntennas->Step(button);
    lbAntennasClick();
}

void TfmAntennas::ShowSelBandAntenna()
{
    // Does nothing until a band has been picked.
    if (DefaultAntenna.InRange(SelBand))
        ui->lbAntennas->SetItemIndex(DefaultAntenna[SelBand]);
}
