#pragma once
#include "platform/TForm.h"
#include "platform/TUpDown.h"
#include "shared/Global.h"
#include <QStringList>
#include <memory>

namespace Ui {
class TfmMacros;
}
class TListBox;
class QSpinBox;
class QGroupBox;

// Captions of the controller kinds, in kind order (the list index is the
// stored kind).
inline const TArray<QString, 0, 10> MacroControllerTypes = {{"None", "Shared Apex", "QZ 4-Square", "QZ Torvane",
                                                             "QZ Torvane II", "ComTek 4-Square", "ComTek-Stack-2",
                                                             "Dual Verticals", "RX Antennas", "Preamp", "Rotator"}};

// Highest unit number offered for a controller kind; 0: the kind takes no
// unit number (also for a kind the program does not know).
int MaxUnitForController(int kind);

// The macro definitions: named macros per band in Macro mode, the antennas of
// the current switch in Direct mode, each with up to two controllers.
class TfmMacros : public TForm
{
    Q_OBJECT
public:
    explicit TfmMacros(QWidget *parent = nullptr);
    ~TfmMacros() override;
    // Reads every macro page from the settings into MacroTable. Touches only
    // the settings file and shared state, so it may run before the window exists.
    static void LoadMacros();
    // False, with the operator told, when the file could not be written.
    static bool SaveMacros();
    static TMacroNames GetMacroNames(int page);
    // The eight entries a macro list of another dialog shows for a page:
    // its names, "Macro " + n for an empty one.
    static QStringList MacroListNames(int page);

    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool &canClose) override;

    // --- operator actions ---
    void edMacroNameClick();
    void lbBandsClick();
    void udBandClick(TUpDown *sender, TUDBtnType button);
    void lbMacrosClick();
    void udMacrosClick(TUpDown *sender, TUDBtnType button);
    void lbAntennasClick();
    void udAntennasClick(TUpDown *sender, TUDBtnType button);
    void lbController1Click();
    void lbController1SelectionChange();
    void udController1Click(TUpDown *sender, TUDBtnType button);
    void udAddr1Click(TUpDown *sender, TUDBtnType button);
    void lbController2Click();
    void lbController2SelectionChange();
    void udController2Click(TUpDown *sender, TUDBtnType button);
    void udAddr2Click(TUpDown *sender, TUDBtnType button);
    void btnSaveClick();
    void btnCancelClick();

    void RefreshNameLists();
    void ShowMacro();
    bool SelectionValid(int page, int item) const;

    std::unique_ptr<Ui::TfmMacros> ui;

    // Page and entry being edited; the maximum unit of each controller list's
    // kind (0: no unit number).
    int Page = 0;
    int Item = 0;
    int MaxUnit1 = 0;
    int MaxUnit2 = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The two controller columns differ only in the fields they edit.
    struct TControllerColumn {
        TListBox *List;
        QGroupBox *UnitGroup;
        QSpinBox *UnitField;
        std::int32_t TMacro::*Kind;
        std::int32_t TMacro::*Unit;
        int *MaxUnit;
    };
    TControllerColumn Column(int n);
    void KindStep(int n);
    void ControllerArrow(int n, TUDBtnType button);
    void UnitArrow(int n, TUDBtnType button);
    void ShowUnitGroup(const TControllerColumn &c, int kind, int unit);
    TMacro &Entry();
};
