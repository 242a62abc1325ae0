// The main window's life: creation, settings, closing, packet dispatch and
// the link LED. The operator actions live in MainSelect.cpp, the drawing in
// MainDraw.cpp, the status reports in MainStatus.cpp, the controller panels
// in MainPanels.cpp and the timer in MainPoll.cpp.
#include "console/MainForm.h"
#include "app/Forms.h"
#include "link/Comm.h"
#include "platform/TBCPanel.h"
#include "platform/TIniFile.h"
#include "platform/TLed.h"
#include "setup/Antennas.h"
#include "setup/Devices.h"
#include "setup/Macros.h"
#include "setup/Menu.h"
#include "setup/RelayConfig.h"
#include "setup/SettingsWrite.h"
#include "setup/SwitchConfig.h"
#include "setup/UniControl.h"
#include "shared/LinkLeds.h"
#include "ui_TfmMain.h"

namespace {
constexpr TColor DarkBackground = 0x333333;
constexpr TColor PanelText = 0xE0E0E0;

// Group boxes and frames take the window's dark look; their titles need a
// light pen to stay readable on it.
void PaintDark(QWidget *w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ToQColor(DarkBackground));
    pal.setColor(QPalette::WindowText, ToQColor(PanelText));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

QString NumberKey(const QString &prefix, int n)
{
    return prefix + QString::number(n);
}
} // namespace

TfmMain::TfmMain(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmMain>())
{
    ui->setupUi(this);
    // Closing the main window ends the program; a stray Escape must not.
    EscapeCloses = false;
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(60);
    ConnectHandlers();
}

TfmMain::~TfmMain() = default;

void TfmMain::ConnectHandlers()
{
    // Handlers take the sender as a plain QObject, as the toolkit's events do;
    // a tile's OnClick hands itself over.
    auto bind = [this](TBCPanel *tile, void (TfmMain::*handler)(QObject *)) {
        connect(tile, &TBCPanel::OnClick, this, [this, handler](TBCPanel *sender) { (this->*handler)(sender); });
    };

    connect(ui->btnSetup, &TBCPanel::OnClick, this, [this](TBCPanel *) { BtnSetupClick(); });
    for (TBCPanel *t : {ui->btnRadio1, ui->btnRadio2, ui->btnRadio3, ui->btnRadio4})
        bind(t, &TfmMain::btnRadio1Click);
    bind(ui->btnAuto, &TfmMain::btnAutoClick);
    for (TBCPanel *t : {ui->btn160, ui->btn80, ui->btn75, ui->btn60, ui->btn40, ui->btn30, ui->btn20, ui->btn17,
                        ui->btn15, ui->btn12, ui->btn10, ui->btn6})
        bind(t, &TfmMain::BandBtnClick);
    for (TBCPanel *t : {ui->btnAntenna1, ui->btnAntenna2, ui->btnAntenna3, ui->btnAntenna4, ui->btnAntenna5,
                        ui->btnAntenna6, ui->btnAntenna7, ui->btnAntenna8}) {
        bind(t, &TfmMain::btnMacroClick);
        connect(t, &TBCPanel::OnMouseDown, this, [this](TBCPanel *sender) { ButtonPress(sender); });
    }
    bind(ui->btnMultiSelect, &TfmMain::btnMultiSelectClick);
    bind(ui->btnPresets, &TfmMain::btnPresetsClick);
    for (TBCPanel *t : {ui->btnPreset1, ui->btnPreset2, ui->btnPreset3, ui->btnPreset4, ui->btnPreset5, ui->btnPreset6,
                        ui->btnPreset7, ui->btnPreset8})
        bind(t, &TfmMain::btnPreset1Click);
    for (TBCPanel *t : {ui->btnRxAntenna1, ui->btnRxAntenna2, ui->btnRxAntenna3, ui->btnRxAntenna4, ui->btnRxAntenna5,
                        ui->btnRxAntenna6, ui->btnRxAntenna7, ui->btnRxAntenna8})
        bind(t, &TfmMain::btnRxAntenna1Click);
    bind(ui->btnSwitchAddr, &TfmMain::btnSwitchAddrClick);
    bind(ui->btnRelayAddr, &TfmMain::btnRelayAddrClick);

    // Controller panels: every tile of a panel goes to the panel's one handler.
    for (TBCPanel *t : {ui->btnJT2Top, ui->btnJT2Bot, ui->btnJT2All, ui->btnJT2Aux, ui->btnJT2Phase})
        bind(t, &TfmMain::btnJT2TopClick);
    for (TBCPanel *t : {ui->btnJT3Top, ui->btnJT3Mid, ui->btnJT3Bot, ui->btnJT3TopMid, ui->btnJT3TopBot,
                        ui->btnJT3MidBot, ui->btnJT3All, ui->btnJT3Aux})
        bind(t, &TfmMain::btnJT3TopClick);
    for (TBCPanel *t : {ui->btn4sqSW, ui->btn4sqNW, ui->btn4sqNE, ui->btn4sqSE, ui->btn4sqOmni})
        bind(t, &TfmMain::btn4sqNWClick);
    for (TBCPanel *t : {ui->btnCT4sqSW, ui->btnCT4sqNW, ui->btnCT4sqNE, ui->btnCT4sqSE})
        bind(t, &TfmMain::btnCT4sqNWClick);
    for (TBCPanel *t : {ui->btnCTJT2Top, ui->btnCTJT2Bot, ui->btnCTJT2All})
        bind(t, &TfmMain::btnCTJT2TopClick);
    for (TBCPanel *t : {ui->btnDVEast, ui->btnDVWest, ui->btnDVBroad})
        bind(t, &TfmMain::btnDVWestClick);
    for (TBCPanel *t :
         {ui->btnSalNorthEast, ui->btnSalEast, ui->btnSalSouthEast, ui->btnSalSouth, ui->btnSalSouthWest,
          ui->btnSalWest, ui->btnSalNorthWest, ui->btnSalNorth, ui->btnSalUni, ui->btnSalBi, ui->btnSalFlip})
        bind(t, &TfmMain::btnSAalLeftClick);

    connect(&Timer1, &QTimer::timeout, this, &TfmMain::Timer1Timer);
}

void TfmMain::FormCreate()
{
    IniFileName = DefaultSettingsPath();

    QPoint saved;
    {
        TIniFile ini(IniFileName);
        saved = {ini.ReadInteger("Main", "Left", 50), ini.ReadInteger("Main", "Top", 50)};
        move(saved);
    }

    setColor(DarkBackground);
    {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, ToQColor(PanelText));
        setPalette(pal);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{ui->gbAntennas, ui->SalPanel, ui->FourSquarePanel, ui->RxPanel,
                                                       ui->JT2Panel, ui->JT3Panel, ui->BandPanel, ui->DVPanel})
        PaintDark(w);
    // Not named for the dark look, but left in the light default they would
    // stand out as the only pale boxes of the window.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->CTFourSquarePanel, ui->CTJT2Panel, ui->PresetPanel,
                                                       ui->SwitchLedPanel, ui->RelayLedPanel})
        PaintDark(w);

    resize(1024, 550);

    BandBtn = {{ui->btn160, ui->btn80, ui->btn75, ui->btn60, ui->btn40, ui->btn30, ui->btn20, ui->btn17, ui->btn15,
                ui->btn12, ui->btn10, ui->btn6}};
    AntBtn = {{ui->btnAntenna1, ui->btnAntenna2, ui->btnAntenna3, ui->btnAntenna4, ui->btnAntenna5, ui->btnAntenna6,
               ui->btnAntenna7, ui->btnAntenna8}};
    RxAntBtn = {{ui->btnRxAntenna1, ui->btnRxAntenna2, ui->btnRxAntenna3, ui->btnRxAntenna4, ui->btnRxAntenna5,
                 ui->btnRxAntenna6, ui->btnRxAntenna7, ui->btnRxAntenna8}};
    SalDirBtn = {{ui->btnSalNorthEast, ui->btnSalEast, ui->btnSalSouthEast, ui->btnSalSouth, ui->btnSalSouthWest,
                  ui->btnSalWest, ui->btnSalNorthWest, ui->btnSalNorth}};
    LedAnt = {{ui->ledAnt1, ui->ledAnt2, ui->ledAnt3, ui->ledAnt4, ui->ledAnt5, ui->ledAnt6, ui->ledAnt7, ui->ledAnt8}};
    RadioBtn = {{ui->btnRadio1, ui->btnRadio2, ui->btnRadio3, ui->btnRadio4}};
    PresetBtn = {{ui->btnPreset1, ui->btnPreset2, ui->btnPreset3, ui->btnPreset4, ui->btnPreset5, ui->btnPreset6,
                  ui->btnPreset7, ui->btnPreset8}};
    LedRelay = {{ui->ledRelay1, ui->ledRelay2, ui->ledRelay3, ui->ledRelay4, ui->ledRelay5, ui->ledRelay6,
                 ui->ledRelay7, ui->ledRelay8, ui->ledRelay9, ui->ledRelay10, ui->ledRelay11, ui->ledRelay12,
                 ui->ledRelay13, ui->ledRelay14, ui->ledRelay15, ui->ledRelay16}};

    for (TRadioState &r : Radios) {
        r = TRadioState{};
        r.BandAntenna.Fill(1);
        r.BandMask.Fill(1);
    }
    for (TSwitchWords &s : SwitchStatus)
        s.Fill(0);
    ResetSwitchLeds();
    JT2Unit = 1;
    JT3Unit = 1;
    FourSquareUnit = 1;
    CurrentSwitch = 1;
    MonitorSwitch = 1;
    CurrentRelay = 1;
    MultiSelect = false;

    LoadSettings();

    ScalePercent = ScaleForWidth(AppWidth);
    ScaleBy(ScalePercent);
    // Placed once its size is final. A place partly or wholly off every
    // screen (a monitor since removed or swapped for a smaller one, a
    // hand-edited value) would open the only window where no one can reach
    // its title row or its tiles.
    move(OnScreenPosition(QRect(saved, OuterSize(this)), {50, 50}));

    PanelTop = ui->gbAntennas->y();
    PanelColumn1 = ui->SalPanel->x();
    PanelColumn2 = ui->FourSquarePanel->x();
    ui->PresetPanel->move(PanelColumn2, PanelTop);
    ui->PresetPanel->hide();

    ClearAntennaButtons();
    ResetSalButtons();
    ResetJT2Panel();
    ResetJT3Panel();
    ResetFourSquarePanel();
    ResetCTJT2Panel();
    ResetCTFourSquarePanel();
    ClearRxButtons();
    ClearPresetButtons();

    SetSchemeAll({ui->btnSalUni, ui->btnSalBi, ui->btnSalFlip, ui->btnMultiSelect, ui->btnPresets, ui->btnRelayAddr},
                 SchemeNormal);
    SetScheme(ui->btnSwitchAddr, SchemeSkyBlue);

    for (QGroupBox *g : {ui->gbAntennas, ui->SalPanel, ui->FourSquarePanel, ui->JT2Panel, ui->JT3Panel, ui->DVPanel,
                         ui->CTFourSquarePanel, ui->CTJT2Panel, ui->RxPanel, ui->PresetPanel})
        StyleGroupBox(g);

    btnRadio1Click(ui->btnRadio1);

    Timer1.start();
}

void TfmMain::LoadSettings()
{
    {
        TIniFile ini(IniFileName);
        AppWidth = ini.ReadInteger("Main", "AppWidth", 600);
        AutoBandChange = ini.ReadBool("Main", "AutoBandChange", true);
        ShowBandChange = ini.ReadBool("Main", "ShowBandChange", true);
        Touchscreen = ini.ReadBool("Main", "Touchscreen", false);
        MonitorSwitch = ini.ReadInteger("Main", "MonitorSwitch", 1);
        if (MonitorSwitch < 1 || MonitorSwitch > 5)
            MonitorSwitch = 1;
        CurrentRelay = ini.ReadInteger("Main", "CurrentRelay", 1);
        if (CurrentRelay < 1 || CurrentRelay > 4)
            CurrentRelay = 1;
        for (int n = 1; n <= 4; ++n)
            Devices[n] = TfmDevices::ReadDevice(ini, n);
        for (int s = 1; s <= 5; ++s)
            for (int a = 1; a <= 8; ++a)
                AntennaNames[s][a] = ini.ReadString(NumberKey("Switch-", s), NumberKey("Antenna-", a),
                                                    NumberKey("Antenna ", a), NameChars);
        MacroMode = ini.ReadBool("Main", "MacroMode", false);
        for (int n = 1; n <= 4; ++n) {
            RadioBtn[n]->setVisible(ini.ReadBool("Main", NumberKey("Radio", n), true));
            RadioBtn[n]->setCaption(ini.ReadString("Names", NumberKey("Radio", n), NumberKey("Radio ", n), NameChars));
        }
        for (int b = 1; b <= 12; ++b) {
            // A default beyond the eight antennas would select nothing that
            // exists; it counts as no default.
            const int d = TfmAntennas::ReadDefaultAntenna(ini, b);
            DefaultAntenna[b] = (d >= 0 && d <= 8) ? d : 0;
        }
        TfmMacros::LoadMacros();
        for (int n = 1; n <= 4; ++n)
            VisibleRadios[n] = !RadioBtn[n]->isHidden();
    }

    ui->gbAntennas->setTitle(MacroMode ? "Macros" : "Main Antennas    (Hold to set name)");
    ShowSwitchCaption();
    ShowRelayCaption();
    // In Macro mode the tiles stand for macros; the switch's antenna names
    // would mislabel them until the next band change.
    if (MacroMode)
        ShowMacroNames();
    else
        ShowAntennaNames(CurrentSwitch);
}

void TfmMain::BtnSetupClick()
{
    if (fmMenu)
        fmMenu->ShowModal();
    // The menu's Terminate closes this window and so ends the program; the
    // settings it saved on the way out are not read back into it.
    if (Closed)
        return;
    LoadSettings();
}

void TfmMain::FormCloseQuery(bool &canClose)
{
    if (fmComm)
        fmComm->CloseLink();
    // The program ends all the same; the box tells that the next start
    // will not find the window's place and the current units.
    StoreSettings([this](TIniFile &ini) {
        ini.WriteInteger("Main", "Left", x());
        ini.WriteInteger("Main", "Top", y());
        ini.WriteInteger("Main", "CurrentSwitch", CurrentSwitch);
        ini.WriteInteger("Main", "MonitorSwitch", MonitorSwitch);
        ini.WriteInteger("Main", "CurrentRelay", CurrentRelay);
    });
    canClose = true;
    Closed = true;
}

void TfmMain::HandlePacket(TNetPacket packet)
{
    if (!AppReady)
        return;

    switch (packet.Cmd) {
    case 0x01:
        ShowLinkState(packet);
        break;
    case 0x13:
        HandleBandReport(packet);
        break;
    case 0x18:
        HandleSwitchStatus(packet);
        break;
    case 0x41:
        HandleFourSquareStatus(packet);
        HandleCTFourSquareStatus(packet);
        break;
    case 0x45:
        HandleStackStatus(packet);
        HandleCTJT2Status(packet);
        break;
    case 0x49:
        HandleDVStatus(packet);
        break;
    case 0x4B:
        HandleSalStatus(packet);
        break;
    case 0xC1:
        HandleRelayStatus(packet);
        break;
    case 0xC6:
        HandleRadioSwitchReport(packet);
        break;
    default:
        break;
    }

    // The dialogs watch the bus whether shown or not. A fault in one of them
    // must not stop the console; the dialogs after it miss this packet.
    try {
        if (fmRelayConfig)
            fmRelayConfig->HandlePacket(packet);
        if (fmSwitchConfig)
            fmSwitchConfig->HandlePacket(packet);
        if (fmUniController)
            fmUniController->HandlePacket(packet);
    } catch (...) {
    }
}

void TfmMain::ShowLinkState(TNetPacket packet)
{
    // The link's own reports always carry the state byte; a bare command 1
    // from elsewhere says nothing about the link.
    LinkLeds::ShowPacket(ui->ledComm, packet, LinkLeds::UpdatingBlue);
}
