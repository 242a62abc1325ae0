// The devices-detected view: every LED follows its presence flag, and the
// main timer's step 15 refreshes them from what the bus has told the
// console.
#include "console/tst_poll_fixture.h"
#include "setup/present.h"
#include "ui_TfmPresent.h"
#include <QGroupBox>
#include <QtTest>

using namespace PollFixture;

namespace {

constexpr TColor Lit = 0xB5E4FF;
constexpr TColor Grey = 0x808080;

Ui::TfmPresent *P()
{
    return fmPresent->ui.get();
}

// Every LED of the view with the flag it stands for, by row and number.
struct TLedFlag {
    QString Name;
    TLed *Led;
    bool *Flag;
};

QList<TLedFlag> AllLeds()
{
    QList<TLedFlag> all;
    const auto row = [&](const QString &prefix, TPresentLeds &leds, TDevicePresent &flags) {
        for (int i = 1; i <= 4; ++i)
            all.append({prefix + "_" + QString::number(i), leds[i], &flags[i]});
    };
    row("ledJT2", fmPresent->JT2Leds, JT2Present);
    row("ledJT3", fmPresent->JT3Leds, JT3Present);
    row("led4SQ", fmPresent->FourSquareLeds, FourSquarePresent);
    row("ledHW8", fmPresent->HW8Leds, HW8Present);
    row("ledZN8", fmPresent->ZN8Leds, ZN8Present);
    row("ledYG8", fmPresent->YG8Leds, YG8Present);
    row("ledSW", fmPresent->SwitchLeds, SwitchPresent);
    all.append({"ledSAL", P()->ledSAL, &SalPresent});
    return all;
}

// The LEDs that are lit, by name.
QStringList LitLeds()
{
    QStringList lit;
    for (const TLedFlag &l : AllLeds()) {
        if (l.Led->Color() == Lit)
            lit.append(l.Name);
        else if (l.Led->Color() != Grey)
            lit.append(l.Name + "?");
    }
    return lit;
}

// Runs the main timer on to the next step 15 of the poll cycle.
void ToStepFifteen()
{
    do
        fmMain->Timer1Timer();
    while (fmMain->PollSeq != 15);
}

} // namespace

class TestPresent : public QObject
{
    Q_OBJECT
private slots:
    void init() { Start(""); }
    void cleanup() { Stop(); }

    void layout()
    {
        QCOMPARE(fmPresent->windowTitle(), QString("Devices Detected"));
        const QList<QPair<QString, QString>> groups = {
            {"GroupBox1", "JT-2"}, {"GroupBox2", "JT-3"}, {"GroupBox3", "4-Square"}, {"GroupBox7", "Shared Apex Loop"},
            {"GroupBox5", "ZN-8"}, {"GroupBox6", "YG-8"}, {"GroupBox4", "HW-8"},     {"GroupBox8", "Switches"}};
        for (const auto &[name, title] : groups) {
            auto *box = fmPresent->findChild<QGroupBox *>(name);
            QVERIFY2(box, qPrintable(name));
            QCOMPARE(box->title(), title);
        }
        // Each row's fields hold the panels of their own names, in order.
        for (const TLedFlag &l : AllLeds()) {
            QVERIFY2(l.Led, qPrintable(l.Name));
            QCOMPARE(l.Led->objectName(), l.Name);
            QCOMPARE(l.Led->Caption(), l.Name == "ledSAL" ? QString("1") : l.Name.right(1));
        }
    }

    void eachLedFollowsItsFlag()
    {
        const QList<TLedFlag> all = AllLeds();
        QCOMPARE(all.size(), 29);
        for (const TLedFlag &l : all) {
            for (const TLedFlag &o : all)
                *o.Flag = false;
            *l.Flag = true;
            fmPresent->UpdateLeds();
            QCOMPARE(LitLeds(), QStringList{l.Name});
        }
        for (const TLedFlag &o : all)
            *o.Flag = true;
        fmPresent->UpdateLeds();
        QCOMPARE(LitLeds().size(), 29);
        for (const TLedFlag &o : all)
            *o.Flag = false;
        fmPresent->UpdateLeds();
        QVERIFY(LitLeds().isEmpty());
    }

    void showGroupColoursOneRow()
    {
        TDevicePresent flags;
        flags.Fill(false);
        flags[2] = true;
        flags[4] = true;
        fmPresent->ShowGroup(flags, fmPresent->YG8Leds);
        QCOMPARE(LitLeds(), (QStringList{"ledYG8_2", "ledYG8_4"}));
    }

    void refreshedAtStepFifteenFromTheBus_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("source");
        QTest::addColumn<QList<int>>("data");
        QTest::addColumn<QString>("led");
        // The radio number, not the unit, picks the LED of a radio-side device.
        QTest::newRow("ZN-8 unit 5 for radio 2") << 0x13 << 0xED << QList<int>{2, 5} << "ledZN8_2";
        QTest::newRow("YG-8 unit 1 for radio 3") << 0x13 << 0x19 << QList<int>{3, 5} << "ledYG8_3";
        QTest::newRow("switch 3") << 0x18 << 0x23 << QList<int>{0, 0, 0, 0} << "ledSW_3";
    }
    void refreshedAtStepFifteenFromTheBus()
    {
        QFETCH(int, cmd);
        QFETCH(int, source);
        QFETCH(QList<int>, data);
        QFETCH(QString, led);
        // With nothing on the bus everything is grey after the first cycle.
        ToStepFifteen();
        QVERIFY(LitLeds().isEmpty());

        TNetPacket p = Packet(std::uint8_t(cmd), std::uint8_t(source), {});
        for (int b : data)
            p.Data.append(char(b));
        fmMain->HandlePacket(p);
        // Not before the next step 15.
        fmMain->Timer1Timer();
        while (fmMain->PollSeq != 14) {
            QVERIFY(LitLeds().isEmpty());
            fmMain->Timer1Timer();
        }
        QVERIFY(LitLeds().isEmpty());
        fmMain->Timer1Timer();
        QCOMPARE(LitLeds(), QStringList{led});

        // Silent from now on: it stays lit until its presence has timed out
        // and greys at the first refresh after that.
        int ticks = 0;
        int greyAt = 0;
        bool timedOut = false;
        int timedOutAt = 0;
        while (ticks < 400 && !greyAt) {
            fmMain->Timer1Timer();
            ++ticks;
            if (!timedOut && !SwitchPresent[3] && !ZN8Present[2] && !YG8Present[3]) {
                timedOut = true;
                timedOutAt = ticks;
            }
            if (LitLeds().isEmpty())
                greyAt = ticks;
        }
        QVERIFY(timedOut);
        QVERIFY(greyAt > timedOutAt);
        QCOMPARE(fmMain->PollSeq, 15);
        QVERIFY2(greyAt - timedOutAt <= 31, qPrintable(QString("%1 ticks late").arg(greyAt - timedOutAt)));
    }

    void openingTriggersNoRefresh()
    {
        SwitchPresent[1] = true;
        TestSupport::AnswerNextModal([](QWidget *w) {
            QCOMPARE(w, static_cast<QWidget *>(fmPresent));
            QVERIFY(LitLeds().isEmpty());
            P()->BitBtn1->click();
        });
        QCOMPARE(fmPresent->ShowModal(), int(mrClose));
        QVERIFY(LitLeds().isEmpty());
        ToStepFifteen();
        QCOMPARE(LitLeds(), QStringList{"ledSW_1"});
    }
};

QTEST_MAIN(TestPresent)
#include "tst_present.moc"
