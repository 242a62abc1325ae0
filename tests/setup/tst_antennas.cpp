// The default antenna of each band: what every showing reads, what the
// lists and arrows pick, and the Load, Save and Defaults tiles.
#include "console/StationHelpers.h"
#include "platform/TIniFile.h"
#include "prompts/Confirm.h"
#include "setup/Antennas.h"
#include "setup/Menu.h"
#include "support/CaptionFit.h"
#include "ui_TfmAntennas.h"
#include "ui_TfmConfirm.h"
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace StationHelpers;
using TestSupport::AnswerNextModal;

namespace {
Ui::TfmAntennas *A()
{
    return fmAntennas->ui.get();
}

// Opens the dialog as the menu does (its showing runs the same handler) and
// leaves it open for the test's steps.
void Open()
{
    fmAntennas->show();
    QVERIFY(fmAntennas->isVisible());
}

void CloseDialog()
{
    A()->BitBtn1->click();
    QVERIFY(!fmAntennas->isVisible());
    QCOMPARE(fmAntennas->ModalResult(), int(mrClose));
}

// A click on a row of a list, as the operator makes it.
void ClickRow(QListWidget *list, int row)
{
    QListWidgetItem *item = list->item(row);
    QVERIFY(item);
    const QRect r = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

void PickBand(int band)
{
    ClickRow(A()->lbBands, band - 1);
}

void PickAntenna(int row)
{
    ClickRow(A()->lbAntennas, row);
}

// The twelve defaults as the settings file holds them (0 for a missing key).
TArray<int, 1, 12> StoredDefaults()
{
    TIniFile ini(TestSupport::IniPath());
    TArray<int, 1, 12> d;
    for (int b = 1; b <= 12; ++b)
        d[b] = ini.ReadInteger("Main", "DefaultAntennas-" + BandNames[b], -99);
    return d;
}

void WriteKey(const QString &section, const QString &key, const QString &value)
{
    TIniFile ini(TestSupport::IniPath());
    ini.WriteString(section, key, value);
}

// Answers the yes/no question and records what it asked.
void AnswerConfirm(bool yes, QString *line1, QString *line2)
{
    AnswerNextModal([=](QWidget *w) {
        if (w == fmConfirm) {
            *line1 = fmConfirm->ui->Label1->text();
            *line2 = fmConfirm->ui->Label2->text();
        }
        (yes ? fmConfirm->ui->btnYes : fmConfirm->ui->btnYes1)->click();
    });
}

enum Action { NoAction, RenameElsewhere, PickOther };
} // namespace
Q_DECLARE_METATYPE(Action)

class TestAntennas : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        if (fmAntennas)
            fmAntennas->hide();
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    void creation()
    {
        Start("");
        QCOMPARE(fmAntennas->windowTitle(), QString("Antenna Assignments"));
        QVERIFY(HasScheme(A()->btnLoad, SchemeSkyBlue));
        QVERIFY(HasScheme(A()->btnSave, SchemeSkyBlue));
        QVERIFY(HasScheme(A()->btnDefaults, SchemeRed));
        QStringList bands;
        for (int i = 0; i < A()->lbBands->count(); ++i)
            bands << A()->lbBands->item(i)->text();
        QCOMPARE(bands, QStringList({"160", "80", "75", "60", "40", "30", "20", "17", "15", "12", "10", "6"}));
        QCOMPARE(fmAntennas->SelBand, 0);
        for (int b = 1; b <= 12; ++b)
            QCOMPARE(fmAntennas->DefaultAntenna[b], 0);
    }

    // Each showing refills the names of switch 1, reads the twelve keys and
    // shows no antenna until a band is picked; the band list keeps its row.
    void showing()
    {
        Start(
            "[Main]\nDefaultAntennas-80=2\n[Switch-1]\nAntenna-1=Beam\nAntenna-8=Loop\n[Switch-2]\nAntenna-1=Other\n");
        Open();
        QCOMPARE(A()->lbAntennas->count(), 9);
        QCOMPARE(A()->lbAntennas->item(0)->text(), QString("No antenna"));
        QCOMPARE(A()->lbAntennas->item(1)->text(), QString("Beam"));
        QCOMPARE(A()->lbAntennas->item(2)->text(), QString("Antenna 2"));
        QCOMPARE(A()->lbAntennas->item(8)->text(), QString("Loop"));
        QCOMPARE(A()->lbAntennas->currentRow(), -1);
        QCOMPARE(fmAntennas->DefaultAntenna[2], 2);
        PickBand(2);
        QCOMPARE(fmAntennas->SelBand, 2);
        QCOMPARE(A()->lbAntennas->currentRow(), 2);
        CloseDialog();
        Open();
        QCOMPARE(A()->lbBands->currentRow(), 1);
        QCOMPARE(fmAntennas->SelBand, 2);
        QCOMPARE(A()->lbAntennas->currentRow(), -1);
        QVERIFY(A()->lbAntennas->selectedItems().isEmpty());
        // A click on the band still selected shows its antenna again.
        PickBand(2);
        QCOMPARE(A()->lbAntennas->currentRow(), 2);
    }

    void reopen_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("band");
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("missing keys, first band") << "" << 1 << NoAction << 0 << "No antenna" << 0;
        QTest::newRow("missing keys, last band") << "" << 12 << NoAction << 0 << "No antenna" << 0;
        QTest::newRow("band 40 holds 4") << "[Main]\nDefaultAntennas-40=4\n[Switch-1]\nAntenna-4=Yagi\n"
                                         << 5 << NoAction << 4 << "Yagi" << 4;
        QTest::newRow("renamed elsewhere, then reopened")
            << "[Main]\nDefaultAntennas-40=4\n[Switch-1]\nAntenna-4=Yagi\n"
            << 5 << RenameElsewhere << 4 << "Dipole" << 4;
        QTest::newRow("picked, closed, reopened") << "[Main]\nDefaultAntennas-40=4\n[Switch-1]\nAntenna-4=Yagi\n"
                                                  << 5 << PickOther << 4 << "Yagi" << 4;
        QTest::newRow("picked 'No antenna', closed, reopened") << "[Main]\nDefaultAntennas-6=8\n"
                                                               << 12 << PickOther << 8 << "Antenna 8" << 8;
        QTest::newRow("not a number") << "[Main]\nDefaultAntennas-20=abc\n" << 7 << NoAction << 0 << "No antenna" << 0;
        // A hand-edited value beyond the list: nothing shown, value kept.
        QTest::newRow("stored 12") << "[Main]\nDefaultAntennas-20=12\n" << 7 << NoAction << -1 << "" << 12;
        QTest::newRow("stored -3") << "[Main]\nDefaultAntennas-20=-3\n" << 7 << NoAction << -1 << "" << -3;
        QTest::newRow("stored 12, picked, closed, reopened") << "[Main]\nDefaultAntennas-20=12\n"
                                                             << 7 << PickOther << -1 << "" << 12;
    }

    void reopen()
    {
        QFETCH(QString, ini);
        QFETCH(int, band);
        QFETCH(Action, action);
        QFETCH(int, row);
        QFETCH(QString, text);
        QFETCH(int, value);
        Start(ini);
        Open();
        PickBand(band);
        if (action == PickOther) {
            const int other = fmAntennas->DefaultAntenna[band] == 0 ? 3 : 0;
            PickAntenna(other);
            QCOMPARE(fmAntennas->DefaultAntenna[band], other);
        }
        CloseDialog();
        if (action == RenameElsewhere) {
            // As the main window names an antenna: stored, then re-read.
            WriteKey("Switch-1", "Antenna-4", "Dipole");
            fmMain->LoadSettings();
        }
        const QString before = TestSupport::ReadIni();
        Open();
        PickBand(band);
        QCOMPARE(A()->lbAntennas->currentRow(), row);
        if (row >= 0)
            QCOMPARE(A()->lbAntennas->currentItem()->text(), text);
        else
            QVERIFY(A()->lbAntennas->selectedItems().isEmpty());
        QCOMPARE(fmAntennas->DefaultAntenna[band], value);
        CloseDialog();
        // Showing, picking and closing write nothing.
        QCOMPARE(TestSupport::ReadIni(), before);
    }

    void bandArrows_data()
    {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("row");
        QTest::newRow("up on 160 stays") << 0 << int(btNext) << 0;
        QTest::newRow("down on 6 stays") << 11 << int(btPrev) << 11;
        QTest::newRow("up from 40") << 4 << int(btNext) << 3;
        QTest::newRow("down from 40") << 4 << int(btPrev) << 5;
        QTest::newRow("down with none picked takes 160") << -1 << int(btPrev) << 0;
        QTest::newRow("up with none picked does nothing") << -1 << int(btNext) << -1;
    }

    void bandArrows()
    {
        QFETCH(int, startRow);
        QFETCH(int, button);
        QFETCH(int, row);
        // Each band's default is its own number (mod 9), so the antenna shown
        // tells which band the arrow picked.
        QString ini = "[Main]\n";
        for (int b = 1; b <= 12; ++b)
            ini += "DefaultAntennas-" + BandNames[b] + "=" + QString::number(b % 9) + "\n";
        Start(ini);
        Open();
        if (startRow >= 0)
            PickBand(startRow + 1);
        emit A()->udBand->OnClick(A()->udBand, TUDBtnType(button));
        QCOMPARE(A()->lbBands->currentRow(), row);
        QCOMPARE(fmAntennas->SelBand, row + 1);
        QCOMPARE(A()->lbAntennas->currentRow(), row >= 0 ? (row + 1) % 9 : -1);
    }

    // The arrow buttons themselves: up moves the selection up a line.
    void arrowButtons()
    {
        Start("[Main]\nDefaultAntennas-60=3\n");
        Open();
        PickBand(5);
        QCOMPARE(A()->udBand->UpButton()->arrowType(), Qt::UpArrow);
        A()->udBand->UpButton()->click();
        QCOMPARE(fmAntennas->SelBand, 4);
        QCOMPARE(A()->lbAntennas->currentRow(), 3);
        A()->udAntenna->DownButton()->click();
        QCOMPARE(fmAntennas->DefaultAntenna[4], 4);
    }

    void antennaArrows()
    {
        Start("[Main]\nDefaultAntennas-40=4\n");
        Open();
        PickBand(5);
        emit A()->udAntenna->OnClick(A()->udAntenna, btPrev);
        QCOMPARE(A()->lbAntennas->currentRow(), 5);
        QCOMPARE(fmAntennas->DefaultAntenna[5], 5);
        emit A()->udAntenna->OnClick(A()->udAntenna, btNext);
        emit A()->udAntenna->OnClick(A()->udAntenna, btNext);
        QCOMPARE(fmAntennas->DefaultAntenna[5], 3);
        for (int i = 0; i < 5; ++i)
            emit A()->udAntenna->OnClick(A()->udAntenna, btNext);
        QCOMPARE(A()->lbAntennas->currentRow(), 0);
        QCOMPARE(fmAntennas->DefaultAntenna[5], 0);
        for (int i = 0; i < 10; ++i)
            emit A()->udAntenna->OnClick(A()->udAntenna, btPrev);
        QCOMPARE(A()->lbAntennas->currentRow(), 8);
        QCOMPARE(fmAntennas->DefaultAntenna[5], 8);
        // The other bands are untouched.
        for (int b = 1; b <= 12; ++b)
            if (b != 5)
                QCOMPARE(fmAntennas->DefaultAntenna[b], 0);
    }

    // With no band picked an antenna has no band to go to.
    void antennaWithoutBand()
    {
        Start("[Main]\nDefaultAntennas-160=1\nDefaultAntennas-6=8\n");
        Open();
        PickAntenna(3);
        emit A()->udAntenna->OnClick(A()->udAntenna, btPrev);
        QCOMPARE(fmAntennas->SelBand, 0);
        QVERIFY(A()->lbAntennas->selectedItems().isEmpty());
        for (int b = 1; b <= 12; ++b)
            QCOMPARE(fmAntennas->DefaultAntenna[b], b == 1 ? 1 : (b == 12 ? 8 : 0));
    }

    // The list taking the focus moves its current row by itself; that is no
    // pick, and the arrows step from what is seen selected.
    void focusPicksNothing()
    {
        Start("[Main]\nDefaultAntennas-40=4\n");
        Open();
        PickBand(5);
        CloseDialog();
        Open();
        fmAntennas->activateWindow();
        A()->lbAntennas->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(A()->lbAntennas->hasFocus());
        QCOMPARE(fmAntennas->DefaultAntenna[5], 4);
        QVERIFY(A()->lbAntennas->selectedItems().isEmpty());
        emit A()->udAntenna->OnClick(A()->udAntenna, btPrev);
        QCOMPARE(A()->lbAntennas->currentRow(), 0);
        QCOMPARE(fmAntennas->DefaultAntenna[5], 0);
    }

    void loadTile()
    {
        Start("[Main]\nDefaultAntennas-40=4\nDefaultAntennas-6=1\n");
        Open();
        PickBand(5);
        PickAntenna(7);
        // Another hand changes the file while the dialog is open.
        WriteKey("Main", "DefaultAntennas-40", "2");
        WriteKey("Main", "DefaultAntennas-6", "12");
        const QString before = TestSupport::ReadIni();
        Tap(A()->btnLoad);
        QCOMPARE(fmAntennas->DefaultAntenna[5], 2);
        QCOMPARE(fmAntennas->DefaultAntenna[12], 12);
        QCOMPARE(A()->lbAntennas->currentRow(), 2);
        QCOMPARE(TestSupport::ReadIni(), before);
        PickBand(12);
        QVERIFY(A()->lbAntennas->selectedItems().isEmpty());
    }

    void saveTile()
    {
        Start("[Main]\nDefaultAntennas-20=12\nDefaultAntennas-10=6\n");
        Open();
        PickBand(5);
        PickAntenna(7);
        PickBand(1);
        PickAntenna(3);
        PickBand(11);
        PickAntenna(0);
        Tap(A()->btnSave);
        TArray<int, 1, 12> expected;
        expected.Fill(0);
        expected[1] = 3;
        expected[5] = 7;
        expected[7] = 12; // kept as stored: not picked
        QVERIFY(StoredDefaults().Items == expected.Items);
        // The console takes them over when the setup menu closes (it clamps
        // the value it cannot use).
        QCOMPARE(fmMain->DefaultAntenna[5], 0);
        CloseDialog();
        AnswerNextModal([](QWidget *) { fmMenu->CloseWith(mrClose); });
        fmMain->BtnSetupClick();
        QCOMPARE(fmMain->DefaultAntenna[1], 3);
        QCOMPARE(fmMain->DefaultAntenna[5], 7);
        QCOMPARE(fmMain->DefaultAntenna[7], 0);
        QCOMPARE(fmMain->DefaultAntenna[11], 0);
        // And the next showing reads what was saved.
        Open();
        PickBand(5);
        QCOMPARE(A()->lbAntennas->currentRow(), 7);
    }

    void defaultsTile_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("answered yes") << true;
        QTest::newRow("answered no") << false;
    }

    void defaultsTile()
    {
        QFETCH(bool, yes);
        Start("[Main]\nDefaultAntennas-40=1\nDefaultAntennas-6=12\n");
        Open();
        PickBand(5);
        PickAntenna(2);
        const QString before = TestSupport::ReadIni();
        QString line1, line2;
        AnswerConfirm(yes, &line1, &line2);
        Tap(A()->btnDefaults);
        QCOMPARE(line1, QString("This will reset antenna assignments to factory defaults"));
        QCOMPARE(line2, QString("Do you wish to proceed?"));
        const int factory[12] = {1, 2, 2, 3, 4, 5, 6, 7, 6, 7, 6, 8};
        for (int b = 1; b <= 12; ++b) {
            const int expected = yes ? factory[b - 1] : (b == 5 ? 2 : (b == 12 ? 12 : 0));
            QCOMPARE(fmAntennas->DefaultAntenna[b], expected);
        }
        QCOMPARE(A()->lbAntennas->currentRow(), yes ? 4 : 2);
        // Only Save stores them.
        QCOMPARE(TestSupport::ReadIni(), before);
        Tap(A()->btnSave);
        const TArray<int, 1, 12> stored = StoredDefaults();
        for (int b = 1; b <= 12; ++b)
            QCOMPARE(stored[b], fmAntennas->DefaultAntenna[b]);
    }

    void captionsFit_data() { CaptionFit::SizeClassRows(); }

    // At every window size each caption has room; a picture of the dialog is
    // left in the temporary folder to look at.
    void captionsFit()
    {
        QFETCH(int, width);
        Start(QString("[Main]\nAppWidth=%1\nDefaultAntennas-40=4\n").arg(width));
        Open();
        QVERIFY(QTest::qWaitForWindowExposed(fmAntennas));
        PickBand(5);
        fmAntennas->grab().save(QDir::tempPath() + QString("/tolvenar_antennas_%1.png").arg(width));
        const QStringList cut = CaptionFit::CutCaptions(fmAntennas);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    }

    // The dialog shown the way the menu shows it: modally, and ended by its
    // Close button.
    void modalShowing()
    {
        Start("[Main]\nDefaultAntennas-17=7\n");
        int row = -2;
        AnswerNextModal([&](QWidget *w) {
            QCOMPARE(w, static_cast<QWidget *>(fmAntennas));
            PickBand(8);
            row = A()->lbAntennas->currentRow();
            A()->BitBtn1->click();
        });
        QCOMPARE(fmAntennas->ShowModal(), int(mrClose));
        QCOMPARE(row, 7);
    }
};

QTEST_MAIN(TestAntennas)
#include "tst_antennas.moc"
