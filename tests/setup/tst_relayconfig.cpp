// The relay-driver dialog against a recording port: every request to the
// character, every reply's effect on tiles, LED and log, the poll and the
// LED time-out counted in ticks, naming by hold, both modes' Save and Reset
// All, and the segment limits that must never reach the driver wrapped.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "console/StationHelpers.h"
#include "link/Comm.h"
#include "platform/TBCPanel.h"
#include "platform/TIniFile.h"
#include "platform/TLed.h"
#include "prompts/Confirm.h"
#include "prompts/ErrorDlg.h"
#include "setup/RelayConfig.h"
#include "support/RecordingPort.h"
#include "support/TestSupport.h"
#include "ui_TfmConfirm.h"
#include "ui_TfmError.h"
#include "ui_TfmRelayConfig.h"
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using StationHelpers::HasScheme;

namespace {

// The recording port that Start installs in the link; every request the dialog writes lands in it,
// and cleanup sets the pointer back to null.
RecordingPort *Port = nullptr;
// Owns the answers waiting for a modal window; a test's unused answers end
// with it, so they cannot answer the next test's windows.
QObject *Pending = nullptr;

// Runs `answer` on the next modal window once it is shown.
void AnswerNext(std::function<void(QWidget *)> answer)
{
    // Parented to Pending, so deleting Pending at cleanup also deletes a timer whose modal never
    // came. A zero interval fires on every turn of the event loop, including the nested loop
    // ShowModal runs, which is how the answer reaches a window that blocks its caller.
    auto timer = new QTimer(Pending);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer]() {
        QWidget *modal = QApplication::activeModalWidget();
        // Until a visible modal exists, the tick just returns and waits for the next turn.
        if (!modal || !modal->isVisible())
            return;
        // Stopped and scheduled for deletion before the answer runs, so it fires once even when
        // the answer itself opens a further modal window, as EnterLimit's answer does with the
        // error box.
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

Ui::TfmRelayConfig *R()
{
    return fmRelayConfig->ui.get();
}

// Settings that put the dialog in Macro mode; without MacroMode=1 it opens in Direct mode, as
// directModeSaveAndReload shows.
const QString MacroIni = "[Main]\nMacroMode=1\n";

// The station with every timer stopped, so that each tick is one call.
void Start(const QString &ini)
{
    TestSupport::WriteIni(ini);
    // Creates the station with its timers running; the three stops that follow leave each tick of
    // the main window, the link and the dialog to explicit calls.
    TestSupport::CreateStation();
    fmMain->Timer1.stop();
    fmComm->Timer1.stop();
    fmRelayConfig->Timer1.stop();
    // Installed after creation, so every frame the link writes from here on is recorded.
    Port = new RecordingPort;
    fmComm->SetSerialPort(Port);
}

// The device requests written since the last call (the link's own
// keep-alive left out).
QByteArrayList Requests()
{
    QByteArrayList out;
    // TakeWritten drains the port, so each call returns only what was written since the last one;
    // frames not starting with "[R" belong to the link itself and are dropped.
    for (const QByteArray &f : Port->TakeWritten())
        if (f.startsWith("[R"))
            out.append(f);
    return out;
}

// Opens the dialog as the menu does (without holding the test in a modal
// loop) and forgets what the opening sent.
void Open()
{
    // show() rather than ShowModal, so the test is not held in a modal loop.
    fmRelayConfig->show();
    // The first showing starts the timer; the tests tick it by hand.
    fmRelayConfig->Timer1.stop();
    // Discards the frames the opening sent, so a test's first Requests() sees only what its own
    // actions caused.
    Requests();
}

void Deliver(std::uint8_t cmd, std::uint8_t source, const QByteArray &data)
{
    // Builds the packet as the bus would deliver it and routes it through the main window's
    // handler, the same path a real reply takes.
    TNetPacket p;
    p.Cmd = cmd;
    p.Source = source;
    p.Data = data;
    fmMain->HandlePacket(p);
}

QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// A mask reply for the radio and row in `head` with every relay of all
// eight macros on.
QByteArray AllRelaysOn(const char *head)
{
    // Two head bytes, radio and row, then eight 16-bit masks made of 0xFF bytes; the head "0101"
    // makes it radio 1, row 1.
    return Hex(head) + QByteArray(16, char(0xFF));
}

QStringList LogLines()
{
    const QString text = R()->RxMemo->toPlainText();
    // An empty memo gives an empty list, where splitting the empty text would yield one empty
    // line.
    return text.isEmpty() ? QStringList() : text.split('\n');
}

// The 16 tiles against one letter each: G green, Y yellow, - normal.
QString Tiles()
{
    // Any other scheme gives '?', so an unexpected colour fails the comparison instead of passing
    // as normal.
    QString out;
    for (int n = 1; n <= 16; ++n) {
        const TBCPanel *t = fmRelayConfig->RelayBtn[n];
        out += HasScheme(t, SchemeGreen)    ? 'G'
               : HasScheme(t, SchemeYellow) ? 'Y'
               : HasScheme(t, SchemeNormal) ? '-'
                                            : '?';
    }
    return out;
}

TColor Led()
{
    // The link LED: replies_data names 0x0000FF red and 0x00FF00 green, and 0xFFFF00 shows while a
    // Save waits for its answer.
    return R()->ledSwitch->Color();
}

void Ticks(int n)
{
    // Each call is one 100 ms tick of the dialog's timer.
    for (int i = 0; i < n; ++i)
        fmRelayConfig->Timer1Timer();
}

// The ticks (1-based) of a run of n at which each request went out.
QList<int> TicksOf(int n, const QByteArray &frame)
{
    // Drains first so earlier frames are not counted; after tick i every matching frame records i,
    // giving 1-based tick numbers.
    Requests();
    QList<int> at;
    for (int i = 1; i <= n; ++i) {
        fmRelayConfig->Timer1Timer();
        for (const QByteArray &f : Requests())
            if (f == frame)
                at.append(i);
    }
    return at;
}

void Tap(TBCPanel *t)
{
    // Mouse down and click with no tick between them, so the hold count stays at zero and the tile
    // toggles.
    emit t->OnMouseDown(t);
    emit t->OnClick(t);
}

// What the next modal prompt showed, after it was answered.
struct TSeen {
    // Shown is set only once the answer has run; Text keeps the label text read before answering.
    bool Shown = false;
    QString Text;
};

// Answers the name prompt with a text and a result.
std::shared_ptr<TSeen> AnswerPrompt(const QString &text, int result)
{
    // Shared so that the answer, running later inside a modal loop, can fill it after the caller
    // has returned; with no prompt label found, Text stays empty.
    auto seen = std::make_shared<TSeen>();
    AnswerNext([seen, text, result](QWidget *modal) {
        seen->Shown = true;
        if (auto label = modal->findChild<QLabel *>("lblPrompt"))
            seen->Text = label->text();
        // The entry text is set first, then the close result decides whether the dialog takes it.
        modal->findChild<QLineEdit *>("edEntry")->setText(text);
        static_cast<TForm *>(modal)->CloseWith(result);
    });
    return seen;
}

// Closes the next error box and keeps its message.
std::shared_ptr<TSeen> AnswerError()
{
    auto seen = std::make_shared<TSeen>();
    AnswerNext([seen](QWidget *modal) {
        // True only when the modal is the error box, so another window answered here shows up as
        // false.
        seen->Shown = modal == fmError;
        seen->Text = fmError->ui->Label1->text();
        fmError->ui->BitBtn1->click();
    });
    return seen;
}

// Answers the yes/no question and keeps its two lines.
std::shared_ptr<TSeen> AnswerConfirm(bool yes)
{
    auto seen = std::make_shared<TSeen>();
    AnswerNext([seen, yes](QWidget *modal) {
        seen->Shown = modal == fmConfirm;
        // Both lines are joined with "|" so a test compares them as one string.
        seen->Text = fmConfirm->ui->Label1->text() + "|" + fmConfirm->ui->Label2->text();
        (yes ? fmConfirm->ui->btnYes : fmConfirm->ui->btnYes1)->click();
    });
    return seen;
}

// Enters a limit through the prompt; answers the error box if one opens.
std::shared_ptr<TSeen> EnterLimit(bool upper, const QString &text)
{
    // Stays empty, with Shown false, unless an error box opens after the prompt closes.
    auto error = std::make_shared<TSeen>();
    AnswerNext([error, text](QWidget *modal) {
        modal->findChild<QLineEdit *>("edEntry")->setText(text);
        // The error-box answer is registered inside the prompt's answer because the box can only
        // open after the prompt closes; finished copies what it saw into error.
        auto answered = AnswerError();
        QObject::connect(fmError, &QDialog::finished, modal, [error, answered]() { *error = *answered; });
        // Closing with mrOk hands the text to the dialog, which either stores it or opens the
        // error box.
        static_cast<TForm *>(modal)->CloseWith(mrOk);
    });
    // Calls the click handlers directly; the prompt's modal loop runs inside this call, so error
    // is filled by the time it returns.
    if (upper)
        fmRelayConfig->edUpperClick();
    else
        fmRelayConfig->edLowerClick();
    return error;
}

void SelectRow(int row)
{
    // Rows count from 1, as in the log lines and frames; the list counts from 0.
    R()->lbBands->setCurrentRow(row - 1);
}

} // namespace

class TestRelayConfig : public QObject
{
    Q_OBJECT
private slots:
    // A fresh owner for this test's pending answers.
    void init() { Pending = new QObject; }
    void cleanup()
    {
        // Deleting the owner deletes any answer timer still waiting, so a prompt that never opened
        // cannot be answered in the next test.
        delete Pending;
        Pending = nullptr;
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
        Port = nullptr;
    }

    // Opened in either mode, the dialog stands centred over the console,
    // wherever the console is.
    void opensCentredOverTheMainWindow_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QPoint>("mainAt");
        // One position fully on the screen in Macro mode and one partly off its left edge in
        // Direct mode, so both the centring and the clamp to the screen are exercised.
        QTest::newRow("Macro mode") << MacroIni << QPoint(140, 75);
        QTest::newRow("Direct mode") << QString() << QPoint(-60, 310);
    }
    void opensCentredOverTheMainWindow()
    {
        QFETCH(QString, ini);
        QFETCH(QPoint, mainAt);
        Start(ini);
        fmMain->move(mainAt);
        Open();
        // As every dialog is placed: its position against the console's
        // area, halves rounded towards zero, and wholly on the screen (the
        // console partly off it puts the dialog against its edge).
        const auto centred = []() { return TestSupport::CentredOnScreen(fmMain, fmRelayConfig); };
        // CentredOnScreen computes the expected position from the console's geometry, so the test
        // holds no numbers of its own.
        QCOMPARE(fmRelayConfig->pos(), centred());
        // Moved and opened again, it follows.
        fmRelayConfig->hide();
        // Moved by an uneven offset, so a position left over from the first opening would differ.
        fmMain->move(mainAt + QPoint(33, -21));
        Open();
        QCOMPARE(fmRelayConfig->pos(), centred());
    }

    void openingShowsMacroModeLayout()
    {
        // Relay 3 of unit 1 is named in the settings; every other tile keeps its default caption.
        Start(MacroIni + "[Relay Driver-1]\nRelay-3=Beverage\n");
        // Opened as Open does, but the requests are left undrained since this test checks only the
        // layout.
        fmRelayConfig->show();
        fmRelayConfig->Timer1.stop();
        QCOMPARE(fmRelayConfig->windowTitle(), QString("Relay Driver Configuration"));
        QCOMPARE(R()->gbRelays->title(), QString("Relays   (Press and hold to set relay name)"));
        QCOMPARE(R()->gbMacro->title(), QString("Macro"));
        QVERIFY(R()->gbBand->isVisible());
        QVERIFY(R()->udAddr->isVisible());
        QVERIFY(!R()->gbSegment->isVisible());
        // Twenty-two rows: twelve bands, RX Ant at row 13, Presets at 14, then Segment 1 to 8 at
        // rows 15 to 22.
        QCOMPARE(R()->lbBands->count(), 22);
        QCOMPARE(R()->lbBands->item(12)->text(), QString("RX Ant"));
        QCOMPARE(R()->lbBands->item(21)->text(), QString("Segment 8"));
        QCOMPARE(R()->edAddr->text(), QString("1"));
        QCOMPARE(fmRelayConfig->RelayBtn[3]->Caption(), QString("Beverage"));
        QCOMPARE(fmRelayConfig->RelayBtn[16]->Caption(), QString("Relay 16"));
        // The LED starts red: nothing has answered yet.
        QCOMPARE(Led(), TColor(0x0000FF));
        // Four rows of four, numbered left to right, top to bottom.
        for (int n = 1; n <= 16; ++n) {
            const TBCPanel *t = fmRelayConfig->RelayBtn[n];
            QCOMPARE(t->Tag(), n);
            // A non-zero (n - 1) % 4 means the tile is not the first of its row, so it must lie
            // right of the one before.
            if ((n - 1) % 4)
                QVERIFY(t->x() > fmRelayConfig->RelayBtn[n - 1]->x());
            if (n > 4)
                QVERIFY(t->y() > fmRelayConfig->RelayBtn[n - 4]->y());
        }
        QVERIFY(HasScheme(R()->btnResetAll, SchemeRed));
        QVERIFY(HasScheme(R()->btnTest, SchemeYellow));
        QVERIFY(HasScheme(R()->btnLoadSeg, SchemeSkyBlue));
        QVERIFY(HasScheme(R()->btnSave, SchemeWhiteBlue));
    }

    // Each selection and tile of Macro mode, and the frame it writes.
    void macroModeRequests()
    {
        Start(MacroIni);
        Open();
        fmRelayConfig->btnReloadClick();
        // The read frame: address 31 for unit 1, command T0F, then H with radio and row as two hex
        // bytes, here radio 1, row 1.
        QCOMPARE(Requests(), QByteArrayList{"[R31T0FH0101]\r"});
        // List row 2 is radio 3, so the read changes to 0301.
        R()->lbRadio->setCurrentRow(2);
        QCOMPARE(Requests(), QByteArrayList{"[R31T0FH0301]\r"});
        // btPrev moves the radio from 3 to 4 here; at the last radio it stays and reads again.
        fmRelayConfig->udRadioClick(R()->udRadio, btPrev);
        QCOMPARE(Requests(), QByteArrayList{"[R31T0FH0401]\r"});
        fmRelayConfig->udRadioClick(R()->udRadio, btPrev); // at the last radio: read again
        QCOMPARE(Requests(), QByteArrayList{"[R31T0FH0401]\r"});
        SelectRow(14);
        // Row 14 is written as 0E; row 22 later appears as 16.
        QCOMPARE(Requests(), QByteArrayList{"[R31T0FH040E]\r"});
        // A segment row before any limits arrived reads them first.
        fmRelayConfig->udBandsClick(R()->udBands, btPrev);
        QCOMPARE(Requests(), (QByteArrayList{"[R31T28H]\r", "[R31T0FH040F]\r"}));
        // A segment row swaps the macro group for the segment-limit group.
        QVERIFY(R()->gbSegment->isVisibleTo(fmRelayConfig));
        QVERIFY(!R()->gbMacro->isVisibleTo(fmRelayConfig));
        fmRelayConfig->btnLoadSegClick();
        QCOMPARE(Requests(), QByteArrayList{"[R31T28H]\r"});
        SelectRow(22);
        // No limits reply has come yet, so choosing Segment 8 reads them again before the row.
        QCOMPARE(Requests(), (QByteArrayList{"[R31T28H]\r", "[R31T0FH0416]\r"}));
    }

    void unitArrows()
    {
        Start(MacroIni + "[Relay Driver-5]\nRelay-1=Rx Preamp\n");
        Open();
        // Six steps past the first unit stop at unit 5, which the edit shows as RX; the address is
        // 0x30 plus the unit, 0x35.
        for (int i = 0; i < 6; ++i)
            fmRelayConfig->udAddrClick(R()->udAddr, btNext);
        QCOMPARE(fmRelayConfig->UnitNo, 5);
        QCOMPARE(R()->edAddr->text(), QString("RX"));
        QCOMPARE(fmRelayConfig->RelayAddress(), std::uint8_t(0x35));
        // Relay names come from the selected unit's section, here Relay Driver-5.
        QCOMPARE(fmRelayConfig->RelayBtn[1]->Caption(), QString("Rx Preamp"));
        Requests();
        Ticks(1); // the new unit is polled at once
        // The poll frame is T03 with one zero byte, sent to the new address on the very next tick
        // rather than after the poll interval.
        QCOMPARE(Requests(), QByteArrayList{"[R35T03H00]\r"});
        for (int i = 0; i < 6; ++i)
            fmRelayConfig->udAddrClick(R()->udAddr, btPrev);
        QCOMPARE(fmRelayConfig->UnitNo, 1);
        QCOMPARE(R()->edAddr->text(), QString("1"));
        QCOMPARE(fmRelayConfig->RelayBtn[1]->Caption(), QString("Relay 1"));
    }

    void replies_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("source");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("led");
        QTest::addColumn<QByteArrayList>("sent");
        QTest::addColumn<QString>("tiles");

        // Radio 1, row 1, then macro 1's mask 0x8001 and seven zero masks: eighteen bytes in all.
        const QByteArray rows = Hex("0101"
                                    "8001"
                                    "0000000000000000000000000000");
        const QString none = "----------------";
        const int red = 0x0000FF, green = 0x00FF00;
        const QByteArrayList read{"[R31T0FH0101]\r"};
        // A poll answer from unit 1 turns the LED green and reads the current row, since the link
        // has just connected.
        QTest::newRow("poll answer") << 0x9B << 0x31 << QByteArray() << QStringList() << green << read << none;
        QTest::newRow("poll answer, other unit")
            << 0x9B << 0x32 << QByteArray() << QStringList() << red << QByteArrayList() << none;
        QTest::newRow("defaults loaded") << 0xA1 << 0x31 << QByteArray() << QStringList{"Defaults loaded"} << green
                                         << QByteArrayList() << none;
        // Macro 1 is shown; 0x8001 sets bits 0 and 15, so relays 1 and 16 go green.
        QTest::newRow("masks") << 0xA6 << 0x31 << rows << QStringList{"Data rcvd for 160 for Radio 1"} << red
                               << QByteArrayList() << "G--------------G";
        // One byte short of the eight masks, so the reply is ignored without a log line.
        QTest::newRow("masks, 17 bytes") << 0xA6 << 0x31 << rows.left(17) << QStringList() << red << QByteArrayList()
                                         << none;
        // Masks for a radio, row or unit not currently selected are dropped silently and leave the
        // tiles alone.
        QTest::newRow("masks, other radio")
            << 0xA6 << 0x31 << Hex("0201") + rows.mid(2) << QStringList() << red << QByteArrayList() << none;
        QTest::newRow("masks, other row")
            << 0xA6 << 0x31 << Hex("0102") + rows.mid(2) << QStringList() << red << QByteArrayList() << none;
        QTest::newRow("masks, radio 0 row 0")
            << 0xA6 << 0x31 << Hex("0000") + rows.mid(2) << QStringList() << red << QByteArrayList() << none;
        QTest::newRow("masks, other unit") << 0xA6 << 0x32 << rows << QStringList() << red << QByteArrayList() << none;
        QTest::newRow("masks written") << 0xA7 << 0x31 << QByteArray() << QStringList{"Config updated"} << green << read
                                       << none;
        // Row 0x0F is 15, lower 0x0708 is 1800, upper 0x0BB8 is 3000; the log calls it segment 1
        // because row 15 is the first segment row.
        QTest::newRow("limits") << 0xB0 << 0x31 << Hex("0F07080BB8") << QStringList{"Segment #1 limits received"} << red
                                << QByteArrayList() << none;
        QTest::newRow("limits, 4 bytes") << 0xB0 << 0x31 << Hex("0F07080B") << QStringList() << red << QByteArrayList()
                                         << none;
        // Rows 14 and 23 lie outside the segment rows 15 to 22 and are refused.
        QTest::newRow("limits, row 14") << 0xB0 << 0x31 << Hex("0E07080BB8") << QStringList() << red << QByteArrayList()
                                        << none;
        QTest::newRow("limits, row 23") << 0xB0 << 0x31 << Hex("1707080BB8") << QStringList() << red << QByteArrayList()
                                        << none;
        QTest::newRow("limits, other unit")
            << 0xB0 << 0x35 << Hex("0F07080BB8") << QStringList() << red << QByteArrayList() << none;
        // A confirmation of written limits reads them again with T28H; the LED stays red since no
        // poll answer came.
        QTest::newRow("limits written") << 0xB1 << 0x31 << QByteArray() << QStringList{"Segment data updated"} << red
                                        << QByteArrayList{"[R31T28H]\r"} << none;
        // An unknown command changes nothing, even with data that looks valid.
        QTest::newRow("other command") << 0xA2 << 0x31 << rows << QStringList() << red << QByteArrayList() << none;
    }
    void replies()
    {
        QFETCH(int, cmd);
        QFETCH(int, source);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, log);
        QFETCH(int, led);
        QFETCH(QByteArrayList, sent);
        QFETCH(QString, tiles);
        Start(MacroIni);
        Open();
        QCOMPARE(Tiles(), QString("----------------"));
        Deliver(std::uint8_t(cmd), std::uint8_t(source), data);
        QCOMPARE(LogLines(), log);
        QCOMPARE(Led(), TColor(led));
        QCOMPARE(Requests(), sent);
        QCOMPARE(Tiles(), tiles);
        // SegmentsLoaded is set only by an accepted limits reply, the only limits case that also
        // logs a line.
        const bool limits = cmd == 0xB0 && !log.isEmpty();
        QCOMPARE(fmRelayConfig->SegmentsLoaded, limits);
        if (limits) {
            QCOMPARE(fmRelayConfig->SegLower[15], std::uint16_t(1800));
            QCOMPARE(fmRelayConfig->SegUpper[15], std::uint16_t(3000));
        }
    }

    // The dialog listens from creation on, to unit 1, shown or not.
    void repliesReachTheClosedDialog()
    {
        Start(MacroIni);
        // Delivered before the dialog has ever been shown.
        Deliver(0xA1, 0x31, {});
        QCOMPARE(LogLines(), QStringList{"Defaults loaded"});
        Open();
        // Hidden again before the next reply, which is still logged.
        fmRelayConfig->hide();
        Deliver(0xA7, 0x31, {});
        QCOMPARE(LogLines(), (QStringList{"Defaults loaded", "Config updated"}));
        // The log gathers over the whole run, across openings.
        Open();
        QCOMPARE(LogLines().size(), 2);
    }

    void rowLogLines_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("line");
        QTest::newRow("160") << 1 << "Data rcvd for 160 for Radio 2";
        QTest::newRow("6") << 12 << "Data rcvd for 6 for Radio 2";
        QTest::newRow("RX Ant") << 13 << "Data rcvd for RX antennas for Radio 2";
        QTest::newRow("Presets") << 14 << "Data rcvd for Presets for Radio 2";
        QTest::newRow("Segment 1") << 15 << "Data rcvd for Segment 1 for Radio 2";
        QTest::newRow("Segment 8") << 22 << "Data rcvd for Segment 8 for Radio 2";
    }
    void rowLogLines()
    {
        QFETCH(int, row);
        QFETCH(QString, line);
        Start(MacroIni);
        Open();
        // List row 1 is radio 2, the radio named in every expected line.
        R()->lbRadio->setCurrentRow(1);
        SelectRow(row);
        QByteArray data;
        data.append(char(2));
        data.append(char(row));
        // Eight words of 0x0004, bit 2, turn on relay 3 in every macro.
        for (int m = 1; m <= 8; ++m)
            data.append(Hex("0004")); // relay 3 for every macro
        Deliver(0xA6, 0x31, data);
        QCOMPARE(LogLines(), QStringList{line});
        QCOMPARE(Tiles(), QString("--G-------------"));
        // RelayOn is indexed by radio, row, macro and relay; checking macro 8 shows every word was
        // read, not only the first, displayed one.
        QVERIFY(fmRelayConfig->RelayOn[2][row][8][3]);
    }

    // Every macro takes its own word, high byte first.
    void masksByMacro()
    {
        Start(MacroIni);
        Open();
        // Each word is read high byte first: "0100" is 0x0100, bit 8, relay 9, and "1000" is bit
        // 12, relay 13.
        Deliver(0xA6, 0x31,
                Hex("0101"
                    "0001"
                    "0002"
                    "0004"
                    "0008"
                    "0100"
                    "1000"
                    "8000"
                    "FFFF"));
        // Macro 1 is shown at first, so only its word, 0x0001, is drawn.
        QCOMPARE(Tiles(), QString("G---------------"));
        const QStringList expected{"G---------------", "-G--------------", "--G-------------", "---G------------",
                                   "--------G-------", "------------G---", "---------------G", "GGGGGGGGGGGGGGGG"};
        for (int m = 1; m <= 8; ++m) {
            R()->lbMacros->setCurrentRow(m - 1);
            QCOMPARE(Tiles(), expected[m - 1]);
        }
    }

    void tapTogglesAndShowsYellow()
    {
        Start(MacroIni);
        Open();
        // Toggles radio 1, row 1, macro 1, relay 13 in memory; yellow marks an on relay that is
        // not yet saved.
        Tap(fmRelayConfig->RelayBtn[13]);
        QVERIFY(fmRelayConfig->RelayOn[1][1][1][13]);
        QCOMPARE(Tiles(), QString("------------Y---"));
        QVERIFY(Requests().isEmpty()); // nothing goes out before Save
        // Leaving the macro and coming back redraws from memory, where the relay shows green like
        // any stored on relay.
        fmRelayConfig->udMacrosClick(R()->udMacros, btPrev);
        QCOMPARE(Tiles(), QString("----------------"));
        fmRelayConfig->udMacrosClick(R()->udMacros, btNext);
        QCOMPARE(Tiles(), QString("------------G---"));
        // A second tap turns it off again.
        Tap(fmRelayConfig->RelayBtn[13]);
        QVERIFY(!fmRelayConfig->RelayOn[1][1][1][13]);
        QCOMPARE(Tiles(), QString("----------------"));
    }

    void holdAgainstTap_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("prompt");
        QTest::newRow("9 ticks: a tap") << 9 << false;
        QTest::newRow("10 ticks: naming") << 10 << true;
        QTest::newRow("15 ticks: naming") << 15 << true;
    }
    void holdAgainstTap()
    {
        QFETCH(int, ticks);
        QFETCH(bool, prompt);
        Start(MacroIni);
        Open();
        // Unit 2, so the name must go under that unit's own section, Relay Driver-2.
        fmRelayConfig->udAddrClick(R()->udAddr, btNext); // unit 2
        TBCPanel *tile = fmRelayConfig->RelayBtn[3];
        emit tile->OnMouseDown(tile);
        // The ticks pass while the tile is down; the click then decides: nine ticks toggle, ten or
        // more open the name prompt.
        Ticks(ticks);
        // Registered after the ticks but before the click, since the prompt opens inside the
        // click.
        const auto seen = AnswerPrompt("Beverage", mrOk);
        emit tile->OnClick(tile);
        QCOMPARE(seen->Shown, prompt);
        QCOMPARE(fmRelayConfig->RelayOn[1][1][1][3], !prompt);
        if (!prompt)
            return;
        QCOMPARE(seen->Text, QString("Enter name for Relay 3:"));
        QCOMPARE(tile->Caption(), QString("Beverage"));
        // The name reaches the file at once, without Save.
        QVERIFY(TestSupport::ReadIni().contains("[Relay Driver-2]\nRelay-3=Beverage"));
    }

    void cancelledNameChangesNothing()
    {
        Start(MacroIni);
        Open();
        TBCPanel *tile = fmRelayConfig->RelayBtn[7];
        emit tile->OnMouseDown(tile);
        // Ten ticks make a hold, so the prompt opens and is then cancelled.
        Ticks(10);
        const auto seen = AnswerPrompt("Vertical", mrCancel);
        emit tile->OnClick(tile);
        QVERIFY(seen->Shown);
        QCOMPARE(tile->Caption(), QString("Relay 7"));
        QVERIFY(!TestSupport::ReadIni().contains("Relay-7"));
        QVERIFY(!fmRelayConfig->RelayOn[1][1][1][7]);
    }

    void macroModeSaveBytes()
    {
        Start(MacroIni);
        Open();
        // Radio 2 and row 5 make the frame's head 0205.
        R()->lbRadio->setCurrentRow(1);
        SelectRow(5);
        Requests();
        // Macro 1: relays 1 and 16; macro 8: relay 9; the others off.
        Tap(fmRelayConfig->RelayBtn[1]);
        Tap(fmRelayConfig->RelayBtn[16]);
        R()->lbMacros->setCurrentRow(7);
        Tap(fmRelayConfig->RelayBtn[9]);
        fmRelayConfig->btnSaveClick();
        // T0E writes the row: head 0205, then eight masks, macro 1's 0x8001 for relays 1 and 16,
        // six zero words, and macro 8's 0x0100 for relay 9.
        QCOMPARE(Requests(), QByteArrayList{"[R31T0EH0205"
                                            "8001"
                                            "0000"
                                            "0000"
                                            "0000"
                                            "0000"
                                            "0000"
                                            "0000"
                                            "0100"
                                            "]\r"});
        // The LED shows 0xFFFF00 while the write awaits its answer, and the link time-out becomes
        // 300 ticks.
        QCOMPARE(Led(), TColor(0xFFFF00));
        QCOMPARE(fmRelayConfig->Link.LinkTimeout, 300);
        // The answer reads the row again, so the tiles show what was stored.
        Deliver(0xA7, 0x31, {});
        QCOMPARE(LogLines(), QStringList{"Config updated"});
        QCOMPARE(Led(), TColor(0x00FF00));
        QCOMPARE(Requests(), QByteArrayList{"[R31T0FH0205]\r"});
    }

    // A Save whose answer is lost: the next poll answer ends the update and
    // reads the row again.
    void lostSaveAnswerEndsAtThePollAnswer()
    {
        Start(MacroIni);
        Open();
        // The poll answer connects the link, which sends a row read before the Save's write.
        Deliver(0x9B, 0x31, {});
        fmRelayConfig->btnSaveClick();
        QCOMPARE(Requests().size(), 2); // the read on connecting, then the write
        QCOMPARE(Led(), TColor(0xFFFF00));
        // Thirty ticks pass with no confirmation of the write.
        Ticks(30);
        Requests();
        Deliver(0x9B, 0x31, {});
        // The poll answer alone ends the update: green again, the row read again, and no log line
        // since no confirmation came.
        QCOMPARE(Led(), TColor(0x00FF00));
        QCOMPARE(Requests(), QByteArrayList{"[R31T0FH0101]\r"});
        QVERIFY(LogLines().isEmpty());
    }

    void pollFromFirstShowingForTheWholeRun()
    {
        Start(MacroIni);
        // Before the first showing, the tick handler sends no poll and Link.HoldTicks stays 0.
        QVERIFY(TicksOf(100, "[R31T03H00]\r").isEmpty());
        QCOMPARE(fmRelayConfig->Link.HoldTicks, 0);
        Open();
        // From the first tick after showing, one poll every 24 ticks: 1, 25, 49, 73.
        QCOMPARE(TicksOf(75, "[R31T03H00]\r"), (QList<int>{1, 25, 49, 73}));
        fmRelayConfig->hide();
        // Hiding does not stop the poll; the last came at tick 73 of 75, so the next falls 24
        // later, at tick 22 of this run, then at 46.
        QCOMPARE(TicksOf(48, "[R31T03H00]\r"), (QList<int>{22, 46}));
    }

    // The running timer: asleep until the first showing, then on for good.
    void timerRunsFromTheFirstShowing()
    {
        // No Start here, so every timer is left as created.
        TestSupport::WriteIni(MacroIni);
        TestSupport::CreateStation();
        Port = new RecordingPort;
        fmComm->SetSerialPort(Port);
        QVERIFY(!fmRelayConfig->Timer1.isActive());
        fmRelayConfig->show();
        // The first showing starts the 100 ms timer, and hiding never stops it.
        QVERIFY(fmRelayConfig->Timer1.isActive());
        QCOMPARE(fmRelayConfig->Timer1.interval(), 100);
        fmRelayConfig->hide();
        QVERIFY(fmRelayConfig->Timer1.isActive());
        fmRelayConfig->show();
        fmRelayConfig->hide();
        QVERIFY(fmRelayConfig->Timer1.isActive());
    }

    void directModePollsUnitOne()
    {
        Start(MacroIni);
        Open();
        // Two steps, to unit 3, while still in Macro mode.
        fmRelayConfig->udAddrClick(R()->udAddr, btNext);
        fmRelayConfig->udAddrClick(R()->udAddr, btNext);
        fmRelayConfig->hide();
        // Switches the global mode off before the next opening.
        MacroMode = false;
        Open();
        // Direct mode always works with unit 1: the unit and its edit are reset and the arrows are
        // hidden.
        QCOMPARE(fmRelayConfig->UnitNo, 1);
        QCOMPARE(R()->edAddr->text(), QString("1"));
        QVERIFY(!R()->udAddr->isVisible());
        // The poll goes to 31, unit 1's address, on the first tick.
        QCOMPARE(TicksOf(1, "[R31T03H00]\r"), QList<int>{1});
    }

    // Green through 300 silent ticks, red on the next; the answer after the
    // silence reads the current row again.
    void ledTimeoutOnItsTick()
    {
        Start(MacroIni);
        Open();
        // Connects the link, which turns the LED green.
        Deliver(0x9B, 0x31, {});
        Requests();
        // Each of 300 silent ticks must keep the LED green; a failure reports its tick.
        for (int t = 1; t <= 300; ++t) {
            fmRelayConfig->Timer1Timer();
            if (Led() != TColor(0x00FF00))
                QFAIL(qPrintable(QString("red at tick %1").arg(t)));
        }
        // Tick 301 marks the link disconnected and turns the LED red.
        fmRelayConfig->Timer1Timer();
        QCOMPARE(Led(), TColor(0x0000FF));
        QCOMPARE(fmRelayConfig->Link.LinkState, lsDisconnected);
        Requests();
        // The first poll answer after the silence reconnects and reads the current row again.
        Deliver(0x9B, 0x31, {});
        QCOMPARE(Requests(), QByteArrayList{"[R31T0FH0101]\r"});
        Deliver(0x9B, 0x31, {}); // already connected: no second read
        QVERIFY(Requests().isEmpty());
    }

    void resetAll_data()
    {
        QTest::addColumn<bool>("macro");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Macro mode, yes") << true << true;
        QTest::newRow("Macro mode, no") << true << false;
        QTest::newRow("Direct mode, yes") << false << true;
        QTest::newRow("Direct mode, no") << false << false;
    }
    void resetAll()
    {
        QFETCH(bool, macro);
        QFETCH(bool, yes);
        // For radio 3, AntRelays2=6 is binary 110, relays 2 and 3 of its second antenna; in Macro
        // mode relay 2 is tapped on, so the grid has something to keep.
        Start((macro ? MacroIni : QString()) + "[Radio3]\nAntRelays2=6\n");
        Open();
        // List rows 2 and 1 select radio 3 and the second macro or antenna.
        R()->lbRadio->setCurrentRow(2);
        R()->lbMacros->setCurrentRow(1);
        if (macro)
            Tap(fmRelayConfig->RelayBtn[2]);
        Requests();
        const QString shown = Tiles();
        const auto seen = AnswerConfirm(yes);
        // The question is answered inside the reset click.
        fmRelayConfig->btnResetAllClick();
        QVERIFY(seen->Shown);
        QCOMPARE(seen->Text, QString("This will reset all relay data|Proceed?"));
        // Declining sends nothing, logs nothing and leaves the grid as it was.
        if (!yes) {
            QVERIFY(Requests().isEmpty());
            QVERIFY(LogLines().isEmpty());
            QCOMPARE(Tiles(), shown);
            return;
        }
        // In Macro mode the reset goes to the driver as T08, and the grid waits for the next read.
        if (macro) {
            QCOMPARE(LogLines(), QStringList{"Loading defaults....."});
            QCOMPARE(Requests(), QByteArrayList{"[R31T08H]\r"});
            // The grid waits for the next read.
            QCOMPARE(Tiles(), shown);
            return;
        }
        // In Direct mode the tiles came from the file's 6: relays 2 and 3.
        QCOMPARE(shown, QString("-GG-------------"));
        QCOMPARE(LogLines(), QStringList{"Defaults loaded"});
        // The reset clears the masks in memory at once, without any request.
        QCOMPARE(Tiles(), QString("----------------"));
        QVERIFY(Requests().isEmpty());
        QCOMPARE(fmRelayConfig->MaskOf(3, 1, 2), std::uint16_t(0));
        // The file changes only with Save.
        QVERIFY(TestSupport::ReadIni().contains("AntRelays2=6"));
    }

    void directModeSaveAndReload()
    {
        // Radio 2's antenna 3 holds 5, bits 0 and 2; radio 4's antenna 8 holds 70000, which does
        // not fit in 16 bits.
        Start("[Radio2]\nAntRelays3=5\n[Radio4]\nAntRelays8=70000\n");
        Open();
        QCOMPARE(R()->gbMacro->title(), QString("Antenna"));
        QVERIFY(!R()->gbBand->isVisible());
        QVERIFY(!R()->gbSegment->isVisible());
        R()->lbRadio->setCurrentRow(1);
        R()->lbMacros->setCurrentRow(2);
        // 5 gives relays 1 and 3.
        QCOMPARE(Tiles(), QString("G-G-------------"));
        R()->lbRadio->setCurrentRow(3);
        R()->lbMacros->setCurrentRow(7);
        // 4464 is 0x1170: bits 4, 5, 6, 8 and 12, so relays 5, 6, 7, 9 and 13.
        QCOMPARE(Tiles(), QString("----GGG-G---G---")); // 70000 read as its low 16 bits, 4464
        R()->lbRadio->setCurrentRow(1);
        R()->lbMacros->setCurrentRow(2);
        // Relay 16 is bit 15, 32768, so radio 2's antenna 3 becomes 5 + 32768 = 32773.
        Tap(fmRelayConfig->RelayBtn[16]);
        Requests();
        // Save in Direct mode writes the settings file and logs a line, sending nothing to the
        // driver.
        fmRelayConfig->btnSaveClick();
        QVERIFY(Requests().isEmpty());
        QCOMPARE(LogLines(), QStringList{"Relay configuration saved"});
        const QString ini = TestSupport::ReadIni();
        QVERIFY(ini.contains("AntRelays3=32773"));
        // The oversize value is written back as the 4464 it was read as.
        QVERIFY(ini.contains("AntRelays8=4464"));
        // All 32 keys, four radios by eight antennas, are written, not only the changed ones.
        for (int r = 1; r <= 4; ++r)
            for (int a = 1; a <= 8; ++a)
                QCOMPARE(TIniFile(TestSupport::IniPath())
                             .ValueExists("Radio" + QString::number(r), "AntRelays" + QString::number(a)),
                         true);
        // A change not saved is gone at the next opening; the saved one is back.
        Tap(fmRelayConfig->RelayBtn[1]);
        fmRelayConfig->hide();
        // Reopening reloads the masks from the file, so the unsaved relay 1 is gone and the saved
        // relay 16 remains.
        Open();
        R()->lbRadio->setCurrentRow(1);
        R()->lbMacros->setCurrentRow(2);
        QCOMPARE(Tiles(), QString("G-G------------G"));
    }

    void directModeSaveAllOff()
    {
        Start("");
        Open();
        // With nothing set, Save still writes every key, each as 0.
        fmRelayConfig->btnSaveClick();
        TIniFile ini(TestSupport::IniPath());
        for (int r = 1; r <= 4; ++r)
            for (int a = 1; a <= 8; ++a) {
                const QString section = "Radio" + QString::number(r), key = "AntRelays" + QString::number(a);
                QVERIFY(ini.ValueExists(section, key));
                QCOMPARE(ini.ReadInteger(section, key, -1), 0);
            }
    }

    // Direct mode never asks the driver, and a driver's row does not
    // overwrite the masks of the settings.
    void directModeSendsOnlyThePoll()
    {
        Start("[Radio1]\nAntRelays1=1\n");
        Open();
        // Reload, segment load and segment save each send nothing in Direct mode.
        fmRelayConfig->btnReloadClick();
        fmRelayConfig->btnLoadSegClick();
        fmRelayConfig->btnSaveSegClick();
        // Neither a poll answer nor a limits confirmation starts a read here.
        Deliver(0x9B, 0x31, {});
        Deliver(0xB1, 0x31, {});
        QVERIFY(Requests().isEmpty());
        // A full mask reply for radio 1, row 1 leaves the file's mask of 1 in place.
        Deliver(0xA6, 0x31, AllRelaysOn("0101"));
        QCOMPARE(fmRelayConfig->MaskOf(1, 1, 1), std::uint16_t(1));
        QCOMPARE(Tiles(), QString("G---------------"));
    }

    void limitEntry_data()
    {
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("error");
        // Limits are 16-bit: 0 to 65535 are stored; above that, a negative number, letters, a
        // decimal or an empty entry opens the error box and keeps the previous 1800 or 3000.
        QTest::newRow("lower 0") << false << "0" << 0 << "";
        QTest::newRow("lower 65535") << false << "65535" << 65535 << "";
        QTest::newRow("lower 4464") << false << "4464" << 4464 << "";
        QTest::newRow("lower 70000") << false << "70000" << 1800 << "Invalid lower limit";
        QTest::newRow("lower -1") << false << "-1" << 1800 << "Invalid lower limit";
        QTest::newRow("lower letters") << false << "abc" << 1800 << "Invalid lower limit";
        QTest::newRow("lower empty") << false << "" << 1800 << "Invalid lower limit";
        QTest::newRow("upper 65535") << true << "65535" << 65535 << "";
        QTest::newRow("upper 70000") << true << "70000" << 3000 << "Invalid upper limit";
        QTest::newRow("upper letters") << true << "14.2" << 3000 << "Invalid upper limit";
    }
    void limitEntry()
    {
        QFETCH(bool, upper);
        QFETCH(QString, text);
        QFETCH(int, stored);
        QFETCH(QString, error);
        Start(MacroIni);
        Open();
        SelectRow(15);
        // Limits for segment 1 arrive first, so a refused entry has a value to keep.
        Deliver(0xB0, 0x31, Hex("0F07080BB8"));
        QCOMPARE(R()->edLower->text(), QString("1800"));
        QCOMPARE(R()->edUpper->text(), QString("3000"));
        Requests();
        const auto shown = EnterLimit(upper, text);
        QCOMPARE(shown->Shown, !error.isEmpty());
        QCOMPARE(shown->Text, error);
        QCOMPARE(int((upper ? fmRelayConfig->SegUpper : fmRelayConfig->SegLower)[15]), stored);
        // The edit shows what was typed, refused or not.
        QCOMPARE((upper ? R()->edUpper : R()->edLower)->text(), text);
        // Entering a limit changes memory only; nothing goes out before the segment Save.
        QVERIFY(Requests().isEmpty());
    }

    void limitPromptText()
    {
        Start(MacroIni);
        Open();
        SelectRow(15);
        Deliver(0xB0, 0x31, Hex("0F07080BB8"));
        const auto seen = AnswerPrompt("1810", mrOk);
        // A mouse click on the lower edit opens the prompt, whose text names the current value.
        QTest::mouseClick(R()->edLower, Qt::LeftButton);
        QVERIFY(seen->Shown);
        QCOMPARE(seen->Text, QString("Enter name for 1800:"));
        // The accepted text becomes the stored lower limit.
        QCOMPARE(fmRelayConfig->SegLower[15], std::uint16_t(1810));
        // A cancelled prompt leaves edit and value alone.
        AnswerPrompt("1", mrCancel);
        fmRelayConfig->edLowerClick();
        QCOMPARE(R()->edLower->text(), QString("1810"));
        QCOMPARE(fmRelayConfig->SegLower[15], std::uint16_t(1810));
    }

    void limitSave_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("error");
        // T29H writes the limits: row 0F, then lower and upper as four hex digits each, high byte
        // first.
        QTest::newRow("0 to 65535") << "0"
                                    << "65535" << QByteArray("[R31T29H0F0000FFFF]\r") << "";
        // 4464 is 0x1170 and 7300 is 0x1C84.
        QTest::newRow("4464 to 7300") << "4464"
                                      << "7300" << QByteArray("[R31T29H0F11701C84]\r") << "";
        QTest::newRow("lower 70000") << "70000"
                                     << "7300" << QByteArray() << "Invalid Lower Limit";
        QTest::newRow("lower -1") << "-1"
                                  << "7300" << QByteArray() << "Invalid Lower Limit";
        QTest::newRow("lower letters") << "abc"
                                       << "7300" << QByteArray() << "Invalid Lower Limit";
        // The lower limit is checked first, so an upper error shows only when the lower is valid;
        // with both bad the lower error wins.
        QTest::newRow("upper 70000") << "7000"
                                     << "70000" << QByteArray() << "Invalid Upper Limit";
        QTest::newRow("upper -1") << "7000"
                                  << "-1" << QByteArray() << "Invalid Upper Limit";
        QTest::newRow("both bad") << "x"
                                  << "y" << QByteArray() << "Invalid Lower Limit";
    }
    void limitSave()
    {
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QFETCH(QByteArray, frame);
        QFETCH(QString, error);
        Start(MacroIni);
        Open();
        SelectRow(15);
        Requests();
        // Texts go straight into the edits, bypassing the prompt, because the segment Save reads
        // the edits.
        R()->edLower->setText(lower);
        R()->edUpper->setText(upper);
        const auto shown = AnswerError();
        // A refused limit opens the error box and sends nothing.
        fmRelayConfig->btnSaveSegClick();
        QCOMPARE(shown->Shown, !error.isEmpty());
        QCOMPARE(shown->Text, error);
        QCOMPARE(Requests(), frame.isEmpty() ? QByteArrayList() : QByteArrayList{frame});
    }

    void limitsOfAnotherRowStaySilent()
    {
        Start(MacroIni);
        Open();
        SelectRow(15);
        Deliver(0xB0, 0x31, Hex("0F07080BB8"));
        // Row 0x16, 22, with 0x1B58, 7000, and 0x1C20, 7200, is stored while row 15 stays
        // selected, so the edits keep showing 1800 and 3000.
        Deliver(0xB0, 0x31, Hex("161B581C20"));
        QCOMPARE(fmRelayConfig->SegLower[22], std::uint16_t(7000));
        QCOMPARE(fmRelayConfig->SegUpper[22], std::uint16_t(7200));
        QCOMPARE(R()->edLower->text(), QString("1800"));
        QCOMPARE(R()->edUpper->text(), QString("3000"));
        // Limits in hand: choosing a segment row shows them without a read.
        Requests();
        // With limits in hand, choosing row 22 sends only the row read and no T28H.
        SelectRow(22);
        QCOMPARE(Requests(), QByteArrayList{"[R31T0FH0116]\r"});
        QCOMPARE(R()->edLower->text(), QString("7000"));
        QCOMPARE(R()->edUpper->text(), QString("7200"));
    }

    // The limits shown and stored belong to one unit: a new unit starts
    // empty, and Save cannot write the old unit's limits to it.
    void unitChangeForgetsLimits()
    {
        Start(MacroIni);
        Open();
        SelectRow(15);
        Deliver(0xB0, 0x31, Hex("0F07080BB8"));
        // Connects unit 1 after filling its limits, so the unit change has state to clear.
        Deliver(0x9B, 0x31, {});
        // Moving to unit 2 empties the edits, zeroes the limits, clears SegmentsLoaded, drops the
        // LED to red and clears the grid.
        fmRelayConfig->udAddrClick(R()->udAddr, btNext);
        QCOMPARE(fmRelayConfig->UnitNo, 2);
        QCOMPARE(R()->edLower->text(), QString());
        QCOMPARE(R()->edUpper->text(), QString());
        QCOMPARE(fmRelayConfig->SegLower[15], std::uint16_t(0));
        QCOMPARE(fmRelayConfig->SegUpper[15], std::uint16_t(0));
        QVERIFY(!fmRelayConfig->SegmentsLoaded);
        QCOMPARE(Led(), TColor(0x0000FF));
        QCOMPARE(Tiles(), QString("----------------"));
        Requests();
        const auto shown = AnswerError();
        // With empty edits, the segment Save refuses with the lower-limit error and sends nothing.
        fmRelayConfig->btnSaveSegClick();
        QCOMPARE(shown->Text, QString("Invalid Lower Limit"));
        QVERIFY(Requests().isEmpty());
        // The old unit is not listened to any more.
        Deliver(0xB0, 0x31, Hex("0F07080BB8"));
        QVERIFY(!fmRelayConfig->SegmentsLoaded);
        // From unit 2's address, 0x32, the limits are taken: the lower 0x0710 is 1808.
        Deliver(0xB0, 0x32, Hex("0F07100BB8"));
        QCOMPARE(R()->edLower->text(), QString("1808"));
    }

    // A list without a selection leaves its number at 0: nothing is sent,
    // toggled or coloured from outside the grid.
    void noSelectionIndexesNothing()
    {
        Start(MacroIni);
        Open();
        // Clearing the selection leaves the macro number at 0, and a tap then changes no tile.
        R()->lbMacros->setCurrentRow(-1);
        QCOMPARE(fmRelayConfig->Item, 0);
        Tap(fmRelayConfig->RelayBtn[4]);
        QCOMPARE(Tiles(), QString("----------------"));
        R()->lbRadio->setCurrentRow(-1);
        // With no radio selected, reload, Save and a masks reply for radio 0 send nothing and log
        // nothing.
        QCOMPARE(fmRelayConfig->RadioNo, 0);
        Requests();
        fmRelayConfig->btnReloadClick();
        fmRelayConfig->btnSaveClick();
        Deliver(0xA6, 0x31, AllRelaysOn("0001"));
        QVERIFY(Requests().isEmpty());
        QVERIFY(LogLines().isEmpty());
        R()->lbBands->setCurrentRow(-1);
        // With no band row selected, the segment Save sends nothing either.
        QCOMPARE(fmRelayConfig->Row, 0);
        fmRelayConfig->btnSaveSegClick();
        QVERIFY(Requests().isEmpty());
    }
};

QTEST_MAIN(TestRelayConfig)
#include "tst_relayconfig.moc"
