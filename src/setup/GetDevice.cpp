#include "setup/GetDevice.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "platform/TBCPanel.h"
#include "ui_TfmGetDevice.h"
#include <QPushButton>
#include <QSpinBox>

namespace {
// One arrow step of a spin edit; the spin edit holds the value within its
// range, so a step past either end stays at that end.
void StepSpin(QSpinBox *edit, TUDBtnType button)
{
    edit->setValue(edit->value() + (button == btNext ? 1 : -1));
}
} // namespace

TfmGetDevice::TfmGetDevice(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmGetDevice>())
{
    ui->setupUi(this);
    ConnectHandlers();
}

TfmGetDevice::~TfmGetDevice() = default;

void TfmGetDevice::ConnectHandlers()
{
    for (TBCPanel *t : {ui->btnNone, ui->btnSwitch, ui->btnHW8, ui->btnZN8, ui->btnJT28, ui->btnYG8, ui->btnWF5})
        connect(t, &TBCPanel::OnClick, this, &TfmGetDevice::btnSwitchClick);
    connect(ui->udUnitId, &TUpDown::OnClick, this, &TfmGetDevice::udUnitIdClick);
    connect(ui->udSwitch, &TUpDown::OnClick, this, &TfmGetDevice::udSwitchClick);
    connect(ui->btnClose, &QPushButton::clicked, this, [this]() { CloseWith(mrOk); });
    connect(ui->btnClose1, &QPushButton::clicked, this, [this]() { CloseWith(mrCancel); });
}

void TfmGetDevice::FormCreate()
{
    ScaleBy(ScalePercent);
    DeviceButtons = {{ui->btnNone, ui->btnSwitch, ui->btnHW8, ui->btnZN8, ui->btnJT28, ui->btnYG8}};
    // The WF-5 tile is none of the six and keeps its design colours (the
    // idle grey), but takes the size class's font and border like the row.
    SetScheme(ui->btnWF5, SchemeNormal);
}

void TfmGetDevice::FormActivate()
{
    if (fmMain)
        CentreOver(fmMain);
}

void TfmGetDevice::ClearDeviceButtons()
{
    SetSchemeAll(DeviceButtons, SchemeNormal);
}

void TfmGetDevice::Execute(int Radio, const TDevice &Device)
{
    ClearDeviceButtons();
    ui->gbDevices->setTitle("Device for radio " + QString::number(Radio));
    // A type the picker has no tile for (a hand-edited file) lights no tile
    // and is kept unless the operator picks another.
    SelType = Device.Type;
    if (DeviceButtons.InRange(SelType))
        SetScheme(DeviceButtons[SelType], SchemeWhiteBlue);
    ui->edUnitId->setValue(Device.UnitId);
    ui->edSwitch->setValue(Device.Switch);
    ShowModal();
}

TDevice TfmGetDevice::GetResult() const
{
    return {SelType, ui->edUnitId->value(), ui->edSwitch->value()};
}

void TfmGetDevice::btnSwitchClick(TBCPanel *sender)
{
    // The WF-5 tile names a type the console cannot address; it is refused,
    // so only the six known types can be chosen.
    if (!sender || !DeviceButtons.InRange(sender->Tag()))
        return;
    ClearDeviceButtons();
    SelType = sender->Tag();
    SetScheme(DeviceButtons[SelType], SchemeWhiteBlue);
}

void TfmGetDevice::udUnitIdClick(TUpDown *, TUDBtnType button)
{
    StepSpin(ui->edUnitId, button);
}

void TfmGetDevice::udSwitchClick(TUpDown *, TUDBtnType button)
{
    StepSpin(ui->edSwitch, button);
}
