// The antenna-switch dialog against a recording port, one timer call per
// tick: its requests to the character, the effect of every reply on tiles,
// LED and log, assignments by tap, naming by hold, Copy/Clear/Defaults with
// their confirmations, the unit arrows, the poll and the LED time-out.
#include "console/tst_poll_fixture.h"
#include "platform/TIniFile.h"
#include "prompts/Confirm.h"
#include "prompts/Input.h"
#include "prompts/Keyboard.h"
#include "setup/Macros.h"
#include "setup/SwitchConfig.h"
#include "support/PromptAnswer.h"
#include "ui_TfmInput.h"
#include "ui_TfmMain.h"
#include "ui_TfmSwitchConfig.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>

using namespace PollFixture;

namespace {

// The LED colours the tests expect, as raw TColor numbers; the LED's Color() is compared to them
// exactly.
constexpr TColor Red = 0x0000FF;
constexpr TColor Aqua = 0xFFFF00;
constexpr TColor Green = 0x00FF00;

// Shorthand for the dialog's generated widgets; fmSwitchConfig must already exist, because the
// pointer is taken from its ui without a check.
Ui::TfmSwitchConfig *D()
{
    return fmSwitchConfig->ui.get();
}

// The station with the dialog's and the link's timers stopped, so that every
// tick is one call, and the dialog shown (not modally) as it is while open.
void Open(int mode, const QString &ini = {})
{
    // Only the switch dialog's timer and the link's timer are stopped, so nothing of theirs runs
    // between steps and each dialog tick is an explicit Timer1Timer call.
    Start(ini);
    fmComm->Timer1.stop();
    fmSwitchConfig->Timer1.stop();
    // The mode is set before show: showing turns the LED red (see
    // setModeRequestsItsConfiguration), so the colour SetMode gives is replaced at once.
    fmSwitchConfig->SetMode(mode);
    fmSwitchConfig->show();
    // Drains the frames written while starting and opening, so a test's first Requests() holds
    // only what its own steps sent.
    Requests();
}

QStringList LogLines()
{
    // An empty log gives no lines, since splitting an empty string would give one empty line and
    // break comparisons with an empty list.
    const QString text = D()->RxMemo->toPlainText();
    return text.isEmpty() ? QStringList{} : text.split('\n');
}

// The tiles against one letter each: O orange, - normal.
QString Tiles()
{
    // Tile 1 comes first, so a lone orange tile 3 gives "--O-----"; a tile in neither scheme shows
    // '?', which fails any comparison with these strings.
    QString s;
    for (int i = 1; i <= 8; ++i)
        s += HasScheme(fmSwitchConfig->AntennaBtn[i], SchemeOrange)   ? 'O'
             : HasScheme(fmSwitchConfig->AntennaBtn[i], SchemeNormal) ? '-'
                                                                      : '?';
    return s;
}

// Runs n dialog ticks; entry k-1 holds the requests written by tick k.
QList<QByteArrayList> DialogTicks(int n)
{
    // Drains earlier frames so that tick 1's entry starts empty; as used throughout, each
    // Requests() call hands over what was written since the call before.
    Requests();
    QList<QByteArrayList> perTick;
    for (int i = 0; i < n; ++i) {
        fmSwitchConfig->Timer1Timer();
        perTick.append(Requests());
    }
    return perTick;
}

// Builds raw bytes for the binary fields of a reply; each int is cut to a char, so 255 becomes one
// byte and {1, 1} two bytes of value 1.
QByteArray Bytes(std::initializer_list<int> data)
{
    QByteArray b;
    for (int v : data)
        b.append(char(v));
    return b;
}

// A packet as fmMain->HandlePacket receives it; the command and the sending address are cut to 8
// bits.
TNetPacket Reply(int cmd, int source, const QByteArray &data)
{
    TNetPacket p;
    p.Cmd = std::uint8_t(cmd);
    p.Source = std::uint8_t(source);
    p.Data = data;
    return p;
}

// Answers the next modal window with a result (the confirmation), noting the
// two lines it asked.
struct TAsked {
    bool Shown = false;
    QString Line1, Line2;
};
// Registered before the action that opens the dialog, and shared so the test can read it after the
// modal has closed. Shown is false if the next modal was not fmConfirm, but that window is still
// closed with the result.
std::shared_ptr<TAsked> AnswerConfirm(int result)
{
    auto asked = std::make_shared<TAsked>();
    TestSupport::AnswerNextModal([asked, result](QWidget *modal) {
        asked->Shown = modal == fmConfirm;
        // Labels are found by object name; a missing label leaves its line empty, so the
        // comparison shows which one was absent.
        if (auto l = modal->findChild<QLabel *>("Label1"))
            asked->Line1 = l->text();
        if (auto l = modal->findChild<QLabel *>("Label2"))
            asked->Line2 = l->text();
        static_cast<TForm *>(modal)->CloseWith(result);
    });
    return asked;
}

// Answers the next name prompt (the input box) with a text and a result,
// noting its prompt and starting text.
struct TPrompted {
    bool Shown = false;
    QString Prompt, Default;
};
std::shared_ptr<TPrompted> AnswerName(const QString &text, int result)
{
    auto seen = std::make_shared<TPrompted>();
    TestSupport::AnswerNextModal([seen, text, result](QWidget *modal) {
        // Prompt and Default are read before the text is replaced, so Default is the name the
        // dialog put in the box.
        seen->Shown = modal == fmInput;
        seen->Prompt = fmInput->ui->lblPrompt->text();
        seen->Default = fmInput->ui->edEntry->text();
        fmInput->ui->edEntry->setText(text);
        fmInput->CloseWith(result);
    });
    return seen;
}

// A tile held for `ticks` dialog ticks, then released.
void Hold(TBCPanel *t, int ticks)
{
    // The press starts the dialog's hold count and each Timer1Timer is one tick;
    // holdNamesTheAntenna shows 9 ticks ending as a tap and 10 opening the name prompt.
    emit t->OnMouseDown(t);
    for (int i = 0; i < ticks; ++i)
        fmSwitchConfig->Timer1Timer();
    emit t->OnClick(t);
}

// A selection made by the operator (not quietly by the program).
void Choose(QListWidget *list, int row)
{
    // Setting the current row emits the change signal an operator's pick would; lbMacros has no
    // such effect, so the tests call lbMacrosClick after setting its row.
    list->setCurrentRow(row);
}

// A real mouse click at the row's centre, through the viewport, so click handlers run as well;
// aClickOnABandSendsOneRead relies on a click on the row already selected still counting.
void ClickRow(QListWidget *list, int row)
{
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

// Each slot starts the station itself; cleanup hides the dialog before Stop, so a shown dialog
// never carries into the next test.
class TestSwitchConfig : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // The null check lets cleanup run after a test that never got as far as creating the
        // station.
        if (fmSwitchConfig)
            fmSwitchConfig->hide();
        Stop();
    }

    // --- opening ---

    void setModeRequestsItsConfiguration_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("groupsShown");
        QTest::addColumn<TColor>("led");
        // Basic mode hides the radio and macro groups and leaves the LED red; advanced shows them
        // and turns the LED aqua, the same colour a radio or band choice gives in requestFrames.
        QTest::newRow("basic") << 0 << QByteArray("[R21T0AH]\r") << false << Red;
        QTest::newRow("advanced") << 1 << QByteArray("[R21T0BH0101]\r") << true << Aqua;
    }
    void setModeRequestsItsConfiguration()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, frame);
        QFETCH(bool, groupsShown);
        QFETCH(TColor, led);
        // Started without Open and not drained, so the single frame expected must be the one
        // SetMode wrote.
        Start("");
        fmSwitchConfig->Timer1.stop();
        fmSwitchConfig->SetMode(mode);
        QCOMPARE(Requests(), QByteArrayList{frame});
        QCOMPARE(D()->gbRadio->isHidden(), !groupsShown);
        QCOMPARE(D()->gbMacro->isHidden(), !groupsShown);
        QCOMPARE(D()->ledSwitch->Color(), led);
        // Showing turns the LED red, whatever came before.
        fmSwitchConfig->show();
        QCOMPARE(D()->ledSwitch->Color(), Red);
    }

    void setModeResetsTheSelectionsWithoutRedrawing()
    {
        Open(1);
        Choose(D()->lbRadio, 2);
        Choose(D()->lbBands, 4);
        D()->lbMacros->setCurrentRow(3);
        fmSwitchConfig->lbMacrosClick();
        // Rows 2, 4 and 3 are the 1-based radio 3, band 5 and macro 4, so this entry is the one on
        // show and tile 6 turns orange.
        fmSwitchConfig->AntennaAssign[3][5][4] = 6;
        fmSwitchConfig->ShowAssignment();
        QCOMPARE(Tiles(), QString("-----O--"));
        Requests();
        fmSwitchConfig->SetMode(1);
        QCOMPARE(fmSwitchConfig->RadioNo, 1);
        QCOMPARE(fmSwitchConfig->Row, 1);
        QCOMPARE(fmSwitchConfig->Item, 1);
        QCOMPARE(D()->lbRadio->currentRow(), 0);
        QCOMPARE(D()->lbBands->currentRow(), 0);
        QCOMPARE(D()->lbMacros->currentRow(), 0);
        // One request, no second one from the quiet selections.
        QCOMPARE(Requests(), QByteArrayList{"[R21T0BH0101]\r"});
        // The selections now point at radio 1, band 1, macro 1, whose entry is empty, so the tile
        // still orange proves SetMode did not redraw.
        QCOMPARE(Tiles(), QString("-----O--"));
    }

    // --- requests, to the character ---

    void requestFrames_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArrayList>("frames");
        QTest::newRow("basic Save, 12 digits") << 0 << "save" << QByteArrayList{"[R21T09H303030303030303030303030]\r"};
        // Compared with the row above, only the parts for bands 1 and 12 change, matching the two
        // entries the assign-save step sets in basic mode.
        QTest::newRow("basic Save of assignments")
            << 0 << "assign-save" << QByteArrayList{"[R21T09H333030303030303030303038]\r"};
        QTest::newRow("advanced Save, radio 2 on 40")
            << 1 << "assign-save" << QByteArrayList{"[R21T0CH02053130303030303038]\r"};
        QTest::newRow("basic Reload") << 0 << "reload" << QByteArrayList{"[R21T0AH]\r"};
        QTest::newRow("advanced Reload") << 1 << "reload" << QByteArrayList{"[R21T0BH0205]\r"};
        QTest::newRow("advanced radio chosen") << 1 << "radio" << QByteArrayList{"[R21T0BH0401]\r"};
        QTest::newRow("advanced radio arrow") << 1 << "radio-arrow" << QByteArrayList{"[R21T0BH0201]\r"};
        QTest::newRow("advanced band chosen") << 1 << "band" << QByteArrayList{"[R21T0BH010C]\r"};
        QTest::newRow("advanced band arrow") << 1 << "band-arrow" << QByteArrayList{"[R21T0BH0102]\r"};
        // In basic mode a band choice and a tap write nothing; the empty list checks that no frame
        // at all went out.
        QTest::newRow("basic band chosen") << 0 << "band" << QByteArrayList{};
        QTest::newRow("basic tap") << 0 << "tap" << QByteArrayList{};
        QTest::newRow("unit 5 Reload") << 0 << "unit5-reload" << QByteArrayList{"[R25T0AH]\r"};
    }
    void requestFrames()
    {
        QFETCH(int, mode);
        QFETCH(QString, action);
        QFETCH(QByteArrayList, frames);
        Open(mode);
        auto &A = fmSwitchConfig->AntennaAssign;
        if (action == "assign-save") {
            if (mode == 0) {
                A[1][1][1] = 3;
                A[1][12][1] = 8;
            } else {
                Choose(D()->lbRadio, 1);
                Choose(D()->lbBands, 4);
                // Radio 2, band 5 (rows 1 and 4) is cleared first, so only macros 1 and 8 hold
                // antennas; the Requests() call below drops the reads the two choices sent.
                A[2][5].Fill(0);
                A[2][5][1] = 1;
                A[2][5][8] = 8;
                Requests();
            }
            fmSwitchConfig->btnSaveClick();
        } else if (action == "save") {
            fmSwitchConfig->btnSaveClick();
        } else if (action == "reload") {
            if (mode == 1) {
                Choose(D()->lbRadio, 1);
                Choose(D()->lbBands, 4);
                // The LED is made green first, so the check below proves Reload leaves it as it
                // was; in basic mode it is still the red left by show.
                fmSwitchConfig->SetLinkState(lsConnected);
                Requests();
            }
            fmSwitchConfig->btnReloadClick();
            // Reload leaves the LED as it was.
            QCOMPARE(D()->ledSwitch->Color(), mode == 1 ? Green : Red);
        } else if (action == "radio") {
            Choose(D()->lbRadio, 3);
        } else if (action == "radio-arrow") {
            emit D()->udRadio->OnClick(D()->udRadio, btPrev);
        } else if (action == "band") {
            Choose(D()->lbBands, 11);
        } else if (action == "band-arrow") {
            emit D()->udBands->OnClick(D()->udBands, btPrev);
        } else if (action == "tap") {
            Tap(fmSwitchConfig->AntennaBtn[4]);
        } else if (action == "unit5-reload") {
            // Six Next presses from unit 1, for a row named after unit 5, so the arrows stop at 5.
            for (int i = 0; i < 6; ++i)
                emit D()->udUnitId->OnClick(D()->udUnitId, btNext);
            fmSwitchConfig->btnReloadClick();
        }
        QCOMPARE(Requests(), frames);
        // In advanced mode a radio or band choice turns the LED aqua, as SetMode(1) does.
        if (action.startsWith("radio") || (action.startsWith("band") && mode == 1))
            QCOMPARE(D()->ledSwitch->Color(), Aqua);
    }

    void aClickOnABandSendsOneRead_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("another band") << 3 << QByteArray("[R21T0BH0104]\r");
        // Row 0 is already selected, yet the mouse click still sends exactly one read; Row is
        // 1-based, so it ends at row + 1.
        QTest::newRow("the band shown") << 0 << QByteArray("[R21T0BH0101]\r");
    }
    void aClickOnABandSendsOneRead()
    {
        QFETCH(int, row);
        QFETCH(QByteArray, frame);
        Open(1);
        ClickRow(D()->lbBands, row);
        QCOMPARE(Requests(), QByteArrayList{frame});
        QCOMPARE(fmSwitchConfig->Row, row + 1);
    }

    // --- replies ---

    void replies_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("source");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<TColor>("led");
        QTest::addColumn<QString>("tiles");
        QTest::addColumn<QStringList>("log");
        // The record the table holds afterwards, digit by digit: [1, band, 1]
        // for bands 1..12 (basic) or [1, 160, macro] for macros 1..8
        // (advanced); empty when nothing may change.
        QTest::addColumn<QByteArray>("stored");
        // Before each reply: the LED red, every tile normal, and the table
        // holding antenna 7 for band 160 (basic) or for radio 1, 160,
        // macro 1 (advanced) without it being shown.
        const QByteArray basic = "300000000008";
        // Two binary bytes, for radio 1 and band 1, then eight digit characters, one per macro;
        // basic holds twelve digit characters, one per band.
        const QByteArray macro = Bytes({1, 1}) + "30000008";
        QTest::newRow("poll answer") << 0 << 0x82 << 0x21 << QByteArray() << Green << "--------" << QStringList{}
                                     << QByteArray();
        // The same poll answer from address 0x22 leaves the LED red: only the configured unit's
        // replies count.
        QTest::newRow("poll answer, other unit")
            << 0 << 0x82 << 0x22 << QByteArray() << Red << "--------" << QStringList{} << QByteArray();
        QTest::newRow("defaults done") << 0 << 0xA1 << 0x21 << QByteArray() << Green << "--------"
                                       << QStringList{"Defaults loaded"} << QByteArray();
        QTest::newRow("basic received") << 0 << 0xA2 << 0x21 << basic << Green << "--O-----"
                                        << QStringList{"Basic configuration received"} << basic;
        QTest::newRow("basic written") << 0 << 0xA3 << 0x21 << basic << Green << "--O-----"
                                       << QStringList{"Basic configuration updated"} << basic;
        // Bytes past the twelfth are ignored; the record stored is still basic.
        QTest::newRow("basic with extra bytes") << 0 << 0xA2 << 0x21 << basic + "99Z" << Green << "--O-----"
                                                << QStringList{"Basic configuration received"} << basic;
        // With one byte short, the reply is dropped whole and the LED stays red.
        QTest::newRow("basic of 11 bytes")
            << 0 << 0xA2 << 0x21 << basic.left(11) << Red << "--------" << QStringList{} << QByteArray();
        // A 9 or a letter stops the table and log from changing, but the LED still turns green, so
        // the link counts as alive.
        QTest::newRow("basic with a 9") << 0 << 0xA2 << 0x21 << QByteArray("300009000008") << Green << "--------"
                                        << QStringList{} << QByteArray();
        QTest::newRow("basic with a letter, last")
            << 0 << 0xA3 << 0x21 << QByteArray("30000000000A") << Green << "--------" << QStringList{} << QByteArray();
        QTest::newRow("basic from another unit")
            << 0 << 0xA2 << 0x22 << basic << Red << "--------" << QStringList{} << QByteArray();
        QTest::newRow("macro data received")
            << 1 << 0xA4 << 0x21 << macro << Green << "--O-----" << QStringList{"Data received for 160 on Radio 1"}
            << QByteArray("30000008");
        QTest::newRow("macro data written")
            << 1 << 0xA5 << 0x21 << macro << Green << "--O-----"
            << QStringList{"Configuration for 160 on Radio 1 updated"} << QByteArray("30000008");
        // Nine bytes is one short of the two header bytes plus eight digits, so the whole reply is
        // dropped, LED included.
        QTest::newRow("macro data of 9 bytes")
            << 1 << 0xA4 << 0x21 << macro.left(9) << Red << "--------" << QStringList{} << QByteArray();
        // Radio numbers outside 1..4 and band numbers outside 1..12 store nothing and log nothing,
        // yet the LED turns green.
        QTest::newRow("macro data for radio 0")
            << 1 << 0xA4 << 0x21 << Bytes({0, 1}) + "30000008" << Green << "--------" << QStringList{} << QByteArray();
        QTest::newRow("macro data for radio 5")
            << 1 << 0xA4 << 0x21 << Bytes({5, 1}) + "30000008" << Green << "--------" << QStringList{} << QByteArray();
        QTest::newRow("macro data for band 0")
            << 1 << 0xA4 << 0x21 << Bytes({1, 0}) + "30000008" << Green << "--------" << QStringList{} << QByteArray();
        QTest::newRow("macro data for band 13")
            << 1 << 0xA5 << 0x21 << Bytes({1, 13}) + "30000008" << Green << "--------" << QStringList{} << QByteArray();
        QTest::newRow("macro data for radio 255") << 1 << 0xA4 << 0x21 << Bytes({255, 1}) + "30000008" << Green
                                                  << "--------" << QStringList{} << QByteArray();
        // Unlike basic data, bad digits do not drop the record: each is stored as 0, meaning no
        // antenna, and the other digits are kept.
        QTest::newRow("macro data, bad digits stored as none")
            << 1 << 0xA4 << 0x21 << Bytes({1, 1}) + "9A000008" << Green << "--------"
            << QStringList{"Data received for 160 on Radio 1"} << QByteArray("00000008");
        QTest::newRow("macro data from another unit")
            << 1 << 0xA4 << 0x25 << macro << Red << "--------" << QStringList{} << QByteArray();
        // An unknown command from the right unit, and a link-state packet, change nothing, not
        // even the LED.
        QTest::newRow("another command of the unit")
            << 0 << 0xA6 << 0x21 << basic << Red << "--------" << QStringList{} << QByteArray();
        QTest::newRow("link state packet")
            << 0 << 0x01 << 0x00 << QByteArray(1, char(3)) << Red << "--------" << QStringList{} << QByteArray();
    }
    void replies()
    {
        QFETCH(int, mode);
        QFETCH(int, cmd);
        QFETCH(int, source);
        QFETCH(QByteArray, data);
        QFETCH(TColor, led);
        QFETCH(QString, tiles);
        QFETCH(QStringList, log);
        QFETCH(QByteArray, stored);
        Open(mode);
        auto &A = fmSwitchConfig->AntennaAssign;
        // This entry is not on show: every tile is normal before the reply, so any orange tile
        // afterwards comes from the reply.
        A[1][1][1] = 7;
        const auto before = A;
        QCOMPARE(Tiles(), QString("--------"));
        QCOMPARE(D()->ledSwitch->Color(), Red);

        fmMain->HandlePacket(Reply(cmd, source, data));

        QCOMPARE(D()->ledSwitch->Color(), led);
        QCOMPARE(Tiles(), tiles);
        QCOMPARE(LogLines(), log);
        // Replies never cause a request to be written.
        QVERIFY(Requests().isEmpty());
        // The expected table is the prior copy with the stored digits laid in: along bands for
        // basic (radio 1, macro 1), along macros for advanced (radio 1, band 1). For basic data
        // starting with '3', expected[1][1][1] becomes 3 in place of the 7.
        auto expected = before;
        for (int i = 0; i < stored.size(); ++i) {
            if (mode == 0)
                expected[1][i + 1][1] = stored[i] - '0';
            else
                expected[1][1][i + 1] = stored[i] - '0';
        }
        // Every radio, band and macro is compared, so a write to any other entry fails and names
        // its index.
        for (int r = 1; r <= 4; ++r)
            for (int b = 1; b <= 12; ++b)
                for (int m = 1; m <= 8; ++m)
                    QVERIFY2(A[r][b][m] == expected[r][b][m], qPrintable(QString("[%1,%2,%3]").arg(r).arg(b).arg(m)));
    }

    void macroDataForAnotherSelectionIsStoredSilently()
    {
        Open(1);
        // Radio 3, band 2 is not the current selection (radio 1, band 1 after Open), so the data
        // is stored with no log line and no tile change.
        fmMain->HandlePacket(Reply(0xA4, 0x21, Bytes({3, 2}) + "12345678"));
        QVERIFY(LogLines().isEmpty());
        QCOMPARE(Tiles(), QString("--------"));
        for (int m = 1; m <= 8; ++m)
            QCOMPARE(fmSwitchConfig->AntennaAssign[3][2][m], m);
        // Shown once that radio and band are chosen.
        Choose(D()->lbRadio, 2);
        Choose(D()->lbBands, 1);
        D()->lbMacros->setCurrentRow(4);
        fmSwitchConfig->lbMacrosClick();
        QCOMPARE(Tiles(), QString("----O---"));
    }

    void macroDataLogNamesTheBand()
    {
        Open(1);
        // Row 4 is band 5, which the log names 40; row 1 is Radio 2.
        Choose(D()->lbRadio, 1);
        Choose(D()->lbBands, 4);
        fmMain->HandlePacket(Reply(0xA4, 0x21, Bytes({2, 5}) + "00000000"));
        fmMain->HandlePacket(Reply(0xA5, 0x21, Bytes({2, 5}) + "00000000"));
        QCOMPARE(LogLines(),
                 (QStringList{"Data received for 40 on Radio 2", "Configuration for 40 on Radio 2 updated"}));
    }

    void repliesAreHandledWhileClosed()
    {
        Open(0);
        fmSwitchConfig->hide();
        // The first digit is 1, for band 1, so antenna 1 is stored for radio 1, macro 1 even while
        // the dialog is hidden.
        fmMain->HandlePacket(Reply(0xA2, 0x21, "100000000000"));
        QCOMPARE(D()->ledSwitch->Color(), Green);
        QCOMPARE(LogLines(), QStringList{"Basic configuration received"});
        QCOMPARE(fmSwitchConfig->AntennaAssign[1][1][1], 1);
        // The next opening starts red, keeping the log.
        fmSwitchConfig->SetMode(0);
        fmSwitchConfig->show();
        QCOMPARE(D()->ledSwitch->Color(), Red);
        QCOMPARE(LogLines(), QStringList{"Basic configuration received"});
    }

    // --- tiles ---

    void tapsAssignMoveAndClear()
    {
        Open(1);
        auto &btn = fmSwitchConfig->AntennaBtn;
        // A tap assigns the tile, a tap on another tile moves the assignment, and a tap on the
        // assigned tile clears it back to 0.
        Tap(btn[3]);
        QCOMPARE(Tiles(), QString("--O-----"));
        QCOMPARE(fmSwitchConfig->AntennaAssign[1][1][1], 3);
        Tap(btn[6]);
        QCOMPARE(Tiles(), QString("-----O--"));
        Tap(btn[6]);
        QCOMPARE(Tiles(), QString("--------"));
        QCOMPARE(fmSwitchConfig->AntennaAssign[1][1][1], 0);
        // The entry of the chosen radio, band and macro.
        Choose(D()->lbRadio, 3);
        Choose(D()->lbBands, 2);
        // Radio row 3, band row 2 and macro row 7 are radio 4, band 3 and macro 8.
        D()->lbMacros->setCurrentRow(7);
        fmSwitchConfig->lbMacrosClick();
        Tap(btn[8]);
        QCOMPARE(fmSwitchConfig->AntennaAssign[4][3][8], 8);
        // The two reads come from the radio and band choices; lbMacrosClick and the tap add none.
        QVERIFY(Requests().size() == 2); // the two reads; a tap sends nothing
    }

    void basicTapEditsRadioOneMacroOne()
    {
        Open(1);
        Choose(D()->lbRadio, 2);
        D()->lbMacros->setCurrentRow(5);
        fmSwitchConfig->lbMacrosClick();
        // Switching to basic resets the selections, so band row 3 is band 4 for radio 1, macro 1,
        // whatever advanced mode had chosen.
        fmSwitchConfig->SetMode(0);
        Choose(D()->lbBands, 3);
        Tap(fmSwitchConfig->AntennaBtn[2]);
        QCOMPARE(fmSwitchConfig->AntennaAssign[1][4][1], 2);
        QCOMPARE(fmSwitchConfig->AntennaAssign[3][4][6], 0);
        Requests();
        fmSwitchConfig->btnSaveClick();
        // The frame differs from the empty-table Save in requestFrames only because band 4 now
        // holds antenna 2; radio 3, macro 6 is not sent.
        QCOMPARE(Requests(), QByteArrayList{"[R21T09H303030323030303030303030]\r"});
    }

    void macroListFromTheBandsNames()
    {
        Open(1, "[Main]\nMacroMode=1\n[Macros-80]\nName1=Beam\nName3=\n");
        // Band row 1 is band 2, whose macros are listed from [Macros-80]; an empty name falls back
        // to "Macro 3" just as a missing one does.
        MacroTable[2][3].Name.clear(); // an empty name, as the macro dialog can leave it
        Choose(D()->lbBands, 1);
        QCOMPARE(D()->lbMacros->count(), 8);
        QCOMPARE(D()->lbMacros->item(0)->text(), QString("Beam"));
        QCOMPARE(D()->lbMacros->item(1)->text(), QString("Macro 2"));
        QCOMPARE(D()->lbMacros->item(2)->text(), QString("Macro 3"));
        // Choosing a band puts the macro selection back on the first entry.
        QCOMPARE(D()->lbMacros->currentRow(), 0);
        QCOMPARE(fmSwitchConfig->Item, 1);
    }

    // --- naming by hold ---

    void holdNamesTheAntenna_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("prompted");
        QTest::addColumn<bool>("renamed");
        // Ten ticks is the hold threshold: after nine the release still counts as a tap and no
        // prompt opens.
        QTest::newRow("9 ticks: a tap") << 9 << int(mrOk) << false << false;
        QTest::newRow("10 ticks, OK") << 10 << int(mrOk) << true << true;
        QTest::newRow("10 ticks, cancelled") << 10 << int(mrCancel) << true << false;
    }
    void holdNamesTheAntenna()
    {
        QFETCH(int, ticks);
        QFETCH(int, result);
        QFETCH(bool, prompted);
        QFETCH(bool, renamed);
        Open(1, "[Switch-2]\nAntenna-4=Dipole\n");
        // One Next moves to unit 2, whose names come from [Switch-2]; the caption check proves
        // they were loaded.
        emit D()->udUnitId->OnClick(D()->udUnitId, btNext);
        QCOMPARE(fmSwitchConfig->AntennaBtn[4]->Caption(), QString("Dipole"));
        if (prompted) {
            auto seen = AnswerName("Yagi", result);
            Hold(fmSwitchConfig->AntennaBtn[4], ticks);
            QVERIFY(seen->Shown);
            QCOMPARE(seen->Prompt, QString("Enter name for Antenna 4:"));
            QCOMPARE(seen->Default, QString("Dipole"));
            // A hold that prompts does not also assign on release.
            QCOMPARE(fmSwitchConfig->AntennaAssign[1][1][1], 0); // no tap
        } else {
            TestSupport::TPromptWatch watch;
            Hold(fmSwitchConfig->AntennaBtn[4], ticks);
            QVERIFY(!watch.Opened);
            QCOMPARE(fmSwitchConfig->AntennaAssign[1][1][1], 4);
        }
        const QString name = renamed ? "Yagi" : "Dipole";
        QCOMPARE(fmSwitchConfig->AntennaBtn[4]->Caption(), name);
        // The name goes to the current unit's section and to AntennaNames for that unit; unit 1's
        // section never gets the key.
        QCOMPARE(TIniFile(IniFileName).ReadString("Switch-2", "Antenna-4", "?"), name);
        QCOMPARE(AntennaNames[2][4], name);
        QCOMPARE(TIniFile(IniFileName).ReadString("Switch-1", "Antenna-4", "?"), QString("?"));
    }

    void aRenameSurvivesTheMacroDialogsSave()
    {
        Open(0);
        CurrentSwitch = 1;
        AnswerName("Vertical", mrOk);
        Hold(fmSwitchConfig->AntennaBtn[2], 10);
        // SaveMacros writes the settings too; the check proves it keeps the name set by hold
        // rather than writing an older one.
        TfmMacros::SaveMacros();
        QCOMPARE(TIniFile(IniFileName).ReadString("Switch-1", "Antenna-2", "?"), QString("Vertical"));
    }

    // --- Copy, Clear, Defaults ---

    void confirmedActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        const QString copy = "This will copy all macros from Radio 1 to current radio for current band";
        const QString clear = "This will clear all antenna assignments for current band";
        const QString defaults = "This will set all antenna data to defaults";
        QTest::newRow("Copy, yes") << "copy" << int(mrYes) << copy << "Proceed?";
        QTest::newRow("Copy, no") << "copy" << int(mrNo) << copy << "Proceed?";
        QTest::newRow("Clear, yes") << "clear" << int(mrYes) << clear << "Proceed?";
        QTest::newRow("Clear, no") << "clear" << int(mrNo) << clear << "Proceed?";
        // Defaults asks "Proceed" without a question mark, unlike Copy and Clear.
        QTest::newRow("Defaults, yes") << "defaults" << int(mrYes) << defaults << "Proceed";
        QTest::newRow("Defaults, no") << "defaults" << int(mrNo) << defaults << "Proceed";
    }
    void confirmedActions()
    {
        QFETCH(QString, action);
        QFETCH(int, answer);
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        Open(1);
        auto &A = fmSwitchConfig->AntennaAssign;
        for (int m = 1; m <= 8; ++m) {
            A[1][3][m] = m;         // radio 1, band 75
            A[2][3][m] = 9 - m;     // radio 2, band 75
            A[2][4][m] = 1 + m % 8; // radio 2, band 60: never touched
        }
        // Rows 1 and 2 are radio 2 and band 3 (75), the entry Copy and Clear act on; the drain
        // drops the reads these choices sent.
        Choose(D()->lbRadio, 1);
        Choose(D()->lbBands, 2);
        Requests();
        const auto before = A;
        // Registered before the click, since each action opens the confirmation modally.
        auto asked = AnswerConfirm(answer);
        if (action == "copy")
            fmSwitchConfig->btnCopyClick();
        else if (action == "clear")
            fmSwitchConfig->btnClearMacrosClick();
        else
            fmSwitchConfig->btnDefaultsClick();
        QVERIFY(asked->Shown);
        QCOMPARE(asked->Line1, line1);
        QCOMPARE(asked->Line2, line2);

        auto expected = before;
        // Copy replaces radio 2's band with radio 1's whole band and Clear zeroes all eight
        // macros; Defaults leaves the table alone and only sends its request and log line.
        if (answer == mrYes && action == "copy")
            expected[2][3] = before[1][3];
        if (answer == mrYes && action == "clear")
            expected[2][3].Fill(0);
        for (int r = 1; r <= 4; ++r)
            for (int b = 1; b <= 12; ++b)
                for (int m = 1; m <= 8; ++m)
                    QVERIFY2(A[r][b][m] == expected[r][b][m], qPrintable(QString("[%1,%2,%3]").arg(r).arg(b).arg(m)));
        const bool defaults = action == "defaults" && answer == mrYes;
        QCOMPARE(Requests(), defaults ? QByteArrayList{"[R21T08H]\r"} : QByteArrayList{});
        QCOMPARE(LogLines(), defaults ? QStringList{"Setting defaults....."} : QStringList{});
        // The shown macro 1 of radio 2 on 75: 8, 1 after a copy, none after a clear.
        const QString tiles = answer != mrYes || action == "defaults" ? "-------O"
                              : action == "copy"                      ? "O-------"
                                                                      : "--------";
        QCOMPARE(Tiles(), tiles);
    }

    void copyOnRadioOneChangesNothing()
    {
        Open(1);
        auto &A = fmSwitchConfig->AntennaAssign;
        for (int m = 1; m <= 8; ++m)
            A[1][1][m] = m;
        // Radio 1 is the selection after Open, so copying from radio 1 onto itself must leave all
        // eight macros as they were.
        const auto before = A[1][1];
        AnswerConfirm(mrYes);
        fmSwitchConfig->btnCopyClick();
        for (int m = 1; m <= 8; ++m)
            QCOMPARE(A[1][1][m], before[m]);
    }

    // --- a list without a selection ---

    void noSelectionIndexesNothing_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("radio") << "radio";
        QTest::newRow("band") << "band";
        QTest::newRow("macro") << "macro";
    }
    void noSelectionIndexesNothing()
    {
        QFETCH(QString, list);
        Open(1);
        auto &A = fmSwitchConfig->AntennaAssign;
        // Radio 1, band 1 is filled with 5, so any write to it shows in the comparison below.
        A[1][1].Fill(5);
        const auto before = A;
        QListWidget *lb = list == "radio" ? D()->lbRadio : list == "band" ? D()->lbBands : D()->lbMacros;
        // Row -1 leaves the list with no current item; each action below then runs with that list
        // unset.
        Choose(lb, -1);
        if (list == "macro")
            fmSwitchConfig->lbMacrosClick();
        Requests();
        Tap(fmSwitchConfig->AntennaBtn[3]);
        fmSwitchConfig->btnSaveClick();
        fmSwitchConfig->btnReloadClick();
        AnswerConfirm(mrYes);
        fmSwitchConfig->btnCopyClick();
        AnswerConfirm(mrYes);
        fmSwitchConfig->btnClearMacrosClick();
        fmSwitchConfig->ShowAssignment();
        // Clear needs no macro: without one it still empties the band.
        auto expected = before;
        if (list == "macro")
            expected[1][1].Fill(0);
        for (int r = 1; r <= 4; ++r)
            for (int b = 1; b <= 12; ++b)
                for (int m = 1; m <= 8; ++m)
                    QCOMPARE(A[r][b][m], expected[r][b][m]);
        QCOMPARE(Tiles(), QString("--------"));
        // Save and Reload need a radio and a band; the macro is not part of them.
        QCOMPARE(Requests().size(), list == "macro" ? 2 : 0);
        // With no band chosen, the macro list still shows its default names.
        if (list == "band")
            QCOMPARE(D()->lbMacros->item(0)->text(), QString("Macro 1"));
    }

    // --- unit ---

    void unitArrows()
    {
        Open(0, "[Switch-5]\nAntenna-1=Beverage\n");
        // A poll answer and a defaults reply from unit 1 turn the LED green before the arrows are
        // used.
        fmMain->HandlePacket(Reply(0x82, 0x21, {}));
        fmMain->HandlePacket(Reply(0xA1, 0x21, {}));
        QCOMPARE(D()->ledSwitch->Color(), Green);
        DialogTicks(3); // a poll went out; the next is 24 ticks away
        // Prev at unit 1 stays on 1, yet still resets the LED to red and writes nothing to the
        // log.
        emit D()->udUnitId->OnClick(D()->udUnitId, btPrev);
        QCOMPARE(fmSwitchConfig->UnitNo, 1);
        QCOMPARE(D()->ledSwitch->Color(), Red);
        QVERIFY(LogLines().isEmpty());
        for (int i = 0; i < 5; ++i)
            emit D()->udUnitId->OnClick(D()->udUnitId, btNext);
        QCOMPARE(fmSwitchConfig->UnitNo, 5);
        QCOMPARE(D()->edUnitId->text(), QString("RX"));
        QCOMPARE(fmSwitchConfig->SwitchAddress(), std::uint8_t(0x25));
        // Names come from [Switch-5]; a missing one falls back to "Antenna n".
        QCOMPARE(fmSwitchConfig->AntennaBtn[1]->Caption(), QString("Beverage"));
        QCOMPARE(fmSwitchConfig->AntennaBtn[2]->Caption(), QString("Antenna 2"));
        // The new unit is polled on the next tick.
        QCOMPARE(DialogTicks(1).first(), QByteArrayList{"[R25T03H00]\r"});
        emit D()->udUnitId->OnClick(D()->udUnitId, btPrev);
        // Unit 4 is shown as its number, unlike unit 5.
        QCOMPARE(D()->edUnitId->text(), QString("4"));
        // Only the unit configured counts.
        fmMain->HandlePacket(Reply(0x82, 0x25, {}));
        QCOMPARE(D()->ledSwitch->Color(), Red);
        fmMain->HandlePacket(Reply(0x82, 0x24, {}));
        QCOMPARE(D()->ledSwitch->Color(), Green);
    }

    // --- timer ---

    void pollEveryTwentyFiveTicksWhileShown()
    {
        Open(0);
        const auto ticks = DialogTicks(80);
        // Polls go out on ticks 1, 26, 51 and 76: the first tick after opening polls, then every
        // 25th, and nothing else is written.
        QCOMPARE(TicksOf(ticks, "[R21T03H00]\r"), (QList<int>{1, 26, 51, 76}));
        int frames = 0;
        for (const QByteArrayList &t : ticks)
            frames += int(t.size());
        QCOMPARE(frames, 4);
        // While hidden, the dialog writes nothing over 60 ticks.
        fmSwitchConfig->hide();
        for (const QByteArrayList &t : DialogTicks(60))
            QVERIFY(t.isEmpty());
    }

    void ledTimesOutOnTick301()
    {
        Open(0);
        fmMain->HandlePacket(Reply(0x82, 0x21, {}));
        // The reply loads 300 ticks; after 300 calls the count is at 0 but the LED is still green,
        // and only tick 301 turns it red.
        for (int i = 0; i < 300; ++i)
            fmSwitchConfig->Timer1Timer();
        QCOMPARE(fmSwitchConfig->Link.LinkTimeout, 0);
        QCOMPARE(D()->ledSwitch->Color(), Green);
        fmSwitchConfig->Timer1Timer();
        QCOMPARE(D()->ledSwitch->Color(), Red);
        // A reply reloads the full time.
        fmMain->HandlePacket(Reply(0x82, 0x21, {}));
        QCOMPARE(fmSwitchConfig->Link.LinkTimeout, 300);
    }

    void nothingCountsWhileClosed()
    {
        Open(0);
        fmMain->HandlePacket(Reply(0x82, 0x21, {}));
        fmSwitchConfig->hide();
        emit fmSwitchConfig->AntennaBtn[1]->OnMouseDown(fmSwitchConfig->AntennaBtn[1]);
        // While hidden, neither the link time-out nor the hold count moves: after 400 ticks both
        // keep their loaded 300 and 10, and the LED stays green.
        for (int i = 0; i < 400; ++i)
            fmSwitchConfig->Timer1Timer();
        QCOMPARE(fmSwitchConfig->Link.LinkTimeout, 300);
        QCOMPARE(fmSwitchConfig->Link.HoldTicks, 10);
        QCOMPARE(D()->ledSwitch->Color(), Green);
    }

    void creationLook()
    {
        // Started without Open, so the dialog and its timer are checked as created.
        Start("[Main]\nAppWidth=1024\n");
        QVERIFY(HasScheme(D()->btnSave, SchemeWhiteBlue));
        QVERIFY(HasScheme(D()->btnReload, SchemeWhiteBlue));
        QVERIFY(HasScheme(D()->btnDefaults, SchemeRed));
        for (int i = 1; i <= 8; ++i) {
            QVERIFY(HasScheme(fmSwitchConfig->AntennaBtn[i], SchemeNormal));
            QCOMPARE(fmSwitchConfig->AntennaBtn[i]->Tag(), i);
        }
        QCOMPARE(D()->gbAntennas->font().pointSize(), 12);
        QCOMPARE(D()->RxMemo->font().pointSize(), 10);
        QCOMPARE(fmSwitchConfig->windowTitle(), QString("Antenna Switch Configuration"));
        QCOMPARE(D()->gbAntennas->title(), QString("Antennas  (Press and hold to set name)"));
        // The timer runs at 100 ms from creation; every other test stops it so that its ticks are
        // explicit calls.
        QVERIFY(fmSwitchConfig->Timer1.isActive());
        QCOMPARE(fmSwitchConfig->Timer1.interval(), 100);
    }
};

QTEST_MAIN(TestSwitchConfig)
#include "tst_switchconfig.moc"
