#pragma once
#include "platform/TForm.h"
#include "platform/TUpDown.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmGetDevice;
}
class TBCPanel;

// The device picker: the type, unit and switch of one radio's target,
// opened by the target view and read back by it when the operator confirms.
class TfmGetDevice : public TForm
{
    Q_OBJECT
public:
    explicit TfmGetDevice(QWidget *parent = nullptr);
    ~TfmGetDevice() override;

    std::unique_ptr<Ui::TfmGetDevice> ui;

    void FormCreate() override;
    void FormActivate() override;

    // Prepares the picker for one radio and shows it modally; the caller
    // reads ModalResult() afterwards (only mrOk accepts).
    void Execute(int Radio, const TDevice &Device);
    TDevice GetResult() const;
    void ClearDeviceButtons();

    void btnSwitchClick(TBCPanel *sender);
    void udUnitIdClick(TUpDown *sender, TUDBtnType button);
    void udSwitchClick(TUpDown *sender, TUDBtnType button);

    // The type tiles by device type.
    TArray<TBCPanel *, 0, 5> DeviceButtons{};
    std::int32_t SelType = 0;

private:
    void ConnectHandlers();
};
