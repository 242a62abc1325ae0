#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmDevices;
}
class TBCPanel;
class TIniFile;
class QLabel;

// The target view: which device takes each radio's antenna selection. It
// reads the settings once, at creation, and writes every accepted change
// through at once.
class TfmDevices : public TForm
{
    Q_OBJECT
public:
    explicit TfmDevices(QWidget *parent = nullptr);
    ~TfmDevices() override;

    std::unique_ptr<Ui::TfmDevices> ui;

    void FormCreate() override;
    void FormActivate() override;

    void LoadDevices();
    // Writes the twelve keys; false (the operator told) when the file could
    // not be written.
    bool SaveDevices();
    void ShowDevices();
    void gbRadio1Click(TBCPanel *sender);

    // The target of one radio in section "Device"; the console reads the
    // same keys.
    static TDevice ReadDevice(const TIniFile &ini, int radio);
    static void WriteDevice(TIniFile &ini, int radio, const TDevice &device);
    // The name shown for a device type; a type without a name (a
    // hand-edited file) is shown by its number.
    static QString TypeName(int type);

    TArray<TDevice, 1, 4> Devices;

    // The three labels of one radio's group.
    struct TDeviceLabels {
        QLabel *DeviceType = nullptr;
        QLabel *UnitId = nullptr;
        QLabel *Switch = nullptr;
    };
    TArray<TDeviceLabels, 1, 4> Labels;

private:
    void ConnectHandlers();
};
