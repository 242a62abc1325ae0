#include "setup/Macros.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "platform/TIniFile.h"
#include "platform/TListBox.h"
#include "prompts/Keyboard.h"
#include "setup/SettingsWrite.h"
#include "ui_TfmMacros.h"
#include <QMouseEvent>
#include <algorithm>
#include <memory>

namespace {
// Shows a unit number in its field. The field offers 1 to the kind's maximum,
// but a unit the entry already holds outside that range is shown as it is
// stored, not clamped: the entry keeps it until an arrow carries it past an end.
void ShowUnit(QSpinBox *field, int unit, int maxUnit)
{
    field->setRange(std::min(1, unit), std::max(maxUnit, unit));
    field->setValue(unit);
}
} // namespace

int MaxUnitForController(int kind)
{
    switch (kind) {
    case ckFourSquare:
    case ckJT3:
    case ckJT2:
    case ckCTFourSquare:
    case ckDualVerticals:
        return 6;
    case ckPreamp:
    case ckRotator:
        return 4;
    default:
        return 0;
    }
}

TfmMacros::TfmMacros(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmMacros>())
{
    ui->setupUi(this);
    // A fixed dialog frame without the title bar's buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Leaving drops every edit not saved, so only Close leaves: a stray
    // Escape must not throw the edits away.
    EscapeCloses = false;
    for (int page = 1; page <= PagePresets; ++page)
        ui->lbBands->addItem(BandNames[page]);
    ui->btnSave->setDefault(true);
    ui->btnCancel->setAutoDefault(false);

    // Names change only through the prompt: a tap on the field asks for one.
    ui->edMacroName->installEventFilter(this);
    connect(ui->lbBands, &TListBox::OnClick, this, [this]() { lbBandsClick(); });
    connect(ui->lbMacros, &TListBox::OnClick, this, [this]() { lbMacrosClick(); });
    connect(ui->lbAntennas, &TListBox::OnClick, this, [this]() { lbAntennasClick(); });
    connect(ui->udBand, &TUpDown::OnClick, this, &TfmMacros::udBandClick);
    connect(ui->udMacros, &TUpDown::OnClick, this, &TfmMacros::udMacrosClick);
    connect(ui->udAntennas, &TUpDown::OnClick, this, &TfmMacros::udAntennasClick);
    connect(ui->lbController1, &TListBox::OnClick, this, [this]() { lbController1Click(); });
    connect(ui->udController1, &TUpDown::OnClick, this, &TfmMacros::udController1Click);
    connect(ui->udAddr1, &TUpDown::OnClick, this, &TfmMacros::udAddr1Click);
    connect(ui->lbController2, &TListBox::OnClick, this, [this]() { lbController2Click(); });
    connect(ui->udController2, &TUpDown::OnClick, this, &TfmMacros::udController2Click);
    connect(ui->udAddr2, &TUpDown::OnClick, this, &TfmMacros::udAddr2Click);
    connect(ui->btnSave, &QPushButton::clicked, this, &TfmMacros::btnSaveClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfmMacros::btnCancelClick);
}

TfmMacros::~TfmMacros() = default;

TfmMacros::TControllerColumn TfmMacros::Column(int n)
{
    if (n == 1)
        return {ui->lbController1, ui->gbAddr1, ui->edAddr1, &TMacro::Controller1, &TMacro::Address1, &MaxUnit1};
    return {ui->lbController2, ui->gbAddr2, ui->edAddr2, &TMacro::Controller2, &TMacro::Address2, &MaxUnit2};
}

TMacro &TfmMacros::Entry()
{
    return MacroTable[Page][Item];
}

bool TfmMacros::SelectionValid(int page, int item) const
{
    if (!TBandMacros::InRange(item))
        return false;
    if (MacroMode)
        return page >= 1 && page <= PagePresets;
    // Direct mode edits the page shown, also after a band report has made
    // another switch the current one.
    return MacroTable.InRange(page);
}

// ---------------------------------------------------------------------------
// Creation, showing, closing

void TfmMacros::FormCreate()
{
    ScaleBy(ScalePercent);
    setFixedSize(size());
    Page = 1;
    Item = 1;
    LoadMacros();
    RefreshNameLists();
    QStringList kinds;
    for (const QString &caption : MacroControllerTypes)
        kinds << caption;
    for (TListBox *list : {ui->lbController1, ui->lbController2})
        list->SetItems(kinds);

    ui->lbMacros->SetItemIndex(0);
    lbBandsClick();
    lbMacrosClick();
    KindStep(1);
    KindStep(2);

    StyleForm(this);
    for (QGroupBox *box : {ui->gbBands, ui->gbAntennas, ui->gbMacros, ui->gbController1, ui->gbController2})
        StyleGroupBox(box);
    for (int n = 1; n <= 2; ++n) {
        const TControllerColumn c = Column(n);
        ShowUnitGroup(c, c.List->ItemIndex(), c.UnitField->value());
    }
}

void TfmMacros::FormShow()
{
    if (fmMain)
        CentreOver(fmMain);
    ui->gbBands->setVisible(MacroMode);
    ui->gbMacros->setVisible(MacroMode);
    ui->gbAntennas->setVisible(!MacroMode);
    RefreshNameLists();
    if (MacroMode)
        return;
    Page = CurrentSwitch;
    ui->lbAntennas->SetItemIndex(0);
    ui->gbAntennas->setTitle("Antennas on Switch #" + QString::number(Page));
    if (!AntennaNames.InRange(CurrentSwitch)) {
        // No antennas to edit: the editing controls show none of another
        // switch's entries.
        ui->edMacroName->clear();
        ui->lbController1->SetItemIndex(-1);
        ui->lbController2->SetItemIndex(-1);
        for (int n = 1; n <= 2; ++n)
            ShowUnitGroup(Column(n), ckNone, 1);
    }
    lbAntennasClick();
}

void TfmMacros::FormCloseQuery(bool &canClose)
{
    // A close asked for by the window system drops unsaved edits like Close
    // does.
    canClose = true;
    LoadMacros();
}

void TfmMacros::btnSaveClick()
{
    // Reading back a file that did not take the edits would throw them
    // away; they stay in the dialog for another Save.
    if (SaveMacros())
        LoadMacros();
}

void TfmMacros::btnCancelClick()
{
    LoadMacros();
    CloseWith(mrClose);
}

// ---------------------------------------------------------------------------
// Lists of names

void TfmMacros::RefreshNameLists()
{
    QStringList macros;
    if (MacroTable.InRange(Page))
        for (int j = 1; j <= 8; ++j) {
            const QString &name = MacroTable[Page][j].Name;
            macros << (name.isEmpty() ? "Macro " + QString::number(j) : name);
        }
    ui->lbMacros->SetItems(macros);
    QStringList antennas;
    if (AntennaNames.InRange(CurrentSwitch))
        for (int k = 1; k <= 8; ++k) {
            const QString &name = AntennaNames[CurrentSwitch][k];
            antennas << (name.isEmpty() ? "Antenna " + QString::number(k) : name);
        }
    ui->lbAntennas->SetItems(antennas);
}

QStringList TfmMacros::MacroListNames(int page)
{
    const TMacroNames names = GetMacroNames(page);
    QStringList shown;
    for (int m = 1; m <= 8; ++m)
        shown << (names[m].isEmpty() ? "Macro " + QString::number(m) : names[m]);
    return shown;
}

void TfmMacros::ShowMacro()
{
    // A switch without a row of antenna names has no entries to show: the
    // editor stays on the page its list shows.
    if (!MacroMode && AntennaNames.InRange(CurrentSwitch))
        Page = CurrentSwitch;
    if (!SelectionValid(Page, Item))
        return;
    const TMacro &m = Entry();
    ui->edMacroName->setText(MacroMode ? m.Name : AntennaNames.InRange(Page) ? AntennaNames[Page][Item] : QString());
    for (int n = 1; n <= 2; ++n) {
        const TControllerColumn c = Column(n);
        // A kind the list does not offer is shown with none selected; the
        // entry keeps it.
        const int kind = m.*c.Kind;
        c.List->SetItemIndex(kind >= ckNone && kind <= ckRotator ? kind : -1);
    }
    KindStep(1);
    KindStep(2);
    ShowUnit(ui->edAddr1, m.Address1, MaxUnit1);
    ShowUnit(ui->edAddr2, m.Address2, MaxUnit2);
}

void TfmMacros::lbBandsClick()
{
    Page = MacroMode ? ui->lbBands->ItemIndex() + 1 : CurrentSwitch;
    RefreshNameLists();
    ui->lbMacros->SetItemIndex(0);
    lbMacrosClick();
    ShowMacro();
}

void TfmMacros::udBandClick(TUpDown *, TUDBtnType button)
{
    ui->lbBands->Step(button);
    lbBandsClick();
}

void TfmMacros::lbMacrosClick()
{
    Item = ui->lbMacros->ItemIndex() + 1;
    ShowMacro();
}

void TfmMacros::udMacrosClick(TUpDown *, TUDBtnType button)
{
    ui->lbMacros->Step(button);
    lbMacrosClick();
}

void TfmMacros::lbAntennasClick()
{
    Item = ui->lbAntennas->ItemIndex() + 1;
    ShowMacro();
}

void TfmMacros::udAntennasClick(TUpDown *, TUDBtnType button)
{
    ui->lbAntennas->Step(button);
    lbAntennasClick();
}

void TfmMacros::edMacroNameClick()
{
    TListBox *list = MacroMode ? ui->lbMacros : ui->lbAntennas;
    const int macroRow = ui->lbMacros->ItemIndex();
    const int row = list->ItemIndex();
    // The prompt names the entry selected in the list, which is the entry
    // being edited; with none selected there is nothing to name.
    if (row < 0 || row + 1 != Item || !SelectionValid(Page, Item))
        return;
    if (!MacroMode && !AntennaNames.InRange(CurrentSwitch))
        return;
    const QString subject = (MacroMode ? "Macro " : "Antenna ") + QString::number(row + 1);
    fmKeyboard->AskName(subject, list->item(row)->text());
    if (fmKeyboard->ModalResult() != mrOk)
        return;
    const QString name = fmKeyboard->GetText();
    ui->edMacroName->setText(name);
    if (MacroMode)
        Entry().Name = name;
    else
        AntennaNames[CurrentSwitch][Item] = name;
    RefreshNameLists();
    ui->lbMacros->SetItemIndex(macroRow);
}

bool TfmMacros::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->edMacroName && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        edMacroNameClick();
    return TForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Controllers and units

void TfmMacros::ShowUnitGroup(const TControllerColumn &c, int kind, int unit)
{
    *c.MaxUnit = MaxUnitForController(kind);
    ShowUnit(c.UnitField, unit, *c.MaxUnit);
    c.UnitGroup->setVisible(*c.MaxUnit > 0);
}

void TfmMacros::KindStep(int n)
{
    if (!SelectionValid(Page, Item))
        return;
    const TControllerColumn c = Column(n);
    TMacro &m = Entry();
    // Only a kind chosen in the list is stored. With none selected (the entry
    // holds a kind the list does not offer) the entry keeps its own.
    const int selected = c.List->ItemIndex();
    if (selected >= 0)
        m.*c.Kind = selected;
    ShowUnitGroup(c, m.*c.Kind, m.*c.Unit);
}

void TfmMacros::ControllerArrow(int n, TUDBtnType button)
{
    if (!SelectionValid(Page, Item))
        return;
    Column(n).List->Step(button);
    KindStep(n);
}

void TfmMacros::UnitArrow(int n, TUDBtnType button)
{
    if (!SelectionValid(Page, Item))
        return;
    const TControllerColumn c = Column(n);
    const int maxUnit = *c.MaxUnit;
    // A kind without unit numbers has its arrows hidden; there is no range to
    // step through.
    if (maxUnit <= 0)
        return;
    TMacro &m = Entry();
    int unit = m.*c.Unit;
    if (button == btNext)
        unit = unit >= maxUnit ? 1 : unit + 1;
    else
        unit = unit <= 1 ? maxUnit : unit - 1;
    m.*c.Unit = unit;
    ShowUnit(c.UnitField, unit, maxUnit);
}

void TfmMacros::lbController1Click()
{
    KindStep(1);
}

void TfmMacros::lbController1SelectionChange()
{
    KindStep(1);
}

void TfmMacros::udController1Click(TUpDown *, TUDBtnType button)
{
    ControllerArrow(1, button);
}

void TfmMacros::udAddr1Click(TUpDown *, TUDBtnType button)
{
    UnitArrow(1, button);
}

void TfmMacros::lbController2Click()
{
    KindStep(2);
}

void TfmMacros::lbController2SelectionChange()
{
    KindStep(2);
}

void TfmMacros::udController2Click(TUpDown *, TUDBtnType button)
{
    ControllerArrow(2, button);
}

void TfmMacros::udAddr2Click(TUpDown *, TUDBtnType button)
{
    UnitArrow(2, button);
}

// ---------------------------------------------------------------------------
// The macro pages in the settings file

void TfmMacros::LoadMacros()
{
    QString prefix = MacroMode ? "Macro " : "Antenna ";
    TIniFile ini(IniFileName);
    for (int page = 0; page <= 14; ++page) {
        if (page == PagePresets)
            prefix = "Preset ";
        const QString section = "Macros-" + BandNames[page];
        for (int j = 1; j <= 8; ++j) {
            TMacro &m = MacroTable[page][j];
            const QString def = prefix + QString::number(j);
            m.Name = ini.ReadString(section, "Name" + QString::number(j), def, NameChars);
            if (m.Name.isEmpty())
                m.Name = def;
            m.Controller1 = ini.ReadInteger(section, "Controller1-" + QString::number(j), 0);
            m.Controller2 = ini.ReadInteger(section, "Controller2-" + QString::number(j), 0);
            m.Address1 = ini.ReadInteger(section, "Address1-" + QString::number(j), 1);
            m.Address2 = ini.ReadInteger(section, "Address2-" + QString::number(j), 1);
        }
    }
}

bool TfmMacros::SaveMacros()
{
    return StoreSettings([](TIniFile &ini) {
        for (int page = 0; page <= 14; ++page) {
            const QString section = "Macros-" + BandNames[page];
            for (int j = 1; j <= 8; ++j) {
                const TMacro &m = MacroTable[page][j];
                const QString n = QString::number(j);
                ini.WriteString(section, "Name" + n, m.Name, NameChars);
                ini.WriteInteger(section, "Controller1-" + n, m.Controller1);
                ini.WriteInteger(section, "Controller2-" + n, m.Controller2);
                ini.WriteInteger(section, "Address1-" + n, m.Address1);
                ini.WriteInteger(section, "Address2-" + n, m.Address2);
            }
        }
        // The current switch's antenna names are saved with the macros; a
        // switch without a row of names has nothing to save.
        if (AntennaNames.InRange(CurrentSwitch)) {
            const QString section = "Switch-" + QString::number(CurrentSwitch);
            for (int k = 1; k <= 8; ++k)
                ini.WriteString(section, "Antenna-" + QString::number(k), AntennaNames[CurrentSwitch][k], NameChars);
        }
    });
}

TMacroNames TfmMacros::GetMacroNames(int page)
{
    TMacroNames names;
    if (page >= 0 && page <= 12)
        for (int j = 1; j <= 8; ++j)
            names[j] = MacroTable[page][j].Name;
    return names;
}
