// Settings writes made for an operator's act against a file that cannot be
// replaced (its folder is a plain file, it is no regular file, or it is
// read-only, so this fails as root too): each act tries the write once and
// shows the error box once, with the file and the reason, and leaves
// behind nothing that claims the choice was stored.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "console/StationHelpers.h"
#include "link/Comm.h"
#include "platform/TBCPanel.h"
#include "platform/FileReplace.h"
#include "platform/TIniFile.h"
#include "prompts/ErrorDlg.h"
#include "prompts/Input.h"
#include "prompts/Notifier.h"
#include "setup/Antennas.h"
#include "setup/Devices.h"
#include "setup/GetDevice.h"
#include "setup/Macros.h"
#include "setup/Menu.h"
#include "setup/Radios.h"
#include "setup/RelayConfig.h"
#include "setup/SettingsWrite.h"
#include "setup/SwitchConfig.h"
#include "support/OddPaths.h"
#include "support/RecordingPort.h"
#include "support/TestSupport.h"
#include "ui_TfmAntennas.h"
#include "ui_TfmComm.h"
#include "ui_TfmDevices.h"
#include "ui_TfmError.h"
#include "ui_TfmGetDevice.h"
#include "ui_TfmInput.h"
#include "ui_TfmMacros.h"
#include "ui_TfmMain.h"
#include "ui_TfmMenu.h"
#include "ui_TfmRadios.h"
#include "ui_TfmRelayConfig.h"
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <unistd.h>

using StationHelpers::HasScheme;
using StationHelpers::Tap;
using StationHelpers::U;

namespace {

constexpr uid_t NobodyUid = 65534;

// The process as another user (effective ids only, so that it can be root
// again) while it lives.
class TAsUser
{
public:
    explicit TAsUser(uid_t uid) : FUid(uid)
    {
        if (FUid != 0 && (::setegid(NobodyUid) != 0 || ::seteuid(FUid) != 0))
            qFatal("cannot run as user %u", unsigned(FUid));
    }
    ~TAsUser()
    {
        if (FUid != 0 && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("cannot be root again");
    }
    TAsUser(const TAsUser &) = delete;
    TAsUser &operator=(const TAsUser &) = delete;

private:
    uid_t FUid;
};

// Answers every prompt an act opens while it lives: the name prompt with a
// name, the device picker with its OK; the error box and the notice are
// noted and closed.
class TModalScript
{
public:
    explicit TModalScript(QString name = "New name") : FName(std::move(name))
    {
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, [this]() { Answer(); });
        FTimer.start();
    }
    QStringList Errors;
    int Notices = 0;
    int Prompts = 0;

private:
    void Answer()
    {
        auto *modal = qobject_cast<TForm *>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        if (modal == fmError) {
            Errors.append(fmError->ui->Label1->text());
            fmError->ui->BitBtn1->click();
        } else if (modal == fmNotifier) {
            ++Notices;
            fmNotifier->Timer1.stop();
            fmNotifier->CloseWith(mrCancel);
        } else if (modal == fmInput) {
            ++Prompts;
            fmInput->ui->edEntry->setText(FName);
            fmInput->CloseWith(mrOk);
        } else if (modal == fmGetDevice) {
            ++Prompts;
            emit fmGetDevice->ui->btnZN8->OnClick(fmGetDevice->ui->btnZN8);
            fmGetDevice->ui->btnClose->click();
        }
    }
    QString FName;
    QTimer FTimer;
};

// A press held past the hold time of a dialog, then the click.
void Hold(TBCPanel *t, const std::function<void()> &tick, int ticks = 10)
{
    emit t->OnMouseDown(t);
    for (int i = 0; i < ticks; ++i)
        tick();
    emit t->OnClick(t);
}

QString ReadString(const QString &section, const QString &key)
{
    return TIniFile(IniFileName).ReadString(section, key, "(none)");
}

// One operator act that writes the settings: the file it starts from, what
// it does, and what must hold afterwards when the write failed.
struct TAct {
    const char *Name;
    QString Ini;
    std::function<void()> Do;
    std::function<void()> Unchanged;
};

QList<TAct> Acts()
{
    return {
        {"menu: Macro tile", "", []() { Tap(fmMenu->ui->btnMacroMode); },
         []() {
             QVERIFY(!MacroMode);
             QVERIFY(HasScheme(fmMenu->ui->btnDirectMode, SchemeGreen));
             QVERIFY(HasScheme(fmMenu->ui->btnMacroMode, SchemeNormal));
             QVERIFY(!fmMenu->ui->btnTarget->isHidden());
             QVERIFY(!fmMenu->ui->btnAntennas->isHidden());
         }},
        {"menu: Direct tile", "[Main]\nMacroMode=1\n",
         []() {
             fmMenu->ui->btnTarget->hide();
             Tap(fmMenu->ui->btnDirectMode);
         },
         []() {
             QVERIFY(MacroMode);
             QVERIFY(HasScheme(fmMenu->ui->btnMacroMode, SchemeGreen));
             QVERIFY(HasScheme(fmMenu->ui->btnDirectMode, SchemeNormal));
             QVERIFY(fmMenu->ui->btnTarget->isHidden());
             QVERIFY(fmMenu->ui->btnAntennas->isHidden());
         }},
        {"menu: size tile", "[Main]\nAppWidth=800\n", []() { Tap(fmMenu->ui->btn1280); },
         []() {
             QCOMPARE(AppWidth, 800);
             QVERIFY(HasScheme(fmMenu->ui->btn800, SchemeOrange));
             QVERIFY(HasScheme(fmMenu->ui->btn1280, SchemeNormal));
         }},
        {"menu: Touch tile", "", []() { Tap(fmMenu->ui->btnTouch); },
         []() {
             QVERIFY(!Touchscreen);
             QVERIFY(HasScheme(fmMenu->ui->btnTouch, SchemeNormal));
         }},
        {"macro Save", "[Main]\nMacroMode=1\n",
         []() {
             MacroTable[2][3].Name = "Edited";
             MacroTable[2][3].Controller1 = 4;
             fmMacros->ui->btnSave->click();
         },
         []() {
             QCOMPARE(MacroTable[2][3].Name, QString("Edited"));
             QCOMPARE(MacroTable[2][3].Controller1, 4);
         }},
        {"radio setup: Close", "[Names]\nRadio2=Rig B\n",
         []() {
             fmRadios->RadioEnabled[3] = false;
             fmRadios->ui->btnClose->click();
         },
         []() {
             // What the dialog holds is what the console will read.
             TIniFile ini(IniFileName);
             for (int r = 1; r <= 4; ++r) {
                 QCOMPARE(fmRadios->RadioEnabled[r], ini.ReadBool("Main", "Radio" + QString::number(r), true));
                 QCOMPARE(fmRadios->RadioBtn[r]->Caption(),
                          ini.ReadString("Names", "Radio" + QString::number(r), "Radio " + QString::number(r)));
             }
             QVERIFY(HasScheme(fmRadios->RadioBtn[3], SchemeGreen));
             QVERIFY(!fmRadios->isVisible());
         }},
        {"radio setup: closed by the window system", "",
         []() {
             fmRadios->ShowBandChange = false;
             fmRadios->close();
         },
         []() {
             QCOMPARE(fmRadios->ShowBandChange, TIniFile(IniFileName).ReadBool("Main", "ShowBandChange", true));
             QVERIFY(!fmRadios->isVisible());
         }},
        {"default antennas: Save", "", []() { emit fmAntennas->ui->btnSave->OnClick(fmAntennas->ui->btnSave); },
         []() {}},
        {"targets: OK", "[Device]\nType_2=1\nUnitId_2=2\n",
         []() { emit fmDevices->ui->btnSet2->OnClick(fmDevices->ui->btnSet2); },
         []() {
             QCOMPARE(fmDevices->Devices[2].Type, 1);
             QCOMPARE(fmDevices->Devices[2].UnitId, 2);
             QCOMPARE(fmDevices->ui->DeviceType2->text(), QString("Switch"));
         }},
        {"main window: name by hold", "[Switch-1]\nAntenna-4=Loop\n",
         []() { Hold(U()->btnAntenna4, []() { fmMain->Timer1Timer(); }); },
         []() {
             QCOMPARE(U()->btnAntenna4->Caption(), QString("Loop"));
             QCOMPARE(AntennaNames[1][4], QString("Loop"));
             // The hold ends as a tap.
             QCOMPARE(StationHelpers::Cur().CurAntenna, 4);
         }},
        {"relay dialog: name by hold", "[Relay Driver-1]\nRelay-3=Beverage\n",
         []() { Hold(fmRelayConfig->RelayBtn[3], []() { fmRelayConfig->Timer1Timer(); }); },
         []() { QCOMPARE(fmRelayConfig->RelayBtn[3]->Caption(), QString("Beverage")); }},
        {"switch dialog: name by hold", "[Switch-1]\nAntenna-4=Dipole\n",
         []() { Hold(fmSwitchConfig->AntennaBtn[4], []() { fmSwitchConfig->Timer1Timer(); }); },
         []() {
             QCOMPARE(fmSwitchConfig->AntennaBtn[4]->Caption(), QString("Dipole"));
             QCOMPARE(AntennaNames[1][4], QString("Dipole"));
         }},
        {"relay dialog: Direct-mode Save", "",
         []() {
             fmRelayConfig->RelayOn[1][1][1][2] = true;
             emit fmRelayConfig->ui->btnSave->OnClick(fmRelayConfig->ui->btnSave);
         },
         []() {
             QVERIFY2(!fmRelayConfig->ui->RxMemo->toPlainText().contains("Relay configuration saved"),
                      "nothing was saved");
         }},
        {"main window: closed", "[Main]\nCurrentRelay=2\n", []() { fmMain->close(); },
         []() {
             // The program still ends.
             QVERIFY(fmMain->Closed);
             QVERIFY(!fmMain->isVisible());
         }},
        {"link window: port chosen", "[Comm]\nUsbPort=/dev/ttyUSB0\n",
         []() {
             fmComm->PortLister = []() { return QStringList{"/dev/ttyUSB7"}; };
             fmComm->Timer1Timer();
             QList<QListWidgetItem *> found = fmComm->ui->ComListBox->findItems("/dev/ttyUSB7", Qt::MatchExactly);
             QCOMPARE(found.size(), 1);
             fmComm->ui->ComListBox->SetItemIndex(fmComm->ui->ComListBox->row(found.first()));
             fmComm->ui->btnApply->click();
         },
         []() {
             // The port chosen is in use for this evening; only the next
             // start will not find it, and the box said so.
             QVERIFY(fmComm->Serial()->Active());
             QCOMPARE(fmComm->Serial()->Device, QString("/dev/ttyUSB7"));
         }},
    };
}

// Starts the station from the act's file on a recording port and shows the
// window the act is made in, as the operator has it in front of them; the
// timers are stopped so that a tick is one call.
void StartFor(const TAct &a)
{
    StationHelpers::Start(a.Ini);
    fmComm->SetSerialPort(new RecordingPort);
    fmComm->Timer1.stop();
    const QString act = a.Name;
    if (act.startsWith("macro"))
        fmMacros->show();
    else if (act.startsWith("radio setup"))
        fmRadios->show();
    else if (act.startsWith("default antennas"))
        fmAntennas->show();
    else if (act.startsWith("targets"))
        fmDevices->show();
    else if (act.startsWith("relay dialog"))
        fmRelayConfig->show();
    else if (act.startsWith("switch dialog")) {
        fmSwitchConfig->SetMode(cmBasic);
        fmSwitchConfig->show();
    } else if (act.startsWith("menu"))
        fmMenu->show();
    fmRelayConfig->Timer1.stop();
    fmSwitchConfig->Timer1.stop();
    fmRadios->Timer1.stop();
}
} // namespace

class TestSettingsWrites : public QObject
{
    Q_OBJECT

    // A path whose folder is a plain file: no write can succeed there.
    QTemporaryDir FDir;
    QString FBroken;
    QString FReason;
    // Paths that lead to no regular file, each with the reason its write
    // fails and what it is before any write.
    struct TOdd {
        QString Kind, Path, Reason, Before;
        // The user the act runs as (0: this process's).
        uid_t As = 0;
    };
    QList<TOdd> FOdd;

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        QFile plain(FDir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("not a folder\n");
        plain.close();
        FBroken = FDir.filePath("plain/tst_settings_writes.ini");
        FOdd.append({"folder is a file", FBroken, {}, {}});
        for (const QString &kind : {OddPaths::Pipe, OddPaths::LinkToDevZero, OddPaths::DanglingLink}) {
            const QString path = FDir.filePath(QString(kind).replace('/', '_') + ".ini");
            QString why;
            QVERIFY2(OddPaths::Make(kind, path, why), qPrintable(why));
            FOdd.append({kind, path, {}, {}});
        }
        // Made read-only by the operator to keep a layout: refused to root
        // as to anyone.
        const QString readOnly = FDir.filePath("read-only.ini");
        {
            QFile f(readOnly);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Main]\nLeft=120\nTop=80\n");
        }
        QVERIFY(
            QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        FOdd.append({"read-only file", readOnly, {}, {}});
        // Files an operator other than root may not have replaced: root's,
        // which he may not write, and root's shared one that he may write
        // but whose owner a file of his cannot keep.
        if (::geteuid() == 0) {
            QCOMPARE(::chmod(QFile::encodeName(FDir.path()).constData(), 0777), 0);
            for (const char *name : {"root's.ini", "root's shared.ini"}) {
                const QString path = FDir.filePath(name);
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("[Main]\nLeft=120\nTop=80\n");
                f.close();
                QCOMPARE(::chmod(QFile::encodeName(path).constData(), name[7] == 's' ? 0666 : 0644), 0);
                FOdd.append({name[7] == 's' ? "root's shared file, as another user" : "root's file, as another user",
                             path, {}, {}, NobodyUid});
            }
        }
        for (TOdd &odd : FOdd) {
            const TAsUser as(odd.As);
            TIniFile ini(odd.Path);
            ini.WriteBool("Main", "Probe", true);
            QVERIFY(!ini.UpdateFile());
            odd.Reason = ini.ErrorString();
            QVERIFY(!odd.Reason.isEmpty());
            odd.Before = OddPaths::Describe(odd.Path);
        }
        FReason = FOdd[0].Reason;
        for (const TOdd &odd : FOdd) {
            if (odd.Kind == "read-only file")
                QCOMPARE(odd.Reason, QString("It is read-only: its owner may not write it"));
            if (odd.Kind == "root's file, as another user")
                QCOMPARE(odd.Reason, QString("It is read-only for the user nobody, who runs the program"));
            if (odd.Kind == "root's shared file, as another user")
                QCOMPARE(odd.Reason, QString("It belongs to the user root and the group root, which a file written "
                                             "by this user cannot keep"));
        }
    }

    void cleanup()
    {
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    // Every act against every path that cannot take the write; one that
    // is no regular file is left as it was.
    void failedWriteIsToldOnce_data()
    {
        QTest::addColumn<int>("act");
        QTest::addColumn<int>("odd");
        const QList<TAct> acts = Acts();
        for (int i = 0; i < acts.size(); ++i)
            for (int o = 0; o < FOdd.size(); ++o)
                QTest::addRow("%s, %s", acts[i].Name, qPrintable(FOdd[o].Kind)) << i << o;
    }
    void failedWriteIsToldOnce()
    {
        QFETCH(int, act);
        QFETCH(int, odd);
        const TAct a = Acts()[act];
        const TOdd &path = FOdd[odd];
        StartFor(a);
        IniFileName = path.Path;
        {
            TModalScript script;
            const int writes = FileReplaceTest::Seams().Tries;
            {
                const TAsUser as(path.As);
                a.Do();
            }
            // Tried once, told once.
            QCOMPARE(FileReplaceTest::Seams().Tries - writes, 1);
            QCOMPARE(script.Errors.size(), 1);
            QVERIFY2(script.Errors[0].contains(path.Path), qPrintable(script.Errors[0]));
            QVERIFY2(script.Errors[0].contains(path.Reason), qPrintable(script.Errors[0]));
            QCOMPARE(script.Errors[0], SettingsWriteMessage(path.Path, path.Reason));
            QCOMPARE(script.Notices, 0);
        }
        a.Unchanged();
        QCOMPARE(OddPaths::Describe(path.Path), path.Before);
    }

    // The same acts against a file that takes the write: no error box, and
    // the act does what it is for.
    void workingWriteTellsNothing_data()
    {
        QTest::addColumn<int>("act");
        const QList<TAct> acts = Acts();
        for (int i = 0; i < acts.size(); ++i)
            QTest::newRow(acts[i].Name) << i;
    }
    void workingWriteTellsNothing()
    {
        QFETCH(int, act);
        const TAct a = Acts()[act];
        StartFor(a);
        const QString before = TestSupport::ReadIni();
        {
            TModalScript script;
            a.Do();
            QCOMPARE(script.Errors, QStringList());
        }
        QVERIFY2(TestSupport::ReadIni() != before, "the act wrote the file");
    }

    void sizeNoticeOnlyWhenStored()
    {
        StationHelpers::Start("");
        TModalScript script;
        Tap(fmMenu->ui->btn1024);
        QCOMPARE(script.Notices, 1);
        QCOMPARE(ReadString("Main", "AppWidth"), QString("1024"));
        IniFileName = FBroken;
        Tap(fmMenu->ui->btn800);
        QCOMPARE(script.Notices, 1);
        QCOMPARE(script.Errors.size(), 1);
        QCOMPARE(AppWidth, 1024);
    }

    // A failed Save leaves the edits for another Save, which stores them once
    // the file can be written again.
    void macroEditsSurviveAFailedSave()
    {
        StationHelpers::Start("[Main]\nMacroMode=1\n");
        fmMacros->show();
        const QString good = IniFileName;
        MacroTable[5][1].Name = "Yagi stack";
        IniFileName = FBroken;
        {
            TModalScript script;
            fmMacros->ui->btnSave->click();
            QCOMPARE(script.Errors.size(), 1);
        }
        IniFileName = good;
        {
            TModalScript script;
            fmMacros->ui->btnSave->click();
            QCOMPARE(script.Errors.size(), 0);
        }
        QCOMPARE(ReadString("Macros-40", "Name1"), QString("Yagi stack"));
        QCOMPARE(MacroTable[5][1].Name, QString("Yagi stack"));
    }
};

QTEST_MAIN(TestSettingsWrites)
#include "tst_settings_writes.moc"
