#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <QTimer>
#include <memory>

namespace Ui {
class TfmRadios;
}

// Radio setup: which radios the station controls, their names (by holding
// a radio tile) and the two band-change options. Edits stay in memory and
// are written to the settings at every Close; there is no cancel.
class TfmRadios : public TForm
{
    Q_OBJECT
public:
    explicit TfmRadios(QWidget *parent = nullptr);
    ~TfmRadios() override;

    std::unique_ptr<Ui::TfmRadios> ui;

    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool &canClose) override;

    void btnRadio1Click(QObject *sender);
    void btnRadio1MouseDown(QObject *sender);
    void btnAutoBandChangeClick();
    void btnShowBandChangeClick();
    void btnCloseClick();
    void Timer1Timer();

    void ShowRadioButtons();
    void SetAutoBandChangeColor();
    void SetShowBandChangeColor();
    void RenameRadio(std::int32_t Radio);

    // A press sets this many ticks; a release before they have run out is a
    // tap, a later one a hold.
    static constexpr int HoldReload = 10;

    TArray<bool, 1, 4> RadioEnabled{};
    bool AutoBandChange = true;
    bool ShowBandChange = true;
    TArray<TBCPanel *, 1, 4> RadioBtn{};
    std::int32_t HoldTicks = 0;

    QTimer Timer1;

private:
    void ConnectHandlers();
    // The ten keys: read at creation, written at every way out.
    void LoadRadios();
    void SaveRadios();
};
