// The macro definitions dialog: what it shows in either mode, the controller
// kinds and their units, naming through the prompt, Save and Close, and what
// it does with entries and switches the tables have no room for.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "console/StationHelpers.h"
#include "platform/TIniFile.h"
#include "platform/TListBox.h"
#include "setup/Macros.h"
#include "shared/Global.h"
#include "support/PromptAnswer.h"
#include "support/TestSupport.h"
#include "ui_TfmMacros.h"
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using TestSupport::AnswerPrompt;
using TestSupport::TPromptWatch;

namespace {
Ui::TfmMacros *U()
{
    return fmMacros->ui.get();
}

void Start(const QString &ini)
{
    TestSupport::WriteIni(ini);
    TestSupport::CreateStation();
    fmMain->Timer1.stop();
}

// Opens the dialog without a modal loop, so that the test can act on it.
void Open()
{
    fmMacros->show();
}

QStringList Texts(const QListWidget *list)
{
    QStringList s;
    for (int i = 0; i < list->count(); ++i)
        s << list->item(i)->text();
    return s;
}

QStringList Numbered(const QString &prefix)
{
    QStringList s;
    for (int j = 1; j <= 8; ++j)
        s << prefix + QString::number(j);
    return s;
}

int Selected(const QListWidget *list)
{
    return qobject_cast<const TListBox *>(list)->ItemIndex();
}

// The operator picks a row of a list (the selection changes as a tap makes it).
void Choose(QListWidget *list, int row)
{
    list->setCurrentRow(row);
}

// A real mouse tap on a row of a shown list.
void TapRow(QListWidget *list, int row)
{
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

void Arrow(TUpDown *ud, TUDBtnType button)
{
    (button == btNext ? ud->UpButton() : ud->DownButton())->click();
}

void TapName()
{
    QTest::mouseClick(U()->edMacroName, Qt::LeftButton);
}

bool SameTable(const TArray<TBandMacros, 0, 14> &a, const TArray<TBandMacros, 0, 14> &b)
{
    for (int p = 0; p <= 14; ++p)
        for (int j = 1; j <= 8; ++j) {
            const TMacro &x = a[p][j];
            const TMacro &y = b[p][j];
            if (x.Name != y.Name || x.Controller1 != y.Controller1 || x.Controller2 != y.Controller2 ||
                x.Address1 != y.Address1 || x.Address2 != y.Address2)
                return false;
        }
    return true;
}

QString ReadKey(const QString &section, const QString &key)
{
    TIniFile ini(IniFileName);
    return ini.ReadString(section, key, "<missing>");
}
} // namespace

class TestMacros : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    void layoutAndCreation()
    {
        Start("[Main]\nMacroMode=1\n");
        QCOMPARE(fmMacros->windowTitle(), QString("Macro Definitions"));
        QVERIFY(!(fmMacros->windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(Texts(U()->lbBands), QStringList({"160", "80", "75", "60", "40", "30", "20", "17", "15", "12", "10",
                                                   "6", "Rx Ants", "Presets"}));
        const QStringList kinds = {"None",          "Shared Apex",     "QZ 4-Square",    "QZ Torvane",
                                   "QZ Torvane II", "ComTek 4-Square", "ComTek-Stack-2", "Dual Verticals",
                                   "RX Antennas",   "Preamp",          "Rotator"};
        QCOMPARE(Texts(U()->lbController1), kinds);
        QCOMPARE(Texts(U()->lbController2), kinds);
        // Macro mode right after start-up: no band chosen, page 0, nothing shown.
        QCOMPARE(Selected(U()->lbBands), -1);
        QCOMPARE(Selected(U()->lbController1), -1);
        QCOMPARE(Selected(U()->lbController2), -1);
        QCOMPARE(fmMacros->Page, 0);
        QCOMPARE(fmMacros->Item, 1);
        QVERIFY(U()->edMacroName->text().isEmpty());
        QVERIFY(U()->gbAddr1->isHidden());
        QVERIFY(U()->gbAddr2->isHidden());
        QVERIFY(U()->btnSave->isDefault());
        QCOMPARE(U()->btnCancel->text(), QString("Close"));
        QCOMPARE(U()->gbAntennas->geometry(), U()->gbBands->geometry());
        // The unit arrows lie side by side: previous on the left.
        QVERIFY(U()->udAddr1->DownButton()->x() < U()->udAddr1->UpButton()->x());
        QCOMPARE(U()->udAddr1->DownButton()->y(), U()->udAddr1->UpButton()->y());
    }

    void maxUnitForController_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("maxUnit");
        const int expected[] = {0, 0, 6, 6, 6, 6, 0, 6, 0, 4, 4};
        for (int kind = 0; kind <= 10; ++kind)
            QTest::addRow("%s", qPrintable(MacroControllerTypes[kind])) << kind << expected[kind];
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("11") << 11 << 0;
        QTest::newRow("1000") << 1000 << 0;
    }
    void maxUnitForController()
    {
        QFETCH(int, kind);
        QFETCH(int, maxUnit);
        QCOMPARE(MaxUnitForController(kind), maxUnit);
    }

    // The entries the relay and switch dialogs list for a macro page: its
    // names, "Macro " + n for an empty one; pages past the bands have none.
    void macroListNames()
    {
        MacroTable[5][1].Name = "Beam";
        MacroTable[5][2].Name = "";
        MacroTable[5][8].Name = "Dipole";
        const QStringList names = TfmMacros::MacroListNames(5);
        QCOMPARE(names.size(), 8);
        QCOMPARE(names[0], QString("Beam"));
        QCOMPARE(names[1], QString("Macro 2"));
        QCOMPARE(names[7], QString("Dipole"));
        MacroTable[13][1].Name = "Beverage";
        for (int page : {13, 14, -1}) {
            const QStringList none = TfmMacros::MacroListNames(page);
            QCOMPARE(none.size(), 8);
            for (int m = 1; m <= 8; ++m)
                QCOMPARE(none[m - 1], "Macro " + QString::number(m));
        }
    }

    // What the dialog shows for a settings file, a mode and a chosen entry.
    void showsEntries_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("band"); // row of lbBands; -1: Direct mode
        QTest::addColumn<int>("row");  // row of the mode's list
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind1");
        QTest::addColumn<int>("kind2");
        QTest::addColumn<int>("unit1");
        QTest::addColumn<int>("unit2");

        const QString macro = "[Main]\nMacroMode=1\n";
        QTest::newRow("no file, Macro mode, 160")
            << macro << 0 << 0 << Numbered("Macro ") << "Macro 1" << 0 << 0 << 1 << 1;
        QTest::newRow("no file, Macro mode, Presets")
            << macro << 13 << 7 << Numbered("Preset ") << "Preset 8" << 0 << 0 << 1 << 1;
        QTest::newRow("no file, Macro mode, Rx Ants")
            << macro << 12 << 2 << Numbered("Macro ") << "Macro 3" << 0 << 0 << 1 << 1;
        QTest::newRow("no file, Direct mode")
            << QString() << -1 << 0 << Numbered("Antenna ") << "Antenna 1" << 0 << 0 << 1 << 1;

        // Switch 2 current: Direct mode's antenna 3 is entry 3 of page 80,
        // with the switch's antenna name; Macro mode shows the entry's name.
        const QString shared =
            "[Device]\nSwitch_1=2\n[Switch-2]\nAntenna-3=Yagi\n"
            "[Macros-80]\nName3=Beam\nController1-3=2\nAddress1-3=5\nController2-3=9\nAddress2-3=3\n";
        QStringList switch2 = Numbered("Antenna ");
        switch2[2] = "Yagi";
        QStringList band80 = Numbered("Macro ");
        band80[2] = "Beam";
        QTest::newRow("Direct mode, switch 2, antenna 3") << shared << -1 << 2 << switch2 << "Yagi" << 2 << 9 << 5 << 3;
        QTest::newRow("Macro mode, band 80, macro 3")
            << "[Main]\nMacroMode=1\n" + shared << 1 << 2 << band80 << "Beam" << 2 << 9 << 5 << 3;
        // Names saved in Direct mode are no longer empty: no default applies.
        QTest::newRow("Direct-mode names read in Macro mode")
            << macro + "[Macros-160]\nName1=Antenna 1\nName2=\n"
            << 0 << 0
            << QStringList({"Antenna 1", "Macro 2", "Macro 3", "Macro 4", "Macro 5", "Macro 6", "Macro 7", "Macro 8"})
            << "Antenna 1" << 0 << 0 << 1 << 1;
        // A unit above its kind's maximum is shown as stored.
        QTest::newRow("unit above the maximum") << macro + "[Macros-6]\nController1-2=10\nAddress1-2=7\n"
                                                << 11 << 1 << Numbered("Macro ") << "Macro 2" << 10 << 0 << 7 << 1;
    }
    void showsEntries()
    {
        QFETCH(QString, ini);
        QFETCH(int, band);
        QFETCH(int, row);
        QFETCH(QStringList, names);
        QFETCH(QString, name);
        QFETCH(int, kind1);
        QFETCH(int, kind2);
        QFETCH(int, unit1);
        QFETCH(int, unit2);

        Start(ini);
        Open();
        const bool macroMode = band >= 0;
        QCOMPARE(U()->gbBands->isVisible(), macroMode);
        QCOMPARE(U()->gbMacros->isVisible(), macroMode);
        QCOMPARE(U()->gbAntennas->isVisible(), !macroMode);
        QListWidget *list = macroMode ? U()->lbMacros : U()->lbAntennas;
        if (macroMode) {
            Choose(U()->lbBands, band);
            QCOMPARE(fmMacros->Page, band + 1);
            QCOMPARE(Selected(U()->lbMacros), 0);
        } else {
            QCOMPARE(U()->gbAntennas->title(), "Antennas on Switch #" + QString::number(CurrentSwitch));
            QCOMPARE(Selected(U()->lbAntennas), 0);
            QCOMPARE(fmMacros->Page, CurrentSwitch);
        }
        Choose(list, row);
        QCOMPARE(fmMacros->Item, row + 1);
        QCOMPARE(Texts(list), names);
        QCOMPARE(U()->edMacroName->text(), name);
        QCOMPARE(Selected(U()->lbController1), kind1);
        QCOMPARE(Selected(U()->lbController2), kind2);
        QCOMPARE(U()->edAddr1->value(), unit1);
        QCOMPARE(U()->edAddr2->value(), unit2);
        QCOMPARE(fmMacros->MaxUnit1, MaxUnitForController(kind1));
        QCOMPARE(fmMacros->MaxUnit2, MaxUnitForController(kind2));
        QCOMPARE(U()->gbAddr1->isVisible(), MaxUnitForController(kind1) > 0);
        QCOMPARE(U()->gbAddr2->isVisible(), MaxUnitForController(kind2) > 0);
        if (MaxUnitForController(kind1) >= unit1)
            QCOMPARE(U()->edAddr1->maximum(), MaxUnitForController(kind1));
    }

    // The wiring of real taps: a band tapped, a macro tapped, the band tapped
    // again after the dialog was shown anew.
    void mouseTaps()
    {
        Start("[Main]\nMacroMode=1\n[Macros-40]\nController1-4=3\n");
        Open();
        TapRow(U()->lbBands, 4);
        QCOMPARE(fmMacros->Page, 5);
        QCOMPARE(fmMacros->Item, 1);
        TapRow(U()->lbMacros, 3);
        QCOMPARE(fmMacros->Item, 4);
        QCOMPARE(Selected(U()->lbController1), 3);
        TapRow(U()->lbController1, 7);
        QCOMPARE(MacroTable[5][4].Controller1, 7);
        fmMacros->hide();
        Open();
        // Shown again in Macro mode: the band stays chosen, the macro list
        // has no selection; a tap on the band chosen picks its first macro.
        QCOMPARE(Selected(U()->lbBands), 4);
        QCOMPARE(Selected(U()->lbMacros), -1);
        TapRow(U()->lbBands, 4);
        QCOMPARE(Selected(U()->lbMacros), 0);
        QCOMPARE(fmMacros->Item, 1);
    }

    void listArrows()
    {
        Start("[Main]\nMacroMode=1\n");
        Open();
        Arrow(U()->udBand, btPrev); // no band: the first line
        QCOMPARE(Selected(U()->lbBands), 0);
        QCOMPARE(fmMacros->Page, 1);
        Arrow(U()->udBand, btPrev);
        QCOMPARE(fmMacros->Page, 2);
        Arrow(U()->udMacros, btPrev);
        QCOMPARE(fmMacros->Item, 2);
        Arrow(U()->udBand, btNext); // a new band starts at its first macro
        QCOMPARE(fmMacros->Page, 1);
        QCOMPARE(fmMacros->Item, 1);
        Arrow(U()->udMacros, btNext); // at the first line: stays
        QCOMPARE(fmMacros->Item, 1);
        for (int i = 0; i < 10; ++i)
            Arrow(U()->udMacros, btPrev);
        QCOMPARE(fmMacros->Item, 8);
        QCOMPARE(U()->edMacroName->text(), QString("Macro 8"));
    }

    void antennaArrows()
    {
        Start("[Switch-1]\nAntenna-2=Dipole\n");
        Open();
        QCOMPARE(fmMacros->Item, 1);
        Arrow(U()->udAntennas, btPrev);
        QCOMPARE(fmMacros->Item, 2);
        QCOMPARE(U()->edMacroName->text(), QString("Dipole"));
        Arrow(U()->udAntennas, btNext);
        Arrow(U()->udAntennas, btNext);
        QCOMPARE(fmMacros->Item, 1);
    }

    // The kind chosen in a list is stored at once; kinds without units hide
    // the unit group and leave the entry's unit alone.
    void kindStep_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("kind");
        for (int column = 1; column <= 2; ++column)
            for (int kind = 0; kind <= 10; ++kind)
                QTest::addRow("controller %d %s", column, qPrintable(MacroControllerTypes[kind])) << column << kind;
    }
    void kindStep()
    {
        QFETCH(int, column);
        QFETCH(int, kind);
        Start("[Main]\nMacroMode=1\n[Macros-20]\nController1-5=2\nAddress1-5=3\nController2-5=2\nAddress2-5=3\n");
        Open();
        Choose(U()->lbBands, 6);
        Choose(U()->lbMacros, 4);
        QListWidget *list = column == 1 ? U()->lbController1 : U()->lbController2;
        QGroupBox *group = column == 1 ? U()->gbAddr1 : U()->gbAddr2;
        Choose(list, kind);
        const TMacro &m = MacroTable[7][5];
        QCOMPARE(column == 1 ? m.Controller1 : m.Controller2, kind);
        QCOMPARE(column == 1 ? m.Address1 : m.Address2, 3);
        QCOMPARE(column == 1 ? m.Controller2 : m.Controller1, 2); // the other one untouched
        QCOMPARE(group->isVisible(), MaxUnitForController(kind) > 0);
        QCOMPARE(column == 1 ? fmMacros->MaxUnit1 : fmMacros->MaxUnit2, MaxUnitForController(kind));
    }

    void controllerArrows()
    {
        Start("[Main]\nMacroMode=1\n[Macros-17]\nController2-1=4\n");
        Open();
        Choose(U()->lbBands, 7);
        Arrow(U()->udController1, btPrev); // None to Shared Apex
        QCOMPARE(MacroTable[8][1].Controller1, 1);
        Arrow(U()->udController1, btNext);
        Arrow(U()->udController1, btNext); // not past the first line
        QCOMPARE(MacroTable[8][1].Controller1, 0);
        Arrow(U()->udController2, btPrev);
        QCOMPARE(MacroTable[8][1].Controller2, 5);
        QVERIFY(U()->gbAddr2->isVisible());
        QCOMPARE(fmMacros->MaxUnit2, 6);
    }

    // Unit arrows step through 1 to the kind's maximum and wrap at both ends.
    void unitArrowsWrap_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("kind");   // the stored kind
        QTest::addColumn<int>("chosen"); // kind chosen before the step; -1 none
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("expected");
        QTest::newRow("4-Square 6 next") << 1 << 2 << -1 << 6 << int(btNext) << 1;
        QTest::newRow("4-Square 1 previous") << 1 << 2 << -1 << 1 << int(btPrev) << 6;
        QTest::newRow("4-Square 3 next") << 1 << 2 << -1 << 3 << int(btNext) << 4;
        QTest::newRow("Preamp 4 next") << 1 << 9 << -1 << 4 << int(btNext) << 1;
        QTest::newRow("Rotator 1 previous") << 1 << 10 << -1 << 1 << int(btPrev) << 4;
        QTest::newRow("Torvane II 5 next") << 2 << 4 << -1 << 5 << int(btNext) << 6;
        QTest::newRow("Dual Verticals 6 next") << 2 << 7 << -1 << 6 << int(btNext) << 1;
        QTest::newRow("Rotator 2 previous, controller 2") << 2 << 10 << -1 << 2 << int(btPrev) << 1;
        QTest::newRow("4-Square 6 made Preamp, next") << 1 << 2 << 9 << 6 << int(btNext) << 1;
        QTest::newRow("4-Square 6 made Preamp, previous") << 1 << 2 << 9 << 6 << int(btPrev) << 5;
        QTest::newRow("stored 0, next") << 1 << 3 << -1 << 0 << int(btNext) << 1;
        QTest::newRow("stored 0, previous") << 1 << 3 << -1 << 0 << int(btPrev) << 6;
        QTest::newRow("stored huge, next") << 2 << 5 << -1 << 2147483647 << int(btNext) << 1;
        QTest::newRow("stored huge, previous") << 2 << 5 << -1 << 2147483647 << int(btPrev) << 2147483646;
    }
    void unitArrowsWrap()
    {
        QFETCH(int, column);
        QFETCH(int, kind);
        QFETCH(int, chosen);
        QFETCH(int, unit);
        QFETCH(int, button);
        QFETCH(int, expected);
        const QString c = QString::number(column);
        Start(QString("[Main]\nMacroMode=1\n[Macros-12]\nController%1-6=%2\nAddress%1-6=%3\n")
                  .arg(c)
                  .arg(kind)
                  .arg(unit));
        Open();
        Choose(U()->lbBands, 9);
        Choose(U()->lbMacros, 5);
        QSpinBox *field = column == 1 ? U()->edAddr1 : U()->edAddr2;
        QCOMPARE(field->value(), unit);
        if (chosen >= 0)
            Choose(column == 1 ? U()->lbController1 : U()->lbController2, chosen);
        QCOMPARE(field->value(), unit); // a new kind keeps the unit
        Arrow(column == 1 ? U()->udAddr1 : U()->udAddr2, TUDBtnType(button));
        const TMacro &m = MacroTable[10][6];
        QCOMPARE(column == 1 ? m.Address1 : m.Address2, expected);
        QCOMPARE(column == 1 ? m.Address2 : m.Address1, 1);
        QCOMPARE(field->value(), expected);
    }

    // Each unit field follows its own controller's kind.
    void unitFieldsFollowTheirOwnKind()
    {
        Start("[Main]\nMacroMode=1\n[Macros-160]\nController1-1=9\nController2-1=7\nAddress2-1=5\n");
        Open();
        Choose(U()->lbBands, 0);
        QCOMPARE(U()->edAddr1->maximum(), 4);
        QCOMPARE(U()->edAddr2->maximum(), 6);
        Arrow(U()->udAddr2, btNext);
        QCOMPARE(MacroTable[1][1].Address2, 6);
        Arrow(U()->udAddr2, btNext);
        QCOMPARE(MacroTable[1][1].Address2, 1);
    }

    // Before a band is chosen in Macro mode (page 0) nothing is stored.
    void noBandChosenStoresNothing()
    {
        Start("[Main]\nMacroMode=1\n");
        Open();
        const auto before = MacroTable;
        Choose(U()->lbMacros, 2);
        QCOMPARE(fmMacros->Item, 3);
        QVERIFY(U()->edMacroName->text().isEmpty());
        Choose(U()->lbController1, 2);
        Arrow(U()->udController2, btPrev);
        Arrow(U()->udAddr1, btNext);
        Arrow(U()->udAddr2, btPrev);
        QVERIFY(SameTable(MacroTable, before));
        // A tap on a kind only moved that list's selection.
        QCOMPARE(Selected(U()->lbController1), 2);
        QVERIFY(U()->gbAddr1->isHidden());
        TPromptWatch watch;
        TapName();
        QVERIFY(!watch.Opened);
    }

    void naming_data()
    {
        QTest::addColumn<bool>("macroMode");
        QTest::addColumn<bool>("touch");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("shown"); // list text afterwards
        QTest::addColumn<QString>("stored");
        QTest::newRow("macro named") << true << false << "Beam" << int(mrOk) << "Beam"
                                     << "Beam";
        QTest::newRow("macro named on the keyboard") << true << true << "Loop" << int(mrOk) << "Loop"
                                                     << "Loop";
        QTest::newRow("macro named empty") << true << false << "" << int(mrOk) << "Macro 2"
                                           << "";
        QTest::newRow("macro cancelled") << true << false << "Beam" << int(mrCancel) << "Macro 2"
                                         << "Macro 2";
        QTest::newRow("antenna named") << false << false << "Yagi" << int(mrOk) << "Yagi"
                                       << "Yagi";
        QTest::newRow("antenna named empty") << false << false << "" << int(mrOk) << "Antenna 2"
                                             << "";
        QTest::newRow("antenna cancelled") << false << false << "Yagi" << int(mrCancel) << "Antenna 2"
                                           << "Antenna 2";
    }
    void naming()
    {
        QFETCH(bool, macroMode);
        QFETCH(bool, touch);
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        Start(QString("[Main]\nMacroMode=%1\nTouchscreen=%2\n[Device]\nSwitch_1=3\n")
                  .arg(int(macroMode))
                  .arg(int(touch)));
        Open();
        QListWidget *list = macroMode ? U()->lbMacros : U()->lbAntennas;
        if (macroMode)
            Choose(U()->lbBands, 3);
        Choose(list, 1);
        const QString before = U()->edMacroName->text();
        auto seen = AnswerPrompt(typed, result);
        TapName();
        QVERIFY(seen->Shown);
        QCOMPARE(seen->Prompt, QString(macroMode ? "Enter name for Macro 2:" : "Enter name for Antenna 2:"));
        QCOMPARE(seen->Default, macroMode ? QString("Macro 2") : QString("Antenna 2"));
        QCOMPARE(list->item(1)->text(), shown);
        QCOMPARE(macroMode ? MacroTable[4][2].Name : AntennaNames[3][2], stored);
        QCOMPARE(U()->edMacroName->text(), result == mrOk ? typed : before);
        if (result == mrOk) {
            // The macro list gets its selection back; the antenna list has none.
            QCOMPARE(Selected(U()->lbMacros), macroMode ? 1 : -1);
            if (!macroMode)
                QCOMPARE(Selected(U()->lbAntennas), -1);
        }
        // The page of the same number is not the one named in Direct mode.
        QCOMPARE(MacroTable[3][2].Name, macroMode ? QString("Macro 2") : QString("Antenna 2"));
    }

    // A tap on the name field without a selected entry asks for nothing.
    void namingNeedsASelection_data()
    {
        QTest::addColumn<bool>("macroMode");
        QTest::addColumn<bool>("renameFirst");
        QTest::newRow("Macro mode, shown again") << true << false;
        QTest::newRow("Direct mode, after a rename") << false << true;
    }
    void namingNeedsASelection()
    {
        QFETCH(bool, macroMode);
        QFETCH(bool, renameFirst);
        Start(QString("[Main]\nMacroMode=%1\n").arg(int(macroMode)));
        Open();
        if (macroMode) {
            Choose(U()->lbBands, 2);
            fmMacros->hide();
            Open(); // the macro list is refilled without a selection
        }
        if (renameFirst) {
            AnswerPrompt("Vertical", mrOk);
            TapName();
            QCOMPARE(AntennaNames[1][1], QString("Vertical"));
        }
        const auto table = MacroTable;
        const auto names = AntennaNames;
        TPromptWatch watch;
        TapName();
        QVERIFY(!watch.Opened);
        QVERIFY(SameTable(MacroTable, table));
        QVERIFY(names[1][1] == AntennaNames[1][1]);
    }

    // Save writes every page and the current switch's names, reads them back
    // and leaves the dialog open.
    void saveRoundTrip()
    {
        Start("[Main]\nMacroMode=1\n[Device]\nSwitch_1=4\n[Switch-4]\nAntenna-5=Wire\n");
        fmMacros->setModalResult(mrNone);
        Open();
        Choose(U()->lbBands, 13); // Presets
        Choose(U()->lbMacros, 6);
        Choose(U()->lbController1, 3);
        Arrow(U()->udAddr1, btPrev);
        Choose(U()->lbController2, 10);
        AnswerPrompt("", mrOk);
        TapName();
        QTest::mouseClick(U()->btnSave, Qt::LeftButton);
        QVERIFY(fmMacros->isVisible());
        QCOMPARE(fmMacros->ModalResult(), int(mrNone));
        QCOMPARE(ReadKey("Macros-Presets", "Name7"), QString(""));
        QCOMPARE(ReadKey("Macros-Presets", "Controller1-7"), QString("3"));
        QCOMPARE(ReadKey("Macros-Presets", "Address1-7"), QString("6"));
        QCOMPARE(ReadKey("Macros-Presets", "Controller2-7"), QString("10"));
        QCOMPARE(ReadKey("Macros-Presets", "Address2-7"), QString("1"));
        QCOMPARE(ReadKey("Macros-Rx Ants", "Name8"), QString("Macro 8"));
        QCOMPARE(ReadKey("Switch-4", "Antenna-5"), QString("Wire"));
        QCOMPARE(ReadKey("Switch-4", "Antenna-1"), QString("Antenna 1"));
        QCOMPARE(ReadKey("Switch-1", "Antenna-1"), QString("<missing>"));
        // Read back at once: the empty name became the default again.
        QCOMPARE(MacroTable[14][7].Name, QString("Preset 7"));
        QCOMPARE(MacroTable[14][7].Controller1, 3);
        QCOMPARE(MacroTable[14][7].Address1, 6);
        // Close after Save keeps what was saved.
        QTest::mouseClick(U()->btnCancel, Qt::LeftButton);
        QCOMPARE(MacroTable[14][7].Controller2, 10);
    }

    void saveInDirectMode()
    {
        Start("[Device]\nSwitch_1=2\n");
        Open();
        Choose(U()->lbAntennas, 3);
        AnswerPrompt("Quad", mrOk);
        TapName();
        Choose(U()->lbAntennas, 3);
        Choose(U()->lbController1, 5);
        QTest::mouseClick(U()->btnSave, Qt::LeftButton);
        QCOMPARE(ReadKey("Switch-2", "Antenna-4"), QString("Quad"));
        QCOMPARE(ReadKey("Macros-80", "Controller1-4"), QString("5"));
        QCOMPARE(ReadKey("Macros-80", "Name4"), QString("Antenna 4"));
        QCOMPARE(MacroTable[2][4].Controller1, 5);
    }

    // Close, through the modal showing the menu uses: unsaved edits are
    // dropped, the result is mrClose; Escape drops them as well.
    void closeDropsUnsavedEdits_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Close") << false;
        QTest::newRow("Escape first, then Close") << true;
    }
    void closeDropsUnsavedEdits()
    {
        QFETCH(bool, escape);
        Start("[Main]\nMacroMode=1\n[Macros-10]\nName1=Moxon\nController1-1=2\nAddress1-1=2\n");
        int result = -1;
        TestSupport::AnswerNextModal([escape](QWidget *) {
            Choose(U()->lbBands, 10);
            Choose(U()->lbController1, 7);
            Arrow(U()->udAddr1, btNext);
            AnswerPrompt("Changed", mrOk);
            TapName();
            QCOMPARE(MacroTable[11][1].Name, QString("Changed"));
            QCOMPARE(MacroTable[11][1].Controller1, 7);
            if (escape) {
                // A stray Escape, also on a focused list, leaves the dialog
                // open with its edits.
                QTest::keyClick(fmMacros, Qt::Key_Escape);
                U()->lbController1->setFocus();
                QTest::keyClick(U()->lbController1, Qt::Key_Escape);
                QCoreApplication::processEvents();
                QVERIFY(fmMacros->isVisible());
                QCOMPARE(MacroTable[11][1].Name, QString("Changed"));
                QCOMPARE(MacroTable[11][1].Controller1, 7);
                QCOMPARE(MacroTable[11][1].Address1, 3);
            }
            QTest::mouseClick(U()->btnCancel, Qt::LeftButton);
        });
        result = fmMacros->ShowModal();
        QCOMPARE(result, int(mrClose));
        QCOMPARE(MacroTable[11][1].Name, QString("Moxon"));
        QCOMPARE(MacroTable[11][1].Controller1, 2);
        QCOMPARE(MacroTable[11][1].Address1, 2);
        QCOMPARE(ReadKey("Macros-10", "Controller1-1"), QString("2"));
    }

    // Direct mode: a band report from another radio makes its switch the
    // current one while the dialog is open; the kinds and units chosen after
    // it still go to the entry shown, and Save writes them there.
    void directChoicesAfterABandReportFromAnotherRadio()
    {
        Start("[Device]\nSwitch_3=3\n[Switch-1]\nAntenna-2=Yagi\n");
        Open();
        QCOMPARE(fmMacros->Page, 1);
        TapRow(U()->lbAntennas, 1);
        QCOMPARE(U()->edMacroName->text(), QString("Yagi"));
        fmMain->HandlePacket(StationHelpers::Packet(0x13, 0x11, {3, 11}));
        QCOMPARE(CurrentSwitch, 3);
        TapRow(U()->lbController1, 4);
        Arrow(U()->udAddr1, btNext);
        TapRow(U()->lbController2, 9);
        QCOMPARE(fmMacros->Page, 1);
        QCOMPARE(MacroTable[1][2].Controller1, 4);
        QCOMPARE(MacroTable[1][2].Address1, 2);
        QCOMPARE(MacroTable[1][2].Controller2, 9);
        QCOMPARE(MacroTable[3][2].Controller1, 0);
        QVERIFY(U()->gbAddr1->isVisible());
        U()->btnSave->click();
        QCOMPARE(ReadKey("Macros-160", "Controller1-2"), QString("4"));
        QCOMPARE(ReadKey("Macros-160", "Address1-2"), QString("2"));
        QCOMPARE(ReadKey("Macros-160", "Controller2-2"), QString("9"));
    }

    // Direct mode: a name changed and not saved lives in memory until the
    // main window reads its settings again.
    void closeKeepsAntennaNameUntilReload()
    {
        Start("[Switch-1]\nAntenna-2=Long Wire\n");
        Open();
        Choose(U()->lbAntennas, 1);
        AnswerPrompt("Short Wire", mrOk);
        TapName();
        QTest::mouseClick(U()->btnCancel, Qt::LeftButton);
        QVERIFY(!fmMacros->isVisible());
        Open();
        QCOMPARE(U()->lbAntennas->item(1)->text(), QString("Short Wire"));
        fmMacros->hide();
        fmMain->LoadSettings();
        Open();
        QCOMPARE(U()->lbAntennas->item(1)->text(), QString("Long Wire"));
    }

    // A stored kind the lists do not offer: shown with no kind selected, kept
    // when shown or stepped past, changed only by a kind the operator picks.
    void unknownKindIsKept_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("kind");
        QTest::newRow("controller 1, 11") << 1 << 11;
        QTest::newRow("controller 1, -1") << 1 << -1;
        QTest::newRow("controller 2, 42") << 2 << 42;
        QTest::newRow("controller 2, -7") << 2 << -7;
    }
    void unknownKindIsKept()
    {
        QFETCH(int, column);
        QFETCH(int, kind);
        const QString c = QString::number(column);
        Start(QString("[Main]\nMacroMode=1\n[Macros-15]\nController%1-1=3\nController%1-2=%2\nAddress%1-2=4\n"
                      "Controller%1-3=4\n")
                  .arg(c)
                  .arg(kind));
        auto stored = [column]() -> int {
            return column == 1 ? MacroTable[9][2].Controller1 : MacroTable[9][2].Controller2;
        };
        QListWidget *list = column == 1 ? U()->lbController1 : U()->lbController2;
        QGroupBox *group = column == 1 ? U()->gbAddr1 : U()->gbAddr2;
        Open();
        Choose(U()->lbBands, 8); // entry 1 shows kind 3 in the list
        QCOMPARE(Selected(list), 3);
        Arrow(U()->udMacros, btPrev);
        QCOMPARE(fmMacros->Item, 2);
        QCOMPARE(Selected(list), -1);
        QCOMPARE(stored(), kind);
        QVERIFY(group->isHidden());
        QCOMPARE(column == 1 ? fmMacros->MaxUnit1 : fmMacros->MaxUnit2, 0);
        Arrow(U()->udMacros, btPrev); // on to entry 3, and back
        QCOMPARE(Selected(list), 4);
        Arrow(U()->udMacros, btNext);
        Arrow(U()->udMacros, btNext); // and to entry 1
        Choose(U()->lbMacros, 1);     // and tapped again
        QCOMPARE(stored(), kind);
        QCOMPARE(MacroTable[9][1].Controller1 + MacroTable[9][1].Controller2, 3);
        QCOMPARE(MacroTable[9][3].Controller1 + MacroTable[9][3].Controller2, 4);
        // Unit arrows have no range for it.
        Arrow(column == 1 ? U()->udAddr1 : U()->udAddr2, btNext);
        QCOMPARE(column == 1 ? MacroTable[9][2].Address1 : MacroTable[9][2].Address2, 4);
        QTest::mouseClick(U()->btnSave, Qt::LeftButton);
        QCOMPARE(ReadKey("Macros-15", "Controller" + c + "-2"), QString::number(kind));
        QCOMPARE(stored(), kind);
        // The operator's choice of a kind replaces it.
        Choose(list, 8);
        QCOMPARE(stored(), 8);
    }

    // A current switch without a row of antenna names: nothing to list,
    // name or edit in Direct mode, and no "Switch-" section saved for it.
    void switchWithoutNames_data()
    {
        QTest::addColumn<int>("sw");
        QTest::newRow("0") << 0;
        QTest::newRow("6") << 6;
        QTest::newRow("7") << 7;
        QTest::newRow("-2") << -2;
        QTest::newRow("99") << 99;
    }
    void switchWithoutNames()
    {
        QFETCH(int, sw);
        Start(QString("[Device]\nSwitch_1=%1\n[Macros-30]\nController1-1=2\n").arg(sw));
        QCOMPARE(CurrentSwitch, sw);
        Open();
        QCOMPARE(U()->lbAntennas->count(), 0);
        QCOMPARE(U()->gbAntennas->title(), "Antennas on Switch #" + QString::number(sw));
        QCOMPARE(fmMacros->Item, 0);
        QVERIFY(U()->edMacroName->text().isEmpty());
        QCOMPARE(Selected(U()->lbController1), -1);
        QVERIFY(U()->gbAddr1->isHidden());
        const auto before = MacroTable;
        Arrow(U()->udAntennas, btPrev);
        Arrow(U()->udAntennas, btNext);
        Choose(U()->lbController1, 4);
        Arrow(U()->udController2, btPrev);
        Arrow(U()->udAddr1, btNext);
        QVERIFY(SameTable(MacroTable, before));
        {
            TPromptWatch watch;
            TapName();
            QVERIFY(!watch.Opened);
        }
        QTest::mouseClick(U()->btnSave, Qt::LeftButton);
        const QString file = TestSupport::ReadIni();
        QVERIFY(file.contains("[Macros-30]"));
        QVERIFY(!file.contains("[Switch-"));
        QTest::mouseClick(U()->btnCancel, Qt::LeftButton);
        QCOMPARE(MacroTable[6][1].Controller1, 2);
    }

    // Shown again for a switch without names: nothing of the switch shown
    // before stays in the editor.
    void switchWithoutNamesAfterOneWith()
    {
        Start("[Switch-1]\nAntenna-1=Tower\n[Macros-160]\nController1-1=2\nAddress1-1=3\n");
        Open();
        QCOMPARE(U()->edMacroName->text(), QString("Tower"));
        QVERIFY(U()->gbAddr1->isVisible());
        fmMacros->hide();
        CurrentSwitch = 7;
        const auto before = MacroTable;
        Open();
        QVERIFY(U()->edMacroName->text().isEmpty());
        QCOMPARE(Selected(U()->lbController1), -1);
        QVERIFY(U()->gbAddr1->isHidden());
        Choose(U()->lbController1, 3);
        Arrow(U()->udAddr1, btNext);
        QVERIFY(SameTable(MacroTable, before));
    }

    // A switch with names after one without: the editor shows its entries.
    void switchWithNamesAfterOneWithout()
    {
        Start("[Device]\nSwitch_1=7\n[Switch-3]\nAntenna-1=Tower\n[Macros-75]\nController1-1=4\n");
        Open();
        fmMacros->hide();
        CurrentSwitch = 3;
        Open();
        QCOMPARE(U()->lbAntennas->item(0)->text(), QString("Tower"));
        QCOMPARE(U()->edMacroName->text(), QString("Tower"));
        QCOMPARE(Selected(U()->lbController1), 4);
        QVERIFY(U()->gbAddr1->isVisible());
    }
};

QTEST_MAIN(TestMacros)
#include "tst_macros.moc"
