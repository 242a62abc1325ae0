/*
 * Shows and edits, for each of four radios, the device target (type, unit and switch) stored in
 * section "Device" of the settings file. The values are read into Devices once, when the form is
 * created, and shown in three labels per radio. They change only through the device picker, which
 * each radio's tile opens. An accepted pick is written to the file at once, and if that write
 * fails the radio keeps its previous target.
 */
#include "setup/Devices.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "platform/TBCPanel.h"
#include "platform/TIniFile.h"
#include "setup/GetDevice.h"
#include "setup/SettingsWrite.h"
#include "ui_TfmDevices.h"
#include <QPushButton>

namespace {
const QString DeviceSection = "Device";

QString RadioKey(const char *prefix, int radio)
{
    // RadioKey("Type_", 3) gives "Type_3".
    return QLatin1String(prefix) + QString::number(radio);
}
} // namespace

TfmDevices::TfmDevices(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmDevices>())
{
    ui->setupUi(this);
    ConnectHandlers();
}

TfmDevices::~TfmDevices() = default;

void TfmDevices::ConnectHandlers()
{
    for (TBCPanel *t : {ui->btnSet1, ui->btnSet2, ui->btnSet3, ui->btnSet4})
        connect(t, &TBCPanel::OnClick, this, &TfmDevices::gbRadio1Click);
    connect(ui->btnClose, &QPushButton::clicked, this, [this]() { CloseWith(mrClose); });
}

TDevice TfmDevices::ReadDevice(const TIniFile &ini, int radio)
{
    // Missing keys give type 0, unit 1 and switch 1.
    return {ini.ReadInteger(DeviceSection, RadioKey("Type_", radio), 0),
            ini.ReadInteger(DeviceSection, RadioKey("UnitId_", radio), 1),
            ini.ReadInteger(DeviceSection, RadioKey("Switch_", radio), 1)};
}

void TfmDevices::WriteDevice(TIniFile &ini, int radio, const TDevice &device)
{
    ini.WriteInteger(DeviceSection, RadioKey("Type_", radio), device.Type);
    ini.WriteInteger(DeviceSection, RadioKey("UnitId_", radio), device.UnitId);
    ini.WriteInteger(DeviceSection, RadioKey("Switch_", radio), device.Switch);
}

QString TfmDevices::TypeName(int type)
{
    // A type of 11 with no entry in DeviceTypeNames is shown as "Type 11".
    return DeviceTypeNames.InRange(type) ? DeviceTypeNames[type] : "Type " + QString::number(type);
}

void TfmDevices::FormCreate()
{
    ScaleBy(ScalePercent);
    // The labels must be set before LoadDevices, which fills them through ShowDevices.
    Labels[1] = {ui->DeviceType1, ui->UnitId1, ui->Switch1};
    Labels[2] = {ui->DeviceType2, ui->UnitId2, ui->Switch2};
    Labels[3] = {ui->DeviceType3, ui->UnitId3, ui->Switch3};
    Labels[4] = {ui->DeviceType4, ui->UnitId4, ui->Switch4};
    LoadDevices();
}

void TfmDevices::FormActivate()
{
    if (fmMain)
        CentreOver(fmMain);
}

void TfmDevices::LoadDevices()
{
    {
        // The settings file object goes out of scope at the end of this block, before the labels
        // are filled.
        TIniFile ini(IniFileName);
        for (int n = 1; n <= 4; ++n)
            Devices[n] = ReadDevice(ini, n);
    }
    ShowDevices();
}

bool TfmDevices::SaveDevices()
{
    return StoreSettings([this](TIniFile &ini) {
        for (int n = 1; n <= 4; ++n)
            WriteDevice(ini, n, Devices[n]);
    });
}

void TfmDevices::ShowDevices()
{
    for (int n = 1; n <= 4; ++n) {
        const TDeviceLabels &l = Labels[n];
        // A radio whose labels were never set is skipped.
        if (!l.DeviceType)
            continue;
        l.DeviceType->setText(TypeName(Devices[n].Type));
        l.UnitId->setText("Unit - " + QString::number(Devices[n].UnitId));
        l.Switch->setText("Switch - " + QString::number(Devices[n].Switch));
    }
}

void TfmDevices::gbRadio1Click(TBCPanel *sender)
{
    // The tile's tag is the radio number, 1 to 4; a tile with no sender or a tag outside that
    // range does nothing.
    if (!sender || !Devices.InRange(sender->Tag()))
        return;
    const int n = sender->Tag();
    fmGetDevice->Execute(n, Devices[n]);
    if (fmGetDevice->ModalResult() != mrOk)
        return;
    const TDevice before = Devices[n];
    // The pick is stored first so that SaveDevices writes it. If the write fails, the old target
    // is put back, so the labels never show a target the file lacks.
    Devices[n] = fmGetDevice->GetResult();
    // The view shows the targets the console will read from the file.
    if (!SaveDevices())
        Devices[n] = before;
    ShowDevices();
}
