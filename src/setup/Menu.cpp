#include "setup/Menu.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "link/Comm.h"
#include "platform/TBCPanel.h"
#include "platform/TIniFile.h"
#include "prompts/Confirm.h"
#include "prompts/Notifier.h"
#include "setup/Antennas.h"
#include "setup/Devices.h"
#include "setup/Macros.h"
#include "setup/Radios.h"
#include "setup/RelayConfig.h"
#include "setup/SettingsWrite.h"
#include "setup/SwitchConfig.h"
#include "setup/UniControl.h"
#include "setup/present.h"
#include "ui_TfmMenu.h"
#include <QPushButton>
#include <QWindow>

TfmMenu::TfmMenu(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmMenu>())
{
    ui->setupUi(this);
    // A fixed dialog frame without title-bar buttons; it ends through Close
    // or Terminate only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    EscapeCloses = false;
    ConnectHandlers();
}

TfmMenu::~TfmMenu() = default;

void TfmMenu::ConnectHandlers()
{
    auto bind = [this](TBCPanel *tile, void (TfmMenu::*handler)()) {
        connect(tile, &TBCPanel::OnClick, this, [this, handler](TBCPanel *) { (this->*handler)(); });
    };
    bind(ui->btnComm, &TfmMenu::btnCommClick);
    bind(ui->btnRadios, &TfmMenu::btnRadiosClick);
    bind(ui->btnMacros, &TfmMenu::btnMacrosClick);
    bind(ui->btnStatus, &TfmMenu::btnStatusClick);
    bind(ui->btnTerminate, &TfmMenu::btnTerminateClick);
    bind(ui->btnMacroMode, &TfmMenu::btnMacroModeClick);
    bind(ui->btnDirectMode, &TfmMenu::btnSimpleModeClick);
    bind(ui->btnTarget, &TfmMenu::btnTargetClick);
    for (TBCPanel *t : {ui->btn480, ui->btn800, ui->btn1024, ui->btn1280})
        connect(t, &TBCPanel::OnClick, this, [this](TBCPanel *sender) { btn480Click(sender); });
    bind(ui->btnTouch, &TfmMenu::btnTouchClick);
    bind(ui->btnBasic, &TfmMenu::btnBasicClick);
    bind(ui->btnAdvanced, &TfmMenu::btnAdvancedClick);
    bind(ui->btnAntennas, &TfmMenu::btnAntennasClick);
    bind(ui->btnRelayDriver, &TfmMenu::btnRelayDriverClick);
    bind(ui->btnUniController, &TfmMenu::btnUniControllerClick);
    connect(ui->btnClose, &QPushButton::clicked, this, [this]() { CloseWith(mrClose); });
}

void TfmMenu::FormCreate()
{
    ScaleBy(ScalePercent);
    setFixedSize(size());
    SetSchemeAll({ui->btnComm, ui->btnRadios, ui->btnMacros}, SchemeSkyBlue);
    SetSchemeAll({ui->btnBasic, ui->btnAdvanced, ui->btnTarget}, SchemeOrange);
    SetSchemeAll({ui->btnRelayDriver, ui->btnUniController, ui->btnAntennas, ui->btnStatus}, SchemeYellow);
    SetScheme(ui->btnTerminate, SchemeRed);
    for (QGroupBox *g : {ui->gbOpMode, ui->gbSize, ui->gbDevices, ui->gbSwitch})
        StyleGroupBox(g);
}

void TfmMenu::FormShow()
{
    CentreOver(fmMain);
    // The tiles follow the file, which the mode, size and Touch tiles keep
    // equal to the shared state.
    TIniFile ini(IniFileName);
    ShowOpMode(ini.ReadBool("Main", "MacroMode", false));
    ShowWindowSize(ini.ReadInteger("Main", "AppWidth", 600));
    ShowTouchscreen(ini.ReadBool("Main", "Touchscreen", false));
}

void TfmMenu::ShowOpMode(bool Macro)
{
    // "Targets" is left alone: only the mode taps move it.
    ui->btnAntennas->setVisible(!Macro);
    SetScheme(ui->btnMacroMode, Macro ? SchemeGreen : SchemeNormal);
    SetScheme(ui->btnDirectMode, Macro ? SchemeNormal : SchemeGreen);
}

void TfmMenu::ShowWindowSize(std::int32_t Width)
{
    SetSchemeAll({ui->btn480, ui->btn800, ui->btn1024, ui->btn1280}, SchemeNormal);
    for (TBCPanel *t : {ui->btn480, ui->btn800, ui->btn1024, ui->btn1280})
        if (t->Tag() == Width)
            SetScheme(t, SchemeOrange);
}

void TfmMenu::ShowTouchscreen(bool On)
{
    SetScheme(ui->btnTouch, On ? SchemeGreen : SchemeNormal);
}

void TfmMenu::SetOpMode(bool Macro)
{
    // The console takes the mode from the file when the menu closes: a mode
    // the file does not hold must not be shown as chosen.
    if (!StoreSettings([&](TIniFile &ini) { ini.WriteBool("Main", "MacroMode", Macro); }))
        return;
    MacroMode = Macro;
    ui->btnTarget->setVisible(!Macro);
    ShowOpMode(Macro);
}

void TfmMenu::btnMacroModeClick()
{
    SetOpMode(true);
}

void TfmMenu::btnSimpleModeClick()
{
    SetOpMode(false);
}

void TfmMenu::btn480Click(QObject *sender)
{
    auto *tile = qobject_cast<TBCPanel *>(sender);
    if (!tile)
        return;
    // Stored first: the notice promises the size at the next start, which
    // only a stored size keeps.
    if (!StoreSettings([&](TIniFile &ini) { ini.WriteInteger("Main", "AppWidth", tile->Tag()); }))
        return;
    AppWidth = tile->Tag();
    ShowWindowSize(AppWidth);
    fmNotifier->Notify("Program must be restarted for new size to be applied");
}

void TfmMenu::btnTouchClick()
{
    if (!StoreSettings([](TIniFile &ini) { ini.WriteBool("Main", "Touchscreen", !Touchscreen); }))
        return;
    Touchscreen = !Touchscreen;
    ShowTouchscreen(Touchscreen);
}

void TfmMenu::btnCommClick()
{
    // Shown beside the menu, not modal: the operator can pick a port while
    // the menu is open, and the window stays when the menu closes. Tied to
    // the menu for as long as it is open, so the menu's modality does not
    // shut it out.
    fmComm->winId();
    if (QWindow *link = fmComm->windowHandle())
        link->setTransientParent(windowHandle());
    fmComm->Show();
}

void TfmMenu::setVisible(bool visible)
{
    // Untie the link window before the menu goes, so that it outlives it.
    if (!visible && fmComm && fmComm->windowHandle() && windowHandle() &&
        fmComm->windowHandle()->transientParent() == windowHandle())
        fmComm->windowHandle()->setTransientParent(fmMain ? fmMain->windowHandle() : nullptr);
    TForm::setVisible(visible);
}

void TfmMenu::btnRadiosClick()
{
    fmRadios->ShowModal();
}

void TfmMenu::btnMacrosClick()
{
    fmMacros->ShowModal();
}

void TfmMenu::btnStatusClick()
{
    fmPresent->ShowModal();
}

void TfmMenu::btnTargetClick()
{
    fmDevices->ShowModal();
}

void TfmMenu::btnBasicClick()
{
    fmSwitchConfig->SetMode(cmBasic);
    fmSwitchConfig->ShowModal();
}

void TfmMenu::btnAdvancedClick()
{
    fmSwitchConfig->SetMode(cmAdvanced);
    fmSwitchConfig->ShowModal();
}

void TfmMenu::btnAntennasClick()
{
    fmAntennas->ShowModal();
}

void TfmMenu::btnRelayDriverClick()
{
    fmRelayConfig->ShowModal();
}

void TfmMenu::btnUniControllerClick()
{
    fmUniController->ShowModal();
}

void TfmMenu::btnTerminateClick()
{
    fmConfirm->Ask("Do you wish to close the application?", "");
    if (fmConfirm->ModalResult() != mrYes)
        return;
    // Closing the main window ends the program; the menu's modal showing
    // ends with it, and the main window does not re-read its settings.
    fmMain->Close();
    CloseWith(mrYes);
}
