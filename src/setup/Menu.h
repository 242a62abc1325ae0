#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmMenu;
}

// The setup menu: mode, window size and touch-screen choices (written to the
// settings at once), the way into the link window and every setup dialog,
// and the end of the program.
class TfmMenu : public TForm
{
    Q_OBJECT
public:
    explicit TfmMenu(QWidget *parent = nullptr);
    ~TfmMenu() override;

    std::unique_ptr<Ui::TfmMenu> ui;

    void FormCreate() override;
    void FormShow() override;

    void ShowOpMode(bool Macro);
    void ShowWindowSize(std::int32_t Width);
    void ShowTouchscreen(bool On);

    // --- tiles ---
    void btnCommClick();
    void btnRadiosClick();
    void btnMacrosClick();
    void btnStatusClick();
    void btnTerminateClick();
    void btnMacroModeClick();
    void btnSimpleModeClick();
    void btnTargetClick();
    void btn480Click(QObject *sender);
    void btnTouchClick();
    void btnBasicClick();
    void btnAdvancedClick();
    void btnAntennasClick();
    void btnRelayDriverClick();
    void btnUniControllerClick();

    void setVisible(bool visible) override;

private:
    void ConnectHandlers();
    // The two mode tiles: the key, the shared mode and the tiles, at once.
    void SetOpMode(bool Macro);
};
