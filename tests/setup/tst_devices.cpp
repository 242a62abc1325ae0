// The target view and the device picker: what they show from the settings,
// what an accepted pick writes, and what a cancelled one leaves alone.
#include "console/StationHelpers.h"
#include "platform/TIniFile.h"
#include "setup/Devices.h"
#include "setup/GetDevice.h"
#include "support/CaptionFit.h"
#include "ui_TfmDevices.h"
#include "ui_TfmGetDevice.h"
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>
#include <functional>

using namespace StationHelpers;
using TestSupport::AnswerNextModal;

namespace {
// Both accessors dereference the global form pointers, so they are usable only after Start has
// built the station and before cleanup destroys it.
Ui::TfmDevices *D()
{
    return fmDevices->ui.get();
}
Ui::TfmGetDevice *G()
{
    return fmGetDevice->ui.get();
}

// Tiles are found by object name, "btnSet" followed by the radio number, so radio 3 looks up
// "btnSet3"; a missing tile gives a null pointer that is passed on to Tap unchecked.
TBCPanel *SetTile(int radio)
{
    return fmDevices->findChild<TBCPanel *>("btnSet" + QString::number(radio));
}

QString LabelText(const char *name, int radio)
{
    // Labels follow the same naming, e.g. "DeviceType" and 2 look up "DeviceType2".
    QLabel *l = fmDevices->findChild<QLabel *>(QLatin1String(name) + QString::number(radio));
    // A missing label yields "(no label)", so a comparison fails with a readable value instead of
    // dereferencing null.
    return l ? l->text() : QString("(no label)");
}

// Taps a radio's "Set" tile and runs `inPicker` while the picker is shown;
// `inPicker` ends the picker.
void SetRadio(int radio, const std::function<void()> &inPicker)
{
    // Without this flag a tile that never opened the picker would pass, since none of the checks
    // in inPicker would have run.
    bool ran = false;
    // The answer is installed before the tap, because the tap only returns after the picker has
    // been ended from inside the handler.
    AnswerNextModal([&](QWidget *w) {
        ran = true;
        QCOMPARE(w, static_cast<QWidget *>(fmGetDevice));
        inPicker();
    });
    Tap(SetTile(radio));
    QVERIFY(ran);
    // Once the handler has ended the picker it must be hidden again.
    QVERIFY(!fmGetDevice->isVisible());
}

// The tiles lit as the chosen type, by type number (the WF-5 tile as 6).
QList<int> LitTiles()
{
    QList<int> lit;
    // The array order is the type order, None 0 through WF-5 6, so a stored ZN-8 gives {3}; a tile
    // counts as lit only when it carries the white-blue scheme, and two lit tiles would show as a
    // longer list.
    const TBCPanel *tiles[] = {G()->btnNone, G()->btnSwitch, G()->btnHW8, G()->btnZN8,
                               G()->btnJT28, G()->btnYG8,    G()->btnWF5};
    for (int t = 0; t < 7; ++t)
        if (HasScheme(tiles[t], SchemeWhiteBlue))
            lit << t;
    return lit;
}

// One radio's three keys as read back from the settings file.
struct TStored {
    int Type, UnitId, Switch;
};

// The three keys of a radio, -99 for a missing one.
TStored Stored(int radio)
{
    // The file is opened on each call, so this reports what the dialogs wrote to disk, not what
    // the forms hold in memory.
    TIniFile ini(TestSupport::IniPath());
    const QString n = QString::number(radio);
    // Keys carry the radio number as a suffix: radio 2 reads Type_2, UnitId_2 and Switch_2 from
    // [Device].
    return {ini.ReadInteger("Device", "Type_" + n, -99), ini.ReadInteger("Device", "UnitId_" + n, -99),
            ini.ReadInteger("Device", "Switch_" + n, -99)};
}

void CompareStored(int radio, int type, int unit, int sw)
{
    const TStored s = Stored(radio);
    QCOMPARE(s.Type, type);
    QCOMPARE(s.UnitId, unit);
    QCOMPARE(s.Switch, sw);
}

// The five ways the closing test ends the picker; the first three are expected to cancel, the last
// two to accept.
enum Closing { CancelButton, EscapeKey, CloseBox, OkButton, EnterKey };
} // namespace
// Registration lets a QTest data column hold the enum.
Q_DECLARE_METATYPE(Closing)

class TestDevices : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this after every test function and every data row, so each row starts with no
    // station and no settings file.
    void cleanup()
    {
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    // Missing keys show as None, Unit - 1 and Switch - 1, and a type without a name is shown as
    // "Type" plus its number, negative numbers included; an empty ini string means no settings at
    // all.
    void labels_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("radio");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("sw");
        QTest::newRow("no Device section") << "" << 4 << "None"
                                           << "Unit - 1"
                                           << "Switch - 1";
        QTest::newRow("radio 3 a ZN-8") << "[Device]\nType_3=3\nUnitId_3=2\nSwitch_3=1\n"
                                        << 3 << "ZN-8"
                                        << "Unit - 2"
                                        << "Switch - 1";
        // Type None still shows the stored unit and switch numbers instead of resetting them.
        QTest::newRow("None keeps its numbers") << "[Device]\nType_1=0\nUnitId_1=6\nSwitch_1=4\n"
                                                << 1 << "None"
                                                << "Unit - 6"
                                                << "Switch - 4";
        QTest::newRow("YG-8") << "[Device]\nType_2=5\n"
                              << 2 << "YG-8"
                              << "Unit - 1"
                              << "Switch - 1";
        QTest::newRow("unknown type 9 by its number") << "[Device]\nType_2=9\n"
                                                      << 2 << "Type 9"
                                                      << "Unit - 1"
                                                      << "Switch - 1";
        QTest::newRow("unknown type -1 by its number") << "[Device]\nType_4=-1\n"
                                                       << 4 << "Type -1"
                                                       << "Unit - 1"
                                                       << "Switch - 1";
    }

    void labels()
    {
        QFETCH(QString, ini);
        QFETCH(int, radio);
        QFETCH(QString, type);
        QFETCH(QString, unit);
        QFETCH(QString, sw);
        Start(ini);
        QCOMPARE(LabelText("DeviceType", radio), type);
        QCOMPARE(LabelText("UnitId", radio), unit);
        QCOMPARE(LabelText("Switch", radio), sw);
        // Besides the per-radio labels, every row checks the group title, the view's caption and
        // both window titles, none of which depend on the settings.
        QCOMPARE(fmDevices->findChild<QGroupBox *>("gbRadio" + QString::number(radio))->title(),
                 "Radio " + QString::number(radio));
        QCOMPARE(D()->Label1->text(), QString("Device to receive antenna selection commands"));
        QCOMPARE(fmDevices->windowTitle(), QString("Target Definitions"));
        QCOMPARE(fmGetDevice->windowTitle(), QString("Configure Device"));
    }

    // Opening radio 3 must light only the stored ZN-8 tile, leave None in the normal scheme,
    // preload unit 2 and switch 1, and set SelType to 3 before anything is tapped.
    void pickerPrepared()
    {
        Start("[Device]\nType_3=3\nUnitId_3=2\nSwitch_3=1\n");
        SetRadio(3, [] {
            QCOMPARE(G()->gbDevices->title(), QString("Device for radio 3"));
            QCOMPARE(LitTiles(), QList<int>({3}));
            QVERIFY(HasScheme(G()->btnNone, SchemeNormal));
            QCOMPARE(G()->edUnitId->value(), 2);
            QCOMPARE(G()->edSwitch->value(), 1);
            QCOMPARE(fmGetDevice->SelType, 3);
            // btnClose1 leaves without accepting, as the Cancel row of the closing test shows.
            G()->btnClose1->click();
        });
    }

    // OK writes the keys of all four radios, changed or not.
    void okWritesAllKeys()
    {
        // Only radio 3 has keys here, and its Switch_3 is missing.
        Start("[Device]\nType_3=3\nUnitId_3=2\n");
        // Accepting radio 1 unchanged still writes every radio: defaults 0, 1, 1 for radios 1, 2
        // and 4, and radio 3 keeps type 3 and unit 2 and gains switch 1.
        SetRadio(1, [] { G()->btnClose->click(); });
        QCOMPARE(fmGetDevice->ModalResult(), int(mrOk));
        CompareStored(1, 0, 1, 1);
        CompareStored(2, 0, 1, 1);
        CompareStored(3, 3, 2, 1);
        CompareStored(4, 0, 1, 1);

        SetRadio(2, [] {
            Tap(G()->btnHW8);
            // The arrows are driven through their OnClick signal here; one Next takes the unit
            // from 1 to 2 and two take the switch from 1 to 3, so type HW-8 (2), unit 2, switch 3
            // are stored.
            emit G()->udUnitId->OnClick(G()->udUnitId, btNext);
            emit G()->udSwitch->OnClick(G()->udSwitch, btNext);
            emit G()->udSwitch->OnClick(G()->udSwitch, btNext);
            G()->btnClose->click();
        });
        CompareStored(2, 2, 2, 3);
        CompareStored(3, 3, 2, 1);
        QCOMPARE(LabelText("DeviceType", 2), QString("HW-8"));
        QCOMPARE(LabelText("UnitId", 2), QString("Unit - 2"));
        QCOMPARE(LabelText("Switch", 2), QString("Switch - 3"));
        // Devices is indexed by radio number.
        QCOMPARE(fmDevices->Devices[2].Type, 2);
        // The console takes them over when it reads its settings again.
        QCOMPARE(fmMain->Devices[2].Type, 0);
        fmMain->LoadSettings();
        QCOMPARE(fmMain->Devices[2].Type, 2);
        QCOMPARE(fmMain->Devices[2].Switch, 3);
    }

    void closing_data()
    {
        QTest::addColumn<Closing>("closing");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Cancel") << CancelButton << false;
        QTest::newRow("Escape") << EscapeKey << false;
        QTest::newRow("close box") << CloseBox << false;
        QTest::newRow("OK") << OkButton << true;
        QTest::newRow("Enter") << EnterKey << true;
    }

    void closing()
    {
        QFETCH(Closing, closing);
        QFETCH(bool, accepted);
        // Kept to compare the whole settings file text after a cancelled pick.
        const QString ini = "[Device]\nType_3=3\nUnitId_3=2\nSwitch_3=1\n";
        Start(ini);
        SetRadio(3, [closing] {
            // Every row picks YG-8 and sets unit 5 first, so an accepted close must store type 5
            // and unit 5 and keep switch 1.
            Tap(G()->btnYG8);
            G()->edUnitId->setValue(5);
            switch (closing) {
            case CancelButton:
                G()->btnClose1->click();
                break;
            case EscapeKey:
                QTest::keyClick(fmGetDevice, Qt::Key_Escape);
                break;
            case CloseBox:
                fmGetDevice->close();
                break;
            case OkButton:
                G()->btnClose->click();
                break;
            case EnterKey:
                // Return is sent to the unit spin edit, so Enter accepts even while the focus sits
                // in a number field.
                QTest::keyClick(G()->edUnitId, Qt::Key_Return);
                break;
            }
        });
        // Only OK and Enter may leave mrOk; the three cancelling ways must not.
        QCOMPARE(fmGetDevice->ModalResult() == mrOk, accepted);
        if (accepted) {
            CompareStored(3, 5, 5, 1);
            QCOMPARE(LabelText("DeviceType", 3), QString("YG-8"));
            return;
        }
        // A cancel leaves the settings file byte for byte as Start wrote it, and the view's copy
        // and labels unchanged.
        QCOMPARE(TestSupport::ReadIni(), ini);
        QCOMPARE(fmDevices->Devices[3].Type, 3);
        QCOMPARE(fmDevices->Devices[3].UnitId, 2);
        QCOMPARE(LabelText("DeviceType", 3), QString("ZN-8"));
        QCOMPARE(LabelText("UnitId", 3), QString("Unit - 2"));
        // The next opening shows the stored target again.
        SetRadio(3, [] {
            QCOMPARE(LitTiles(), QList<int>({3}));
            QCOMPARE(G()->edUnitId->value(), 2);
            G()->btnClose1->click();
        });
    }

    void arrows_data()
    {
        QTest::addColumn<bool>("unit");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("expected");
        for (bool unit : {true, false}) {
            const char *which = unit ? "unit" : "switch";
            // Both numbers range from 1 to 7; an arrow at either end does nothing.
            QTest::addRow("%s: up at 7 stays", which) << unit << 7 << int(btNext) << 7;
            QTest::addRow("%s: down at 1 stays", which) << unit << 1 << int(btPrev) << 1;
            QTest::addRow("%s: up from 3", which) << unit << 3 << int(btNext) << 4;
            QTest::addRow("%s: down from 3", which) << unit << 3 << int(btPrev) << 2;
            // A hand-edited number beyond the range opens at the nearer end.
            QTest::addRow("%s: stored 0 opens at 1", which) << unit << 0 << -1 << 1;
            QTest::addRow("%s: stored 12 opens at 7", which) << unit << 12 << -1 << 7;
        }
    }

    void arrows()
    {
        QFETCH(bool, unit);
        QFETCH(int, start);
        QFETCH(int, button);
        QFETCH(int, expected);
        // Only the tested key is written, e.g. the unit row starting at 3 gives
        // "[Device]\nUnitId_2=3\n", so the other number falls back to 1.
        Start(QString("[Device]\n%1_2=%2\n").arg(unit ? "UnitId" : "Switch").arg(start));
        SetRadio(2, [&] {
            TUpDown *ud = unit ? G()->udUnitId : G()->udSwitch;
            if (button >= 0)
                emit ud->OnClick(ud, TUDBtnType(button));
            QCOMPARE((unit ? G()->edUnitId : G()->edSwitch)->value(), expected);
            G()->btnClose->click();
        });
        // The stored number equals the one shown, and the untouched number is written as its
        // default 1.
        const TStored s = Stored(2);
        QCOMPARE(unit ? s.UnitId : s.Switch, expected);
        QCOMPARE(unit ? s.Switch : s.UnitId, 1);
    }

    // The picker's arrows lie side by side: the right one raises, the left
    // one lowers.
    void arrowButtons()
    {
        // Both numbers start at 4 so that a step in either direction is visible.
        Start("[Device]\nUnitId_1=4\nSwitch_1=4\n");
        SetRadio(1, [] {
            for (TUpDown *ud : {G()->udUnitId, G()->udSwitch}) {
                QCOMPARE(ud->UpButton()->arrowType(), Qt::RightArrow);
                QCOMPARE(ud->DownButton()->arrowType(), Qt::LeftArrow);
                QVERIFY(ud->UpButton()->x() > ud->DownButton()->x());
                // Side by side means the same y with the up button further right.
                QCOMPARE(ud->UpButton()->y(), ud->DownButton()->y());
            }
            // Unit 4 raised once gives 5, switch 4 lowered twice gives 2, stored with type None as
            // 0, 5, 2.
            G()->udUnitId->UpButton()->click();
            G()->udSwitch->DownButton()->click();
            G()->udSwitch->DownButton()->click();
            G()->btnClose->click();
        });
        CompareStored(1, 0, 5, 2);
    }

    // A number typed into a spin edit is taken within 1 to 7.
    void typedNumbers()
    {
        Start("");
        SetRadio(1, [] {
            QLineEdit *e = G()->edSwitch->findChild<QLineEdit *>();
            QVERIFY(e);
            // Focus plus select-all lets each typed digit replace the whole current text rather
            // than append to it.
            G()->edSwitch->setFocus();
            e->selectAll();
            QTest::keyClicks(G()->edSwitch, "6");
            QCOMPARE(G()->edSwitch->value(), 6);
            e->selectAll();
            // 9 lies outside 1 to 7 and is not taken, so the value stays at the earlier 6.
            QTest::keyClicks(G()->edSwitch, "9");
            QCOMPARE(G()->edSwitch->value(), 6);
            G()->btnClose->click();
        });
        CompareStored(1, 0, 1, 6);
    }

    // The WF-5 tile has no type the console can address: it is refused and
    // the chosen type stays as it was.
    void wf5Refused()
    {
        // Type 1 is Switch, which must stay chosen when WF-5 is tapped.
        Start("[Device]\nType_4=1\n");
        SetRadio(4, [] {
            Tap(G()->btnWF5);
            QCOMPARE(fmGetDevice->SelType, 1);
            QCOMPARE(LitTiles(), QList<int>({1}));
            // After a ZN-8 pick the refusal holds again, and GetResult reports the same type that
            // OK then writes.
            Tap(G()->btnZN8);
            Tap(G()->btnWF5);
            QCOMPARE(fmGetDevice->SelType, 3);
            QCOMPARE(LitTiles(), QList<int>({3}));
            QCOMPARE(fmGetDevice->GetResult().Type, 3);
            G()->btnClose->click();
        });
        CompareStored(4, 3, 1, 1);
        QCOMPARE(LabelText("DeviceType", 4), QString("ZN-8"));
    }

    // A stored type without a tile lights none and is kept unless the
    // operator picks another.
    void unknownStoredType_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("pick"); // -1: none
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("label");
        QTest::newRow("9 kept") << 9 << -1 << 9 << "Type 9";
        QTest::newRow("6 kept") << 6 << -1 << 6 << "Type 6";
        QTest::newRow("-2 kept") << -2 << -1 << -2 << "Type -2";
        QTest::newRow("9 kept when WF-5 is tapped") << 9 << 6 << 9 << "Type 9";
        QTest::newRow("9 replaced by Switch") << 9 << 1 << 1 << "Switch";
        QTest::newRow("9 replaced by None") << 9 << 0 << 0 << "None";
    }

    void unknownStoredType()
    {
        QFETCH(int, stored);
        QFETCH(int, pick);
        QFETCH(int, written);
        QFETCH(QString, label);
        // 9 and -2 have no tile, and 6 is the WF-5 number, whose tile is refused; unit 3 is stored
        // to show the other keys survive.
        Start(QString("[Device]\nType_2=%1\nUnitId_2=3\n").arg(stored));
        SetRadio(2, [&] {
            QVERIFY(LitTiles().isEmpty());
            if (pick >= 0) {
                // Same order as LitTiles, so pick indexes by type number; pick 6 taps WF-5, which
                // is refused and leaves 9 in place.
                const TBCPanel *tiles[] = {G()->btnNone, G()->btnSwitch, G()->btnHW8, G()->btnZN8,
                                           G()->btnJT28, G()->btnYG8,    G()->btnWF5};
                // The array holds pointers to const, while Tap takes a non-const one.
                Tap(const_cast<TBCPanel *>(tiles[pick]));
            }
            G()->btnClose->click();
        });
        CompareStored(2, written, 3, 1);
        QCOMPARE(LabelText("DeviceType", 2), label);
    }

    // The rows, with their width column, come from CaptionFit.
    void captionsFit_data() { CaptionFit::SizeClassRows(); }

    // At every window size each caption of both windows has room; pictures
    // are left in the temporary folder to look at.
    void captionsFit()
    {
        QFETCH(int, width);
        // AppWidth sets the size class under test; the device keys fill the labels with a JT-28 at
        // unit 7, a switch 7 and an unknown "Type 9", which test the widest captions.
        Start(QString("[Main]\nAppWidth=%1\n[Device]\nType_1=4\nUnitId_1=7\nSwitch_2=7\nType_3=9\n").arg(width));
        fmDevices->show();
        // Waiting for exposure makes the grab and the caption check see the laid-out window.
        QVERIFY(QTest::qWaitForWindowExposed(fmDevices));
        fmDevices->grab().save(QDir::tempPath() + QString("/tolvenar_devices_%1.png").arg(width));
        // Cut captions of both windows are collected and reported together in one failure message.
        QStringList cut = CaptionFit::CutCaptions(fmDevices);
        fmDevices->hide();
        SetRadio(1, [&] {
            fmGetDevice->grab().save(QDir::tempPath() + QString("/tolvenar_getdevice_%1.png").arg(width));
            cut << CaptionFit::CutCaptions(fmGetDevice);
            G()->btnClose1->click();
        });
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    }

    // The view reads the settings once; afterwards it shows and writes its
    // own copy.
    void readOnce()
    {
        Start("[Device]\nType_1=2\n");
        {
            // The inner scope ends this TIniFile before the view is shown, while the view still
            // holds what it read at Start.
            TIniFile ini(TestSupport::IniPath());
            ini.WriteInteger("Device", "Type_1", 5);
            ini.WriteInteger("Device", "Type_3", 3);
        }
        fmDevices->show();
        // The view still shows its first copy, HW-8 for radio 1 and None for radio 3, not the 5
        // and 3 written afterwards.
        QCOMPARE(LabelText("DeviceType", 1), QString("HW-8"));
        QCOMPARE(LabelText("DeviceType", 3), QString("None"));
        fmDevices->hide();
        // Accepting any radio writes the view's copy of all four, so Type_1 goes back to 2 and
        // Type_3 back to 0.
        SetRadio(4, [] { G()->btnClose->click(); });
        CompareStored(1, 2, 1, 1);
        CompareStored(3, 0, 1, 1);
    }
};

QTEST_MAIN(TestDevices)
#include "tst_devices.moc"
