// The universal-controller dialog against a recording port and injected
// packets: unit tile and poll, channel tiles, type lists and arrows, the
// channel record of Save and Load with their reply waits, and both LEDs.
#include "console/tst_poll_fixture.h"
#include "prompts/Notifier.h"
#include "setup/UniControl.h"
#include "support/TickDriver.h"
#include "ui_TfmNotifier.h"
#include "ui_TfmUniController.h"
#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace PollFixture;

namespace {

Ui::TfmUniController *W()
{
    // Gives the tests the dialog's generated form, so they can reach its buttons and LEDs.
    return fmUniController->ui.get();
}

// Closes every notice that opens while it lives, as its own timer would,
// and keeps the messages.
struct NoticeWatch {
    // Holds the text of each notice's label, in the order the notices came up.
    QStringList Shown;
    QTimer Timer;
    NoticeWatch()
    {
        // With interval 0 the check runs on each pass of the event loop, including the loop a
        // modal notice runs itself. So a notice opened inside a blocking click is caught before
        // that click returns.
        Timer.setInterval(0);
        QObject::connect(&Timer, &QTimer::timeout, &Timer, [this]() {
            // Any other modal window, such as a confirmation, is left alone; only a visible
            // notifier on top is read and closed.
            if (QApplication::activeModalWidget() != fmNotifier || !fmNotifier->isVisible())
                return;
            Shown.append(fmNotifier->ui->Label1->text());
            // The notifier's own timer is stopped and its slot is called by hand until the notice
            // hides. The test then does not sit through the notice's real delay, and the timer
            // does not fire again afterwards.
            fmNotifier->Timer1.stop();
            while (fmNotifier->isVisible())
                fmNotifier->Timer1Timer();
        });
        Timer.start();
    }
};

// The notice text a written channel record must bring up, and only when the chosen unit replies.
const QString Updated = "Channel configuration updated";

// Picks type t in channel c's list with a click on its line.
void PickType(int c, int t)
{
    // Clicks the centre of the item's rectangle through the viewport, so the selection changes by
    // a mouse event as an operator's would. Keyboard selection is exercised separately with
    // setCurrentRow.
    QListWidget *list = fmUniController->ControllerLists[c];
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(t)).center());
}

// Clicks channel c's unit arrows `times` times. btNext is the up button. The dialog keeps the
// result between 1 and 6 and ignores the arrows for "None".
void UnitArrow(int c, TUDBtnType button, int times = 1)
{
    TUpDown *ud = fmUniController->AddrArrows[c];
    for (int i = 0; i < times; ++i)
        (button == btNext ? ud->UpButton() : ud->DownButton())->click();
}

// One click on channel c's type arrows. btNext is the up button, which moves the selection toward
// the first line ("None"); btPrev moves toward the last.
void TypeArrow(int c, TUDBtnType button)
{
    TUpDown *ud = fmUniController->ControllerArrows[c];
    (button == btNext ? ud->UpButton() : ud->DownButton())->click();
}

int Unit(int c)
{
    // The unit is read straight from the spin box, so a value typed past the arrows' range shows
    // as typed.
    return fmUniController->AddrEdits[c]->value();
}

bool UnitShown(int c)
{
    // isHidden reflects the group's own flag, so the answer does not depend on whether the dialog
    // itself is on screen.
    return !fmUniController->AddrGroups[c]->isHidden();
}

// Type, unit and whether the unit group shows, for channels 1 to 4, as
// "type/unit" with a trailing "*" for a hidden unit group.
QString Channels()
{
    // For example "0/1* 3/4 0/1* 5/6": channel 2 has type 3 with unit 4, channel 4 has type 5 with
    // unit 6, and the "None" channels hide their unit group.
    QStringList out;
    for (int c = 1; c <= 4; ++c)
        out.append(QString("%1/%2%3").arg(fmUniController->ChannelType(c)).arg(Unit(c)).arg(UnitShown(c) ? "" : "*"));
    return out.join(' ');
}

// Builds a channel-record packet from the given source and hands it straight to the main form's
// packet handler, bypassing the port. Values above 127 still fit because each is cast to char.
void Record(std::uint8_t source, const QList<int> &bytes)
{
    TNetPacket p;
    p.Cmd = TfmUniController::CmdChannelRecord;
    p.Source = source;
    for (int b : bytes)
        p.Data.append(char(b));
    fmMain->HandlePacket(p);
}

// Two upper-case hex digits per byte. For example {1, 6, 0, 0, 2, 1, 0, 0} gives
// "0106000002010000", the text a frame or reply line carries.
QByteArray Hex(const QList<int> &bytes)
{
    QByteArray out;
    for (int b : bytes)
        out += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
    return out;
}

} // namespace

class TestUniController : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Start("");
        // The waits below count the ticks of the driver only.
        fmComm->Timer1.stop();
    }
    void cleanup() { Stop(); }

    void creation()
    {
        QCOMPARE(fmUniController->windowTitle(), QString("Configure Universal Controller"));
        // Unit 1 maps to address 0xD1; the frames below show unit n as "RDn".
        QCOMPARE(fmUniController->UnitNo, 1);
        QCOMPARE(W()->btnAddress->Caption(), QString("1"));
        QCOMPARE(fmUniController->ControllerAddress(), std::uint8_t(0xD1));
        for (int c = 1; c <= 4; ++c) {
            QListWidget *list = fmUniController->ControllerLists[c];
            QStringList names;
            for (int i = 0; i < list->count(); ++i)
                names.append(list->item(i)->text());
            QCOMPARE(names, (QStringList{"None", "QZ 4-Square", "QZ Torvane", "QZ Torvane II", "QZ Dual Verticals",
                                         "ComTek 4-Square", "ComTek-Stack-2"}));
            QVERIFY(list->item(0)->isSelected());
            QCOMPARE(fmUniController->ChannelGroups[c]->isHidden(), c != 1);
            QVERIFY(HasScheme(fmUniController->ChannelButtons[c], c == 1 ? SchemeYellow : SchemeNormal));
        }
        // Every channel starts on "None" with unit 1 shown in the field but its unit group hidden.
        QCOMPARE(Channels(), QString("0/1* 0/1* 0/1* 0/1*"));
        QVERIFY(HasScheme(W()->btnAddress, SchemeNormal));
        QCOMPARE(W()->ledComm->Color(), TColor(0x0000FF));
        QCOMPARE(W()->ledSwitch->Color(), TColor(0x0000FF));
    }

    void openingSendsNothing()
    {
        PickType(2, 3);
        UnitArrow(2, btNext, 2);
        const QString before = Channels();
        // Drains the frames sent while the channels were set up, so the later check sees only what
        // opening the dialog sends.
        Requests();
        TestSupport::AnswerNextModal([](QWidget *w) {
            QCOMPARE(w, static_cast<QWidget *>(fmUniController));
            W()->btnCancel->click();
        });
        // Cancel ends the modal run with mrClose, and neither the channels nor the unit change.
        QCOMPARE(fmUniController->ShowModal(), int(mrClose));
        QVERIFY(Requests().isEmpty());
        QCOMPARE(Channels(), before);
        QCOMPARE(fmUniController->UnitNo, 1);
    }

    void unitTileWrapsAndPolls()
    {
        Requests();
        QByteArrayList frames;
        QStringList captions;
        // Eight taps from unit 1 go up to 7 and then wrap to 1. Each tap sends one poll frame
        // "[RDnT03H00]\r" for the new unit.
        for (int i = 0; i < 8; ++i) {
            // A poll answer lights the LED; the next unit change puts it out.
            fmMain->HandlePacket(Packet(0xA0, fmUniController->ControllerAddress(), {}));
            QCOMPARE(W()->ledSwitch->Color(), TColor(0x00FF00));
            Tap(W()->btnAddress);
            QCOMPARE(W()->ledSwitch->Color(), TColor(0x0000FF));
            captions.append(W()->btnAddress->Caption());
            frames += Requests();
        }
        QCOMPARE(captions, (QStringList{"2", "3", "4", "5", "6", "7", "1", "2"}));
        QCOMPARE(frames, (QByteArrayList{"[RD2T03H00]\r", "[RD3T03H00]\r", "[RD4T03H00]\r", "[RD5T03H00]\r",
                                         "[RD6T03H00]\r", "[RD7T03H00]\r", "[RD1T03H00]\r", "[RD2T03H00]\r"}));
    }

    void unitChangeKeepsTheChannels()
    {
        // The first four bytes are the channel types and the last four their units. This record
        // gives "1/2 6/1 0/0* 0/0*", since a "None" channel shows unit 0 with its group hidden.
        Record(0xD1, {1, 6, 0, 0, 2, 1, 0, 0});
        Tap(W()->btnAddress);
        QCOMPARE(Channels(), QString("1/2 6/1 0/0* 0/0*"));
        // Records of the unit left behind no longer count.
        Record(0xD1, {2, 2, 2, 2, 3, 3, 3, 3});
        QCOMPARE(Channels(), QString("1/2 6/1 0/0* 0/0*"));
        Record(0xD2, {2, 2, 2, 2, 3, 3, 3, 3});
        QCOMPARE(Channels(), QString("2/3 2/3 2/3 2/3"));
    }

    void channelTiles()
    {
        // Only channel 3's group opens and only its tile turns yellow; channel 1, open at start,
        // closes.
        Tap(W()->btnChannel3);
        for (int c = 1; c <= 4; ++c) {
            QCOMPARE(fmUniController->ChannelGroups[c]->isHidden(), c != 3);
            QVERIFY(HasScheme(fmUniController->ChannelButtons[c], c == 3 ? SchemeYellow : SchemeNormal));
        }
    }

    void typeChoiceSetsTheUnit()
    {
        PickType(3, 2);
        // Choosing a type opens the unit group and sets the unit to 1.
        QCOMPARE(Channels(), QString("0/1* 0/1* 2/1 0/1*"));
        UnitArrow(3, btNext, 3);
        QCOMPARE(Unit(3), 4);
        // Choosing again, even the same type, starts the unit over.
        PickType(3, 2);
        QCOMPARE(Unit(3), 1);
        PickType(3, 0);
        // Choosing "None" sets the unit to 0 and hides the group, as a loaded record does.
        QCOMPARE(Channels(), QString("0/1* 0/1* 0/0* 0/1*"));
        // Moving the selection with the keyboard acts the same.
        fmUniController->ControllerLists[4]->setCurrentRow(5);
        QCOMPARE(Channels(), QString("0/1* 0/1* 0/0* 5/1"));
    }

    void unitArrowsStayInRange()
    {
        PickType(1, 1);
        UnitArrow(1, btNext, 9);
        // Nine up clicks from 1 stop at 6; nine down clicks stop at 1.
        QCOMPARE(Unit(1), 6);
        UnitArrow(1, btPrev, 9);
        QCOMPARE(Unit(1), 1);
        // Nothing for "None", even with a unit left in the field.
        fmUniController->AddrEdits[2]->setValue(4);
        UnitArrow(2, btNext);
        UnitArrow(2, btPrev);
        QCOMPARE(Unit(2), 4);
    }

    void typeArrows()
    {
        // btNext moves toward the first line, so from "None" the selection stays put, yet the unit
        // is still reset to 0.
        TypeArrow(2, btNext); // up from the first line: stays, unit 0
        QCOMPARE(Channels(), QString("0/1* 0/0* 0/1* 0/1*"));
        TypeArrow(2, btPrev);
        QCOMPARE(Channels(), QString("0/1* 1/1 0/1* 0/1*"));
        UnitArrow(2, btNext, 2);
        // One down from type 1 with unit 3 goes to type 2 and starts the unit over at 1.
        TypeArrow(2, btPrev);
        QCOMPARE(Channels(), QString("0/1* 2/1 0/1* 0/1*"));
        for (int i = 0; i < 8; ++i)
            TypeArrow(2, btPrev);
        // Eight more downs from type 2 stop on the last line, type 6.
        QCOMPARE(Channels(), QString("0/1* 6/1 0/1* 0/1*"));
        TypeArrow(2, btNext);
        QCOMPARE(Channels(), QString("0/1* 5/1 0/1* 0/1*"));
        // A list without a selection counts as "None"; the down arrow then
        // goes to the first controller type.
        fmUniController->ControllerLists[3]->clearSelection();
        QCOMPARE(fmUniController->ChannelType(3), 0);
        TypeArrow(3, btPrev);
        QCOMPARE(Channels(), QString("0/1* 5/1 1/1 0/1*"));
        QVERIFY(fmUniController->ControllerLists[3]->item(1)->isSelected());
    }

    void saveRecord_data()
    {
        // In each row the lists hold one value per channel, 1 to 4. The expected record is the
        // four types followed by the four units.
        QTest::addColumn<QList<int>>("types"); // -1: selection cleared
        QTest::addColumn<QList<int>>("upClicks");
        QTest::addColumn<QList<int>>("typed"); // typed into the unit field after, -1: nothing
        QTest::addColumn<QList<int>>("record");
        QTest::newRow("the example") << QList<int>{1, 6, 0, 0} << QList<int>{1, 0, 0, 0} << QList<int>{-1, -1, -1, -1}
                                     << QList<int>{1, 6, 0, 0, 2, 1, 0, 0};
        // Channel 1 is on "None" with 5 typed in, channel 3 on "None" with 3, and both still go
        // out as unit 0. Channel 2, type 2, keeps its starting unit 1.
        QTest::newRow("None saved with unit 0") << QList<int>{0, 2, 0, 0} << QList<int>{0, 0, 0, 0}
                                                << QList<int>{5, -1, 3, -1} << QList<int>{0, 2, 0, 0, 0, 1, 0, 0};
        // Nine clicks clamp channel 1 at 6, and five clicks from 1 reach 6 on channel 4, giving
        // units 6, 1, 3, 6.
        QTest::newRow("arrows stop at 6") << QList<int>{4, 5, 3, 2} << QList<int>{9, 0, 2, 5}
                                          << QList<int>{-1, -1, -1, -1} << QList<int>{4, 5, 3, 2, 6, 1, 3, 6};
        // A typed 9 or 200 goes into the record unchanged, although the arrows never pass 6.
        QTest::newRow("a typed unit goes as typed")
            << QList<int>{3, 0, 0, 1} << QList<int>{0, 0, 0, 0} << QList<int>{9, -1, -1, 200}
            << QList<int>{3, 0, 0, 1, 9, 0, 0, 200};
        // A cleared list saves as type 0 with unit 0, whatever was typed into its unit field.
        QTest::newRow("no selection counts as None") << QList<int>{-1, 1, -1, 6} << QList<int>{0, 0, 0, 0}
                                                     << QList<int>{4, -1, 2, -1} << QList<int>{0, 1, 0, 6, 0, 1, 0, 1};
    }
    void saveRecord()
    {
        QFETCH(QList<int>, types);
        QFETCH(QList<int>, upClicks);
        QFETCH(QList<int>, typed);
        QFETCH(QList<int>, record);
        for (int c = 1; c <= 4; ++c) {
            if (types[c - 1] >= 0)
                PickType(c, types[c - 1]);
            else
                fmUniController->ControllerLists[c]->clearSelection();
            UnitArrow(c, btNext, upClicks[c - 1]);
            if (typed[c - 1] >= 0)
                fmUniController->AddrEdits[c]->setValue(typed[c - 1]);
        }
        // Drains the frames the setup sent before Save is pressed.
        Requests();
        NoticeWatch notices;
        // The driver counts ticks of the comm timer; OnTick receives each tick's number. Here the
        // unit's 0x3B reply is queued at tick 2, inside the first try.
        TickDriver driver(fmComm);
        driver.OnTick = [](int t) {
            if (t == 2)
                Port->Queue(ReplyLine(0x3B, 0xD1, ""));
        };
        // The click returns only after the reply wait is over, so the frame and notice checks
        // below see its whole outcome.
        W()->btnSave->click();
        // One frame: the reply ended the wait in its first try.
        QCOMPARE(Requests(), QByteArrayList{"[RD1T38H" + Hex(record) + "]\r"});
        QCOMPARE(notices.Shown, QStringList{Updated});
    }

    void writtenReplyFromAnotherUnit()
    {
        // Any 0x3B ends the link's wait, but only the chosen unit's reply
        // tells the operator the channels were written.
        NoticeWatch notices;
        TickDriver driver(fmComm);
        driver.OnTick = [](int t) {
            if (t == 1)
                Port->Queue(ReplyLine(0x3B, 0xD2, ""));
        };
        W()->btnSave->click();
        // A 0x3B from unit 2 ends the wait on tick 1 but brings up no notice. Neither does one
        // from unit 3, as the 20 ms wait shows.
        QCOMPARE(driver.Ticks, 1);
        fmMain->HandlePacket(Packet(0x3B, 0xD3, {}));
        QTest::qWait(20);
        QVERIFY(notices.Shown.isEmpty());
        fmMain->HandlePacket(Packet(0x3B, 0xD1, {}));
        QCOMPARE(notices.Shown, QStringList{Updated});
    }

    void loadFillsTheChannels_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QList<int>>("record");
        QTest::addColumn<QString>("channels");
        // Before the record: 3/4 on channel 2, 5/6 on channel 4.
        const QString before = "0/1* 3/4 0/1* 5/6";
        QTest::newRow("the example") << 0xD1 << QList<int>{1, 6, 0, 0, 2, 1, 0, 0} << "1/2 6/1 0/0* 0/0*";
        // Channel 2's type 7 lies past the list's last line (6), so channel 2 keeps 3/4 while the
        // other three channels are filled.
        QTest::newRow("byte 2 is 0x07") << 0xD1 << QList<int>{1, 7, 2, 0, 3, 9, 5, 0} << "1/3 3/4 2/5 0/0*";
        // No type fits, so no channel changes, units included.
        QTest::newRow("every type too high") << 0xD1 << QList<int>{7, 8, 0xFF, 0x80, 1, 1, 1, 1} << before;
        // A "None" channel takes the record's unit, 4 here, and hides it.
        QTest::newRow("None keeps the unit it is given")
            << 0xD1 << QList<int>{0, 0, 0, 0, 4, 0, 0, 0} << "0/4* 0/0* 0/0* 0/0*";
        QTest::newRow("seven bytes: ignored") << 0xD1 << QList<int>{1, 6, 0, 0, 2, 1, 0} << before;
        QTest::newRow("no bytes: ignored") << 0xD1 << QList<int>{} << before;
        // Only the first eight bytes are used; the trailing 7, 7 are dropped.
        QTest::newRow("more than eight: the first eight")
            << 0xD1 << QList<int>{2, 2, 2, 2, 1, 2, 3, 4, 7, 7} << "2/1 2/2 2/3 2/4";
        QTest::newRow("from another unit") << 0xD5 << QList<int>{1, 6, 0, 0, 2, 1, 0, 0} << before;
        QTest::newRow("from a relay driver") << 0x31 << QList<int>{1, 6, 0, 0, 2, 1, 0, 0} << before;
    }
    void loadFillsTheChannels()
    {
        QFETCH(int, source);
        QFETCH(QList<int>, record);
        QFETCH(QString, channels);
        PickType(2, 3);
        UnitArrow(2, btNext, 3);
        PickType(4, 5);
        UnitArrow(4, btNext, 5);
        QCOMPARE(Channels(), QString("0/1* 3/4 0/1* 5/6"));

        Requests();
        TickDriver driver(fmComm);
        // The record arrives at tick 3 from the row's source; the wait ends there whoever sent it.
        driver.OnTick = [&](int t) {
            if (t == 3)
                Port->Queue(ReplyLine(0x3A, std::uint8_t(source), Hex(record)));
        };
        NoticeWatch notices;
        W()->btnLoad->click();
        // Any 0x3A ends the wait; only the unit's own record is taken.
        QCOMPARE(Requests(), QByteArrayList{"[RD1T39H00]\r"});
        QCOMPARE(driver.Ticks, 3);
        QCOMPARE(Channels(), channels);
        QVERIFY(notices.Shown.isEmpty());
    }

    void retriesAndALateReply_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Load") << false;
        QTest::newRow("Save") << true;
    }
    void retriesAndALateReply()
    {
        QFETCH(bool, save);
        PickType(1, 2);
        // Channel 1 on type 2 with unit 1 gives "0200000001000000" in the Save frame.
        const QByteArray frame = save ? "[RD1T38H0200000001000000]\r" : "[RD1T39H00]\r";
        NoticeWatch notices;
        QList<int> writtenAt;
        {
            TickDriver driver(fmComm);
            Requests();
            (save ? W()->btnSave : W()->btnLoad)->click();
            // Without a reply the wait runs 32 ticks and sends the frame four times. In
            // replyOnTheThirdTry, a reply at tick 20 comes after the third send.
            QCOMPARE(driver.Ticks, 32);
            QCOMPARE(Requests(), QByteArrayList(4, frame));
        }
        // Once the wait gives up, the link is no longer waiting on an acknowledgement.
        QCOMPARE(fmComm->PendingAck, 0);
        QVERIFY(notices.Shown.isEmpty());
        QCOMPARE(Channels(), QString("2/1 0/1* 0/1* 0/1*"));

        // The reply that comes after the wait gave up still counts.
        Port->Feed(save ? ReplyLine(0x3B, 0xD1, "") : ReplyLine(0x3A, 0xD1, "0300000005000000"));
        QTest::qWait(20);
        QCOMPARE(notices.Shown, save ? QStringList{Updated} : QStringList{});
        QCOMPARE(Channels(), save ? QString("2/1 0/1* 0/1* 0/1*") : QString("3/5 0/0* 0/0* 0/0*"));
    }

    void replyOnTheThirdTry()
    {
        TickDriver driver(fmComm);
        driver.OnTick = [](int t) {
            if (t == 20)
                Port->Queue(ReplyLine(0x3A, 0xD1, "0100000003000000"));
        };
        Requests();
        W()->btnLoad->click();
        // Tick 20 falls after the third send and before the fourth, so three frames go out and the
        // wait ends on that tick.
        QCOMPARE(Requests(), QByteArrayList(3, "[RD1T39H00]\r"));
        QCOMPARE(driver.Ticks, 20);
        QCOMPARE(Channels(), QString("1/3 0/0* 0/0* 0/0*"));
    }

    void aSecondTapDuringTheWaitIsIgnored_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("Load") << false;
        QTest::newRow("Save") << true;
    }
    void aSecondTapDuringTheWaitIsIgnored()
    {
        QFETCH(bool, save);
        QPushButton *button = save ? W()->btnSave : W()->btnLoad;
        // With every channel on "None" the Save record is all zeros.
        const QByteArray frame = save ? "[RD1T38H0000000000000000]\r" : "[RD1T39H00]\r";
        Requests();
        {
            TickDriver driver(fmComm);
            driver.OnTick = [&](int t) {
                // From an event of its own, as a tap comes.
                if (t == 3 || t == 12)
                    QTimer::singleShot(0, &driver.Timer, [button]() { button->click(); });
            };
            button->click();
            // The taps at ticks 3 and 12 neither add frames nor stretch the wait: it still takes
            // 32 ticks and four sends.
            QCOMPARE(driver.Ticks, 32);
        }
        QCOMPARE(Requests(), QByteArrayList(4, frame));
        // Once the wait is over the button works again.
        TickDriver driver(fmComm);
        driver.OnTick = [save](int t) {
            if (t == 1)
                Port->Queue(ReplyLine(save ? 0x3B : 0x3A, 0xD1, "0000000000000000"));
        };
        NoticeWatch notices;
        button->click();
        // With the wait over and a reply at tick 1, a new click sends exactly one frame.
        QCOMPARE(Requests(), QByteArrayList{frame});
    }

    void networkLed_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QList<int>>("data");
        // Each row's colour is what ledComm must show after a 0x01 packet from that source with
        // that data.
        QTest::addColumn<int>("colour"); // -1: unchanged
        QTest::newRow("link: disconnected") << 0x00 << QList<int>{0} << 0x0000FF;
        QTest::newRow("link: connecting") << 0x00 << QList<int>{1} << 0x00FFFF;
        QTest::newRow("link: connected") << 0x00 << QList<int>{3} << 0x00FF00;
        QTest::newRow("a device: updating") << 0x55 << QList<int>{2} << 0xE09050;
        // Only the first data byte counts; the 7 after it does not.
        QTest::newRow("a device: disconnected") << 0x55 << QList<int>{0, 7} << 0x0000FF;
        QTest::newRow("the chosen unit: connected") << 0xD1 << QList<int>{3} << 0x00FF00;
        QTest::newRow("state 4") << 0x55 << QList<int>{4} << -1;
        // State 4 or a missing byte leaves the LED as it was.
        QTest::newRow("no data byte") << 0x55 << QList<int>{} << -1;
    }
    void networkLed()
    {
        QFETCH(int, source);
        QFETCH(QList<int>, data);
        QFETCH(int, colour);
        // An odd starting colour, so "unchanged" cannot be mistaken for any state's colour.
        const TColor start = 0x123456;
        W()->ledComm->setColor(start);
        W()->ledSwitch->setColor(start);
        TNetPacket p = Packet(0x01, std::uint8_t(source), {});
        for (int b : data)
            p.Data.append(char(b));
        fmMain->HandlePacket(p);
        QCOMPARE(W()->ledComm->Color(), colour < 0 ? start : TColor(colour));
        // The 0x01 state packet never touches the controller LED, even when it comes from unit 1's
        // address.
        QCOMPARE(W()->ledSwitch->Color(), start);
    }

    void controllerLed_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("colour");
        QTest::newRow("disconnected") << 0 << 0x0000FF;
        QTest::newRow("connecting") << 1 << 0x00FFFF;
        // In "updating" this LED takes a different colour from ledComm in the same state.
        QTest::newRow("updating: aqua") << 2 << 0xFFFF00;
        QTest::newRow("connected") << 3 << 0x00FF00;
    }
    void controllerLed()
    {
        QFETCH(int, state);
        QFETCH(int, colour);
        W()->ledSwitch->setColor(0x123456);
        fmUniController->SetLinkState(TLinkState(state));
        QCOMPARE(W()->ledSwitch->Color(), TColor(colour));
    }

    void pollAnswers_data()
    {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("lit");
        QTest::newRow("0xA0 from the unit") << 0xA0 << 0xD3 << true;
        QTest::newRow("0xA1 from the unit") << 0xA1 << 0xD3 << true;
        QTest::newRow("0xA0 from unit 1") << 0xA0 << 0xD1 << false;
        QTest::newRow("0xA1 from a switch") << 0xA1 << 0x23 << false;
        QTest::newRow("another command") << 0x9B << 0xD3 << false;
    }
    void pollAnswers()
    {
        QFETCH(int, cmd);
        QFETCH(int, source);
        QFETCH(bool, lit);
        Tap(W()->btnAddress);
        // The LED is blue after each tap. Only 0xA0 or 0xA1 from the chosen unit's address, 0xD3,
        // turns it green; unit 1's address no longer counts.
        Tap(W()->btnAddress); // unit 3
        fmMain->HandlePacket(Packet(std::uint8_t(cmd), std::uint8_t(source), {}));
        QCOMPARE(W()->ledSwitch->Color(), TColor(lit ? 0x00FF00 : 0x0000FF));
    }
};

QTEST_MAIN(TestUniController)
#include "tst_unicontroller.moc"
