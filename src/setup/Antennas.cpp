#include "setup/Antennas.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "platform/TBCPanel.h"
#include "platform/TIniFile.h"
#include "prompts/Confirm.h"
#include "setup/SettingsWrite.h"
#include "setup/UnitLink.h"
#include "ui_TfmAntennas.h"
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>

namespace {
const QString MainSection = "Main";

QString DefaultAntennaKey(int band)
{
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
    // The view moving its current row by itself, as it does when it takes
    // the focus, selects nothing and changes nothing.
    UnitLink::WireList(ui->lbBands, [this]() {
        if (!FSelecting)
            lbBandsClick();
    });
    UnitLink::WireList(ui->lbAntennas, [this]() {
        if (!FSelecting)
            lbAntennasClick();
    });
    connect(ui->udBand, &TUpDown::OnClick, this, &TfmAntennas::udBandClick);
    connect(ui->udAntenna, &TUpDown::OnClick, this, &TfmAntennas::udAntennaClick);
    connect(ui->btnLoad, &TBCPanel::OnClick, this, [this]() { btnLoadTileClick(); });
    connect(ui->btnSave, &TBCPanel::OnClick, this, [this]() { btnSaveClick(); });
    connect(ui->btnDefaults, &TBCPanel::OnClick, this, [this]() { btnDefaultsClick(); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this]() { CloseWith(mrClose); });
}

int TfmAntennas::ReadDefaultAntenna(const TIniFile &ini, int band)
{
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
    {
        const QScopedValueRollback guard(FSelecting, true);
        ui->lbAntennas->clear();
        ui->lbAntennas->addItem("No antenna");
        for (int a = 1; a <= 8; ++a)
            ui->lbAntennas->addItem(AntennaNames[1][a]);
        SelectRow(ui->lbAntennas, -1);
    }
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
    DefaultAntenna = FactoryDefaultAntennas;
    ShowSelBandAntenna();
}

void TfmAntennas::lbBandsClick()
{
    const int row = SelectedRow(ui->lbBands);
    if (!DefaultAntenna.InRange(row + 1))
        return;
    SelBand = row + 1;
    ShowSelBandAntenna();
}

void TfmAntennas::lbAntennasClick()
{
    const int row = SelectedRow(ui->lbAntennas);
    if (!DefaultAntenna.InRange(SelBand)) {
        // No band to give the antenna to: the pick does not stay shown.
        SelectRow(ui->lbAntennas, -1);
        return;
    }
    if (row >= 0)
        DefaultAntenna[SelBand] = row;
}

void TfmAntennas::udBandClick(TUpDown *, TUDBtnType button)
{
    StepList(ui->lbBands, button);
    lbBandsClick();
}

void TfmAntennas::udAntennaClick(TUpDown *, TUDBtnType button)
{
    StepList(ui->lbAntennas, button);
    lbAntennasClick();
}

void TfmAntennas::StepList(QListWidget *list, TUDBtnType button)
{
    const QScopedValueRollback guard(FSelecting, true);
    // The arrows step from the row the operator sees selected.
    SelectRow(list, SelectedRow(list));
    ListBoxStep(list, button);
}

void TfmAntennas::ShowSelBandAntenna()
{
    if (DefaultAntenna.InRange(SelBand))
        SelectRow(ui->lbAntennas, DefaultAntenna[SelBand]);
}

int TfmAntennas::SelectedRow(const QListWidget *list)
{
    const QList<QListWidgetItem *> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}

void TfmAntennas::SelectRow(QListWidget *list, int row)
{
    const QScopedValueRollback guard(FSelecting, true);
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
    } else {
        list->setCurrentIndex(QModelIndex());
        list->clearSelection();
    }
}
