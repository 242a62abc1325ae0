// Names as a hand-edited settings file can hold them: one of a megabyte in
// each place a name is kept. The station reads and shows their first
// characters; every act that writes names back (a dialog saving all its
// names, a name prompt accepted as it was offered) leaves the long name in
// the file as it was, and only a name the operator changed replaces it.
#include "console/StationHelpers.h"
#include "platform/TIniFile.h"
#include "prompts/Input.h"
#include "setup/Macros.h"
#include "setup/Radios.h"
#include "setup/RelayConfig.h"
#include "setup/SwitchConfig.h"
#include "ui_TfmMacros.h"
#include "ui_TfmMain.h"
#include "ui_TfmRadios.h"
#include <QFile>
#include <QLineEdit>
#include <QtTest>
#include <functional>

using namespace StationHelpers;

namespace {
const QByteArray LongName = "Beverage NE " + QByteArray(1 << 20, 'x');

QString Shown()
{
    return QString::fromLatin1(LongName.left(NameChars));
}

QByteArray Settings()
{
    return "; kept by hand\n[Names]\nRadio1=" + LongName + "\n[Switch-1]\nAntenna-3=" + LongName +
           "\n[Macros-Direct]\nName2=" + LongName + "\n[Relay Driver-1]\nRelay-5=" + LongName + "\n";
}

QByteArray FileBytes()
{
    QFile f(TestSupport::IniPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The value of the key's line in the file (keys are unique in it).
QByteArray ValueIn(const QByteArray &file, const QByteArray &key)
{
    const qsizetype at = file.indexOf("\n" + key + "=");
    if (at < 0)
        return "(missing)";
    const qsizetype from = at + key.size() + 2;
    return file.mid(from, file.indexOf('\n', from) - from);
}

const QList<QByteArray> NameKeys = {"Radio1", "Antenna-3", "Name2", "Relay-5"};

// A press held past the hold time, then the click.
void Hold(TBCPanel *t, const std::function<void()> &tick)
{
    emit t->OnMouseDown(t);
    for (int i = 0; i < 10; ++i)
        tick();
    emit t->OnClick(t);
}

// Answers the name prompt: OK with the text it offered, or with `name`.
std::shared_ptr<QString> AnswerPrompt(const QString &name)
{
    auto offered = std::make_shared<QString>("(no prompt)");
    TestSupport::AnswerNextModal([offered, name](QWidget *modal) {
        auto edit = modal->findChild<QLineEdit *>("edEntry");
        *offered = edit->text();
        if (!name.isEmpty())
            edit->setText(name);
        static_cast<TForm *>(modal)->CloseWith(mrOk);
    });
    return offered;
}

struct TAct {
    const char *Name;
    // The key whose name the act may write back.
    QByteArray Key;
    // Whether the act asks for the name (a hold) rather than saving all.
    bool Prompts;
    std::function<void()> Do;
};

QList<TAct> Acts()
{
    return {
        {"radio setup: Close", "Radio1", false,
         []() {
             fmRadios->show();
             QCOMPARE(fmRadios->RadioBtn[1]->Caption(), Shown());
             fmRadios->ui->btnClose->click();
         }},
        {"macro Save, page name", "Name2", false,
         []() {
             fmMacros->show();
             fmMacros->ui->btnSave->click();
         }},
        {"macro Save, switch antenna", "Antenna-3", false,
         []() {
             fmMacros->show();
             fmMacros->ui->btnSave->click();
         }},
        {"main window: hold", "Antenna-3", true, []() { Hold(U()->btnAntenna3, []() { fmMain->Timer1Timer(); }); }},
        {"switch dialog: hold", "Antenna-3", true,
         []() {
             fmSwitchConfig->SetMode(cmBasic);
             fmSwitchConfig->show();
             fmSwitchConfig->Timer1.stop();
             QCOMPARE(fmSwitchConfig->AntennaBtn[3]->Caption(), Shown());
             Hold(fmSwitchConfig->AntennaBtn[3], []() { fmSwitchConfig->Timer1Timer(); });
         }},
        {"relay dialog: hold", "Relay-5", true,
         []() {
             fmRelayConfig->show();
             fmRelayConfig->Timer1.stop();
             QCOMPARE(fmRelayConfig->RelayBtn[5]->Caption(), Shown());
             Hold(fmRelayConfig->RelayBtn[5], []() { fmRelayConfig->Timer1Timer(); });
         }},
    };
}
} // namespace

class TestNamesFromSettings : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    void longNamesReadAsTheirStart()
    {
        Start(QString::fromLatin1(Settings()));
        QCOMPARE(Shown().size(), NameChars);
        QCOMPARE(U()->btnRadio1->Caption(), Shown());
        QCOMPARE(AntennaNames[1][3], Shown());
        QCOMPARE(U()->btnAntenna3->Caption(), Shown());
        QCOMPARE(MacroTable[0][2].Name, Shown());
        // Reading wrote nothing.
        QVERIFY(FileBytes() == Settings());
    }

    void unchangedLongNameStaysWhole_data()
    {
        QTest::addColumn<int>("act");
        QTest::addColumn<QString>("answer");
        const QList<TAct> acts = Acts();
        for (int i = 0; i < acts.size(); ++i) {
            QTest::addRow("%s", acts[i].Name) << i << QString();
            if (acts[i].Prompts)
                QTest::addRow("%s, renamed", acts[i].Name) << i << QString("Dipole");
        }
    }
    void unchangedLongNameStaysWhole()
    {
        QFETCH(int, act);
        QFETCH(QString, answer);
        const TAct a = Acts()[act];
        Start(QString::fromLatin1(Settings()));
        std::shared_ptr<QString> offered;
        if (a.Prompts)
            offered = AnswerPrompt(answer);
        a.Do();
        if (a.Prompts)
            QCOMPARE(*offered, Shown());
        const QByteArray now = FileBytes();
        for (const QByteArray &key : NameKeys) {
            const QByteArray value = ValueIn(now, key);
            if (key == a.Key && !answer.isEmpty())
                QCOMPARE(value, answer.toUtf8());
            else
                QVERIFY2(value == LongName, qPrintable(key + " holds " + value.left(80)));
        }
    }
};

QTEST_MAIN(TestNamesFromSettings)
#include "tst_names_from_settings.moc"
