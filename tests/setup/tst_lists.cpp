// The lists of every setup dialog driven as the operator drives them: mouse
// taps on an entry, on the entry already selected and on the blank area
// under the entries, keys on the focused list and the arrow tiles beside it.
// Each act runs the list's handler once, seen in the frames the dialog
// writes and in the values it edits.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "link/Comm.h"
#include "platform/TBCPanel.h"
#include "platform/TUpDown.h"
#include "setup/Antennas.h"
#include "setup/Macros.h"
#include "setup/RelayConfig.h"
#include "setup/SwitchConfig.h"
#include "setup/UniControl.h"
#include "shared/Global.h"
#include "console/StationHelpers.h"
#include "support/RecordingPort.h"
#include "support/TestSupport.h"
#include "ui_TfmAntennas.h"
#include "ui_TfmMacros.h"
#include "ui_TfmRelayConfig.h"
#include "ui_TfmSwitchConfig.h"
#include "ui_TfmUniController.h"
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using StationHelpers::HasScheme;

namespace {

// Set by Start and cleared in cleanup; Requests reads it, so Requests must only run after Start
// has installed a fresh port.
RecordingPort *Port = nullptr;

// The ini is written before the station is created, so the station starts with these settings. The
// main and link timers are stopped so nothing they drive runs between acts, and every frame the
// dialogs write goes to the recording port.
void Start(const QString &ini)
{
    TestSupport::WriteIni(ini);
    TestSupport::CreateStation();
    fmMain->Timer1.stop();
    fmComm->Timer1.stop();
    Port = new RecordingPort;
    fmComm->SetSerialPort(Port);
}

// The device requests written since the last call, without their carriage
// return; the link's own keep-alive left out.
QStringList Requests()
{
    // Only frames that begin with "[R" are kept, so "[R21T0BH0104]\r" becomes "[R21T0BH0104]"
    // while "[LINK]" is dropped; the port's written frames are taken, so a second call returns
    // only what came after the first.
    QStringList out;
    for (const QByteArray &f : Port->TakeWritten())
        if (f.startsWith("[R"))
            out.append(QString::fromLatin1(f.trimmed()));
    return out;
}

// Opens a dialog as the menu does, without a modal loop, its timer stopped.
void Open(const QString &dialog)
{
    // Each branch starts its own station because the ini depends on the dialog: the relay and
    // macro dialogs need MacroMode=1. A name not listed here starts no station at all.
    if (dialog == "switch") {
        Start("");
        fmSwitchConfig->Timer1.stop();
        fmSwitchConfig->SetMode(cmAdvanced);
        fmSwitchConfig->show();
    } else if (dialog == "relay") {
        Start("[Main]\nMacroMode=1\n");
        fmRelayConfig->show();
        fmRelayConfig->Timer1.stop();
    } else if (dialog == "macros") {
        Start("[Main]\nMacroMode=1\n");
        fmMacros->show();
    } else if (dialog == "uni") {
        Start("");
        fmUniController->show();
        // Channel 2's group is the one shown.
        emit fmUniController->ChannelButtons[2]->OnClick(fmUniController->ChannelButtons[2]);
    } else if (dialog == "antennas") {
        Start("");
        fmAntennas->show();
    }
    // Frames written while the dialog opens are read and thrown away, so the test compares only
    // what its acts write.
    Requests();
}

// A name that matches no earlier choice takes the last one: in the switch and relay dialogs
// anything but "radio" or "bands" is the macro list, in the macro dialog "ctrl2" and any other
// name is the second controller list, the universal controller ignores the name, and any dialog
// not named is the antenna dialog.
QListWidget *ListOf(const QString &dialog, const QString &name)
{
    if (dialog == "switch") {
        auto *u = fmSwitchConfig->ui.get();
        return name == "radio" ? u->lbRadio : name == "bands" ? u->lbBands : u->lbMacros;
    }
    if (dialog == "relay") {
        auto *u = fmRelayConfig->ui.get();
        return name == "radio" ? u->lbRadio : name == "bands" ? u->lbBands : u->lbMacros;
    }
    if (dialog == "macros") {
        auto *u = fmMacros->ui.get();
        return name == "bands"    ? u->lbBands
               : name == "macros" ? u->lbMacros
               : name == "ctrl1"  ? u->lbController1
                                  : u->lbController2;
    }
    if (dialog == "uni")
        return fmUniController->ControllerLists[2];
    auto *u = fmAntennas->ui.get();
    return name == "bands" ? u->lbBands : u->lbAntennas;
}

// The same fallback as ListOf: in the macro dialog any name besides "bands" and "macros" gives
// udController1, and the universal controller's channel 2 arrows are returned whatever the name.
TUpDown *ArrowsOf(const QString &dialog, const QString &name)
{
    if (dialog == "switch") {
        auto *u = fmSwitchConfig->ui.get();
        return name == "radio" ? u->udRadio : name == "bands" ? u->udBands : u->udMacros;
    }
    if (dialog == "relay") {
        auto *u = fmRelayConfig->ui.get();
        return name == "radio" ? u->udRadio : name == "bands" ? u->udBands : u->udMacros;
    }
    if (dialog == "macros") {
        auto *u = fmMacros->ui.get();
        return name == "bands" ? u->udBand : name == "macros" ? u->udMacros : u->udController1;
    }
    if (dialog == "uni")
        return fmUniController->ControllerArrows[2];
    auto *u = fmAntennas->ui.get();
    return name == "bands" ? u->udBand : u->udAntenna;
}

void Tap(TBCPanel *t)
{
    QTest::mouseClick(t, Qt::LeftButton);
}

// The click goes to the viewport, which receives the list's mouse events; the point is in viewport
// coordinates, as visualItemRect gives them.
void TapAt(QListWidget *list, const QPoint &at)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

// A point of the list's viewport below its last entry.
QPoint Blank(QListWidget *list)
{
    // x is the last entry's centre; y is halfway between its bottom and the viewport's bottom,
    // plus one. With the last bottom at 179 and a viewport 240 high, y is (179 + 240) / 2 + 1 =
    // 210.
    const QRect last = list->visualItemRect(list->item(list->count() - 1));
    const QPoint at(last.center().x(), (last.bottom() + list->viewport()->height()) / 2 + 1);
    // A null point means no blank area is reachable, for example when the entries fill the
    // viewport; Act and blankTapKeepsTheSelection treat that as failure rather than tapping an
    // entry.
    if (list->indexAt(at).isValid() || at.y() >= list->viewport()->height())
        return {};
    return at;
}

int SelectedRow(const QListWidget *list)
{
    const auto items = list->selectedItems();
    // -1 when nothing is selected; otherwise the first selected row, which is the only one in a
    // single-choice list.
    return items.isEmpty() ? -1 : list->row(items.first());
}

// Token names for the keys an act can press, e.g. "bands.PgUp" sends Qt::Key_PageUp.
const QMap<QString, int> Keys = {{"Down", Qt::Key_Down}, {"Up", Qt::Key_Up},       {"Home", Qt::Key_Home},
                                 {"End", Qt::Key_End},   {"PgDn", Qt::Key_PageDown}, {"PgUp", Qt::Key_PageUp}};

// One act: "<list>.tap<row>", "<list>.tapsel", "<list>.blank", "<list>.<key>",
// "<list>.next" or "<list>.prev" (the arrow tiles), or one of the dialog's
// own: "tile<n>" (an antenna or relay tile), "save", "unitup".
bool Act(const QString &dialog, const QString &token)
{
    // "tile4" gives n = 4; only the switch dialog taps antenna tiles, and every other dialog taps
    // the relay dialog's tile.
    if (token.startsWith("tile")) {
        const int n = token.mid(4).toInt();
        Tap(dialog == "switch" ? fmSwitchConfig->AntennaBtn[n] : fmRelayConfig->RelayBtn[n]);
        return true;
    }
    // Save and unitup act on fixed dialogs (the switch dialog's Save, channel 2's unit arrows)
    // whatever dialog is given.
    if (token == "save") {
        Tap(fmSwitchConfig->ui->btnSave);
        return true;
    }
    if (token == "unitup") {
        fmUniController->AddrArrows[2]->UpButton()->click();
        return true;
    }
    // "macros.Down" splits into list "macros" and act "Down"; everything after the first dot is
    // the act.
    const QString name = token.section('.', 0, 0);
    const QString act = token.section('.', 1);
    QListWidget *list = ListOf(dialog, name);
    // "tapsel" is ruled out because it also starts with "tap", and mid(3) would give "sel", which
    // toInt turns into row 0. "tap7" taps the centre of row 7.
    if (act.startsWith("tap") && act != "tapsel") {
        TapAt(list, list->visualItemRect(list->item(act.mid(3).toInt())).center());
    } else if (act == "tapsel") {
        const int row = SelectedRow(list);
        // With no selection there is nothing to tap, so the act fails instead of tapping row 0.
        if (row < 0)
            return false;
        TapAt(list, list->visualItemRect(list->item(row)).center());
    } else if (act == "blank") {
        const QPoint at = Blank(list);
        if (at.isNull())
            return false;
        TapAt(list, at);
    } else if (Keys.contains(act)) {
        // The list is focused first, as an operator's key reaches only the focused list.
        list->setFocus();
        QTest::keyClick(list, Qt::Key(Keys[act]));
    } else if (act == "next" || act == "prev") {
        TUpDown *ud = ArrowsOf(dialog, name);
        (act == "next" ? ud->UpButton() : ud->DownButton())->click();
    } else {
        // An unknown act returns false, so the caller's QVERIFY2 reports "cannot do" with the
        // token.
        return false;
    }
    return true;
}

QString TileLook(TBCPanel *t)
{
    // Schemes are tested in this order, so a tile with none of the three shows "?".
    return HasScheme(t, SchemeGreen) ? "G" : HasScheme(t, SchemeYellow) ? "Y" : HasScheme(t, SchemeNormal) ? "-" : "?";
}

// What the dialog edits now.
QString State(const QString &dialog)
{
    if (dialog == "switch") {
        const auto *d = fmSwitchConfig;
        // Row and Item count from 1 while list rows count from 0: tapping band row 3 gives "R1 B4
        // M1".
        return QString("R%1 B%2 M%3").arg(d->RadioNo).arg(d->Row).arg(d->Item);
    }
    if (dialog == "relay") {
        const auto *d = fmRelayConfig;
        // Tile 1's look is added so that a macro choice that redraws the tiles from the masks
        // shows up, e.g. "G" after "tile1 macros.tapsel".
        return QString("R%1 B%2 M%3 %4").arg(d->RadioNo).arg(d->Row).arg(d->Item).arg(TileLook(d->RelayBtn[1]));
    }
    if (dialog == "macros") {
        const auto *d = fmMacros;
        // MacroTable is read only for pages 1 to 14 and items 1 to 8; otherwise, as on page 0
        // before a band is chosen, the kind shows as "-".
        const bool valid = d->Page >= 1 && d->Page <= 14 && d->Item >= 1 && d->Item <= 8;
        return QString("P%1 I%2 K%3")
            .arg(d->Page)
            .arg(d->Item)
            .arg(valid ? QString::number(MacroTable[d->Page][d->Item].Controller1) : "-");
    }
    if (dialog == "uni") {
        const auto *d = fmUniController;
        // Channel 2's type and the value of its unit editor: "T2 U1" after tapping type row 2.
        return QString("T%1 U%2").arg(d->ChannelType(2)).arg(d->AddrEdits[2]->value());
    }
    const auto *d = fmAntennas;
    // The default antenna is read only when SelBand is within DefaultAntenna's range; otherwise -1
    // is shown.
    return QString("B%1 A%2").arg(d->SelBand).arg(d->DefaultAntenna.InRange(d->SelBand) ? d->DefaultAntenna[d->SelBand]
                                                                                        : -1);
}

} // namespace

class TestLists : public QObject
{
    Q_OBJECT
private slots:
    // Each dialog that exists is hidden before the station is destroyed, and Port is cleared so
    // the next test cannot read the old pointer before its own Start.
    void cleanup()
    {
        for (QWidget *w : std::initializer_list<QWidget *>{fmSwitchConfig, fmRelayConfig, fmMacros, fmUniController,
                                                           fmAntennas})
            if (w)
                w->hide();
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
        Port = nullptr;
    }

    // acts is a space-separated list of tokens run in order; frames is the exact list of requests
    // written by all of them together; state is what State reads afterwards.
    void everyActRunsTheHandlerOnce_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("acts");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("state");

        // Antenna switch, advanced mode: a band or radio choice reads that
        // radio and band (0x0B), once.
        QTest::newRow("switch: tap another band") << "switch" << "bands.tap3" << QStringList{"[R21T0BH0104]"} << "R1 B4 M1";
        // A tap on the band already selected still writes one request, the same one a new choice
        // of that band would write.
        QTest::newRow("switch: tap the selected band")
            << "switch" << "bands.tapsel" << QStringList{"[R21T0BH0101]"} << "R1 B1 M1";
        QTest::newRow("switch: Down on the bands") << "switch" << "bands.Down" << QStringList{"[R21T0BH0102]"} << "R1 B2 M1";
        QTest::newRow("switch: End on the bands") << "switch" << "bands.End" << QStringList{"[R21T0BH010C]"} << "R1 B12 M1";
        // A key that cannot move the selection writes nothing, unlike a tap on the selected entry.
        QTest::newRow("switch: Up at the first band moves nothing") << "switch" << "bands.Up" << QStringList{} << "R1 B1 M1";
        QTest::newRow("switch: band arrow down") << "switch" << "bands.prev" << QStringList{"[R21T0BH0102]"} << "R1 B2 M1";
        // The up arrow at the first band still writes a request for band 1.
        QTest::newRow("switch: band arrow up at the top")
            << "switch" << "bands.next" << QStringList{"[R21T0BH0101]"} << "R1 B1 M1";
        QTest::newRow("switch: tap the selected radio")
            << "switch" << "radio.tapsel" << QStringList{"[R21T0BH0101]"} << "R1 B1 M1";
        QTest::newRow("switch: Down on the radios") << "switch" << "radio.Down" << QStringList{"[R21T0BH0201]"} << "R2 B1 M1";
        QTest::newRow("switch: blank under the radios") << "switch" << "radio.blank" << QStringList{} << "R1 B1 M1";
        // Choosing a macro writes nothing itself; only Save writes, once, with the macro chosen by
        // the keys.
        QTest::newRow("switch: keys choose the macro Save writes")
            << "switch" << "macros.Down macros.Down tile4 save"
            << QStringList{"[R21T0CH01013030343030303030]"} << "R1 B1 M3";
        QTest::newRow("switch: a tap chooses the macro Save writes")
            << "switch" << "macros.tap7 tile2 save" << QStringList{"[R21T0CH01013030303030303032]"} << "R1 B1 M8";
        QTest::newRow("switch: Home on the macros") << "switch" << "macros.Down macros.Down macros.Home" << QStringList{}
                                                    << "R1 B1 M1";

        // Relay driver, Macro mode: radio and band choices read the masks
        // (0x0F); a band choice starts again at macro 1; a macro choice
        // redraws the tiles from the masks.
        QTest::newRow("relay: tap another radio") << "relay" << "radio.tap2" << QStringList{"[R31T0FH0301]"} << "R3 B1 M1 -";
        QTest::newRow("relay: tap the selected radio")
            << "relay" << "radio.tapsel" << QStringList{"[R31T0FH0101]"} << "R1 B1 M1 -";
        QTest::newRow("relay: Down on the radios") << "relay" << "radio.Down" << QStringList{"[R31T0FH0201]"} << "R2 B1 M1 -";
        QTest::newRow("relay: radio arrow down") << "relay" << "radio.prev" << QStringList{"[R31T0FH0201]"} << "R2 B1 M1 -";
        QTest::newRow("relay: blank under the radios") << "relay" << "radio.blank" << QStringList{} << "R1 B1 M1 -";
        QTest::newRow("relay: tap the selected band goes back to macro 1")
            << "relay" << "macros.tap3 bands.tapsel" << QStringList{"[R31T0FH0101]"} << "R1 B1 M1 -";
        QTest::newRow("relay: Down on the bands") << "relay" << "bands.Down" << QStringList{"[R31T0FH0102]"} << "R1 B2 M1 -";
        QTest::newRow("relay: PgUp at the first band moves nothing") << "relay" << "bands.PgUp" << QStringList{}
                                                                    << "R1 B1 M1 -";
        // The tap on the selected macro writes nothing but redraws tile 1 from the masks, so it
        // shows "G".
        QTest::newRow("relay: tap the selected macro redraws the tiles")
            << "relay" << "tile1 macros.tapsel" << QStringList{} << "R1 B1 M1 G";
        QTest::newRow("relay: End on the macros") << "relay" << "macros.End" << QStringList{} << "R1 B1 M8 -";
        QTest::newRow("relay: macro arrow down") << "relay" << "macros.prev" << QStringList{} << "R1 B1 M2 -";
        QTest::newRow("relay: blank under the macros") << "relay" << "macros.tap4 macros.blank" << QStringList{}
                                                       << "R1 B1 M5 -";

        // Macro definitions, Macro mode (page 0 until a band is chosen).
        QTest::newRow("macros: tap a band") << "macros" << "bands.tap2" << QStringList{} << "P3 I1 K0";
        // A band row maps to a page one higher: band row 2 is page 3, and Down then gives page 4.
        QTest::newRow("macros: Down on the bands") << "macros" << "bands.tap2 bands.Down" << QStringList{} << "P4 I1 K0";
        QTest::newRow("macros: tap the selected band after keys")
            << "macros" << "bands.tap2 bands.Down macros.tap4 bands.tapsel" << QStringList{} << "P4 I1 K0";
        QTest::newRow("macros: band arrow up") << "macros" << "bands.tap2 bands.next" << QStringList{} << "P2 I1 K0";
        QTest::newRow("macros: tap a macro") << "macros" << "bands.tap2 macros.tap4" << QStringList{} << "P3 I5 K0";
        QTest::newRow("macros: Up on the macros") << "macros" << "bands.tap2 macros.tap4 macros.Up" << QStringList{}
                                                  << "P3 I4 K0";
        QTest::newRow("macros: blank under the macros") << "macros" << "bands.tap2 macros.tap4 macros.blank"
                                                        << QStringList{} << "P3 I5 K0";
        QTest::newRow("macros: tap a kind") << "macros" << "bands.tap2 ctrl1.tap3" << QStringList{} << "P3 I1 K3";
        QTest::newRow("macros: Down on the kinds") << "macros" << "bands.tap2 ctrl1.tap3 ctrl1.Down" << QStringList{}
                                                   << "P3 I1 K4";
        QTest::newRow("macros: kind arrow down") << "macros" << "bands.tap2 ctrl1.prev" << QStringList{} << "P3 I1 K1";
        QTest::newRow("macros: blank under the kinds") << "macros" << "bands.tap2 ctrl1.tap3 ctrl1.blank"
                                                       << QStringList{} << "P3 I1 K3";

        // Universal controller, channel 2: a type choice starts its unit
        // over at 1 (0 for "None").
        QTest::newRow("uni: tap a type") << "uni" << "ctrl.tap2" << QStringList{} << "T2 U1";
        QTest::newRow("uni: tap the selected type") << "uni" << "ctrl.tap2 unitup unitup ctrl.tapsel" << QStringList{}
                                                    << "T2 U1";
        QTest::newRow("uni: Down on the types") << "uni" << "ctrl.tap2 unitup ctrl.Down" << QStringList{} << "T3 U1";
        // Home reaches type 0, "None", whose unit is 0 rather than 1.
        QTest::newRow("uni: Home on the types") << "uni" << "ctrl.tap2 ctrl.Home" << QStringList{} << "T0 U0";
        QTest::newRow("uni: type arrow down") << "uni" << "ctrl.prev" << QStringList{} << "T1 U1";
        // A blank tap leaves the type, so the unit raised by unitup stays at 2.
        QTest::newRow("uni: blank under the types") << "uni" << "ctrl.tap2 unitup ctrl.blank" << QStringList{} << "T2 U2";

        // Default antennas: a band shows its antenna, an antenna choice is
        // that band's default.
        QTest::newRow("antennas: tap a band and an antenna") << "antennas" << "bands.tap2 ants.tap3" << QStringList{}
                                                             << "B3 A3";
        QTest::newRow("antennas: Down on the antennas") << "antennas" << "bands.tap2 ants.tap3 ants.Down"
                                                        << QStringList{} << "B3 A4";
        QTest::newRow("antennas: antenna arrow down") << "antennas" << "bands.tap2 ants.tap3 ants.prev"
                                                      << QStringList{} << "B3 A4";
        QTest::newRow("antennas: blank under the antennas")
            << "antennas" << "bands.tap2 ants.tap3 ants.blank" << QStringList{} << "B3 A3";
        // A new band shows its own default antenna, 0 here, and not the antenna chosen for the
        // band before it.
        QTest::newRow("antennas: Down on the bands") << "antennas" << "bands.tap2 ants.tap3 bands.Down"
                                                     << QStringList{} << "B4 A0";
    }
    // Frames are compared after all acts, not per act, so a handler that runs twice for one act
    // shows up as an extra frame.
    void everyActRunsTheHandlerOnce()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, acts);
        QFETCH(QStringList, frames);
        QFETCH(QString, state);
        Open(dialog);
        for (const QString &token : acts.split(' '))
            QVERIFY2(Act(dialog, token), qPrintable("cannot do " + token));
        QCOMPARE(Requests(), frames);
        QCOMPARE(State(dialog), state);
    }

    // A tap under the entries leaves every single-choice list with the entry
    // it had, drawn selected.
    void blankTapKeepsTheSelection_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("row");
        QTest::newRow("switch radios") << "switch" << "radio" << 2;
        QTest::newRow("relay radios") << "relay" << "radio" << 1;
        QTest::newRow("relay macros") << "relay" << "macros" << 6;
        QTest::newRow("macro kinds") << "macros" << "ctrl2" << 4;
        QTest::newRow("universal controller types") << "uni" << "ctrl" << 3;
        QTest::newRow("default antennas") << "antennas" << "ants" << 8;
    }
    void blankTapKeepsTheSelection()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, list);
        QFETCH(int, row);
        Open(dialog);
        // In the macro and antenna dialogs the second list only edits a band's entry once a band
        // is chosen, so band row 1 is tapped first.
        if (dialog == "macros" || dialog == "antennas")
            QVERIFY(Act(dialog, "bands.tap1"));
        QVERIFY(Act(dialog, list + ".tap" + QString::number(row)));
        QListWidget *l = ListOf(dialog, list);
        const QPoint at = Blank(l);
        QVERIFY(!at.isNull());
        // A press held and released, and a double tap.
        QTest::mousePress(l->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(l->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(SelectedRow(l), row);
        QCOMPARE(l->currentRow(), row);
        QVERIFY(l->item(row)->isSelected());
        QCOMPARE(l->selectedItems().size(), 1);
    }

    // Keys the list does not use go on to the dialog: Enter is the macro
    // dialog's Save.
    void enterOnAListReachesTheDialog()
    {
        Open("macros");
        QVERIFY(Act("macros", "bands.tap2"));
        QVERIFY(Act("macros", "ctrl1.tap5"));
        // The ini is checked before Return so that it cannot already hold the kind chosen by
        // ctrl1.tap5.
        QCOMPARE(TestSupport::ReadIni().contains("Controller1-1=5"), false);
        fmMacros->ui->lbController1->setFocus();
        // Return is sent to the focused list; since the list does not use it, it reaches the
        // dialog, whose Save writes the macro section and the chosen kind to the ini.
        QTest::keyClick(fmMacros->ui->lbController1, Qt::Key_Return);
        QVERIFY(TestSupport::ReadIni().contains("[Macros-75]"));
        QVERIFY(TestSupport::ReadIni().contains("Controller1-1=5"));
    }
};

QTEST_MAIN(TestLists)
#include "tst_lists.moc"
