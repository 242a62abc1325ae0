#include "setup/Radios.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "platform/TBCPanel.h"
#include "platform/TIniFile.h"
#include "prompts/Keyboard.h"
#include "setup/SettingsWrite.h"
#include "ui_TfmRadios.h"
#include <QPushButton>

namespace {
QString NumberKey(const QString &prefix, int n)
{
    return prefix + QString::number(n);
}
} // namespace

TfmRadios::TfmRadios(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmRadios>())
{
    ui->setupUi(this);
    // No title-bar buttons and no cancel: the dialog ends through Close,
    // which stores what was changed.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    EscapeCloses = false;
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(100);
    ConnectHandlers();
}

TfmRadios::~TfmRadios() = default;

void TfmRadios::ConnectHandlers()
{
    for (TBCPanel *t : {ui->btnRadio1, ui->btnRadio2, ui->btnRadio3, ui->btnRadio4}) {
        connect(t, &TBCPanel::OnMouseDown, this, [this](TBCPanel *sender) { btnRadio1MouseDown(sender); });
        connect(t, &TBCPanel::OnClick, this, [this](TBCPanel *sender) { btnRadio1Click(sender); });
    }
    connect(ui->btnAutoBandChange, &TBCPanel::OnClick, this, [this](TBCPanel *) { btnAutoBandChangeClick(); });
    connect(ui->btnShowBandChange, &TBCPanel::OnClick, this, [this](TBCPanel *) { btnShowBandChangeClick(); });
    connect(ui->btnClose, &QPushButton::clicked, this, &TfmRadios::btnCloseClick);
    connect(&Timer1, &QTimer::timeout, this, &TfmRadios::Timer1Timer);
}

void TfmRadios::FormCreate()
{
    ScaleBy(ScalePercent);
    setFixedSize(size());
    RadioBtn = {{ui->btnRadio1, ui->btnRadio2, ui->btnRadio3, ui->btnRadio4}};
    LoadRadios();
    StyleForm(this);
    StyleGroupBox(ui->gbRadios);
    StyleGroupBox(ui->gbOptions);
    ShowRadioButtons();
    SetAutoBandChangeColor();
    SetShowBandChangeColor();
}

void TfmRadios::FormShow()
{
    CentreOver(fmMain);
    SetAutoBandChangeColor();
    SetShowBandChangeColor();
}

void TfmRadios::ShowRadioButtons()
{
    for (int r = 1; r <= 4; ++r)
        SetScheme(RadioBtn[r], RadioEnabled[r] ? SchemeGreen : SchemeNormal);
}

void TfmRadios::SetAutoBandChangeColor()
{
    SetScheme(ui->btnAutoBandChange, AutoBandChange ? SchemeSkyBlue : SchemeNormal);
}

void TfmRadios::SetShowBandChangeColor()
{
    SetScheme(ui->btnShowBandChange, ShowBandChange ? SchemeSkyBlue : SchemeNormal);
}

void TfmRadios::btnRadio1MouseDown(QObject *)
{
    HoldTicks = HoldReload;
    Timer1.start();
}

void TfmRadios::Timer1Timer()
{
    if (HoldTicks > 0)
        --HoldTicks;
    // Outside a press there is nothing to count: the timer sleeps rather
    // than wake the program ten times a second all evening.
    if (HoldTicks == 0)
        Timer1.stop();
}

void TfmRadios::btnRadio1Click(QObject *sender)
{
    auto *tile = qobject_cast<TBCPanel *>(sender);
    if (!tile)
        return;
    const int r = tile->Tag();
    if (r < 1 || r > 4)
        return;
    if (HoldTicks > 0) {
        RadioEnabled[r] = !RadioEnabled[r];
        ShowRadioButtons();
    } else {
        RenameRadio(r);
    }
}

void TfmRadios::RenameRadio(std::int32_t Radio)
{
    if (Radio < 1 || Radio > 4)
        return;
    fmKeyboard->AskName(NumberKey("Radio ", Radio), RadioBtn[Radio]->Caption());
    if (fmKeyboard->ModalResult() == mrOk)
        RadioBtn[Radio]->setCaption(fmKeyboard->GetText());
}

void TfmRadios::btnAutoBandChangeClick()
{
    AutoBandChange = !AutoBandChange;
    SetAutoBandChangeColor();
}

void TfmRadios::btnShowBandChangeClick()
{
    ShowBandChange = !ShowBandChange;
    SetShowBandChangeColor();
}

void TfmRadios::LoadRadios()
{
    TIniFile ini(IniFileName);
    for (int r = 1; r <= 4; ++r) {
        RadioEnabled[r] = ini.ReadBool("Main", NumberKey("Radio", r), true);
        RadioBtn[r]->setCaption(ini.ReadString("Names", NumberKey("Radio", r), NumberKey("Radio ", r), NameChars));
    }
    AutoBandChange = ini.ReadBool("Main", "AutoBandChange", true);
    ShowBandChange = ini.ReadBool("Main", "ShowBandChange", true);
}

void TfmRadios::SaveRadios()
{
    const bool stored = StoreSettings([this](TIniFile &ini) {
        for (int r = 1; r <= 4; ++r)
            ini.WriteBool("Main", NumberKey("Radio", r), RadioEnabled[r]);
        for (int r = 1; r <= 4; ++r)
            ini.WriteString("Names", NumberKey("Radio", r), RadioBtn[r]->Caption(), NameChars);
        ini.WriteBool("Main", "AutoBandChange", AutoBandChange);
        ini.WriteBool("Main", "ShowBandChange", ShowBandChange);
    });
    if (stored)
        return;
    // The operator has been told. The console takes these keys from the file
    // when the menu closes, so the dialog goes back to what the file holds
    // rather than show, and later store, values the console never had.
    LoadRadios();
    ShowRadioButtons();
    SetAutoBandChangeColor();
    SetShowBandChangeColor();
}

void TfmRadios::btnCloseClick()
{
    SaveRadios();
    CloseWith(mrClose);
}

void TfmRadios::FormCloseQuery(bool &canClose)
{
    // A close the window system asks for (Alt+F4) is a way out like Close:
    // there is no cancel, so it stores too.
    canClose = true;
    if (!isVisible())
        return;
    SaveRadios();
    setModalResult(mrClose);
}
