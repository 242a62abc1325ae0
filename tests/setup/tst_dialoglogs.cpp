// The logs of the relay-driver and antenna-switch dialogs keep their last
// lines: a unit that repeats its reply all evening fills neither the memo
// nor its undo stack.
#include "console/tst_poll_fixture.h"
#include "setup/RelayConfig.h"
#include "setup/SwitchConfig.h"
#include "setup/UnitLink.h"
#include "ui_TfmRelayConfig.h"
#include "ui_TfmSwitchConfig.h"
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QtTest>

using namespace PollFixture;

namespace {

QStringList Lines(const QPlainTextEdit *memo)
{
    const QString text = memo->toPlainText();
    // Splitting an empty text would give one empty line, so an empty memo counts as no lines.
    return text.isEmpty() ? QStringList() : text.split('\n');
}

// Replies from a unit, each repeated, as one read from the line.
QByteArray Repeated(const QByteArray &line, int times)
{
    // Each reply ends in a carriage return, e.g. ("[X]", 2) gives "[X]\r[X]\r", so one Feed
    // delivers all of them at once.
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += line + '\r';
    return out;
}

} // namespace

class TestDialogLogs : public QObject
{
    Q_OBJECT
private slots:
    // Counts around the 500-line limit: below it, at it, just over and far over.
    void keepsTheLastLines_data()
    {
        QTest::addColumn<int>("written");
        QTest::newRow("one") << 1;
        QTest::newRow("one short of the limit") << 499;
        QTest::newRow("the limit") << 500;
        QTest::newRow("one over") << 501;
        QTest::newRow("many over") << 1234;
    }
    void keepsTheLastLines()
    {
        QFETCH(int, written);
        QPlainTextEdit memo;
        memo.setReadOnly(true);
        for (int i = 1; i <= written; ++i)
            UnitLink::Log(&memo, "line " + QString::number(i));
        QStringList expected;
        for (int i = qMax(1, written - UnitLink::LogLines + 1); i <= written; ++i)
            expected.append("line " + QString::number(i));
        QCOMPARE(UnitLink::LogLines, 500);
        QCOMPARE(Lines(&memo), expected);
        // A block count equal to the line count shows no trailing empty block is left.
        QCOMPARE(memo.document()->blockCount(), int(expected.size()));
        // Nothing of the dropped lines is kept for an undo either.
        QVERIFY(!memo.document()->isUndoRedoEnabled());
        QCOMPARE(memo.document()->availableUndoSteps(), 0);
    }

    // clear() must not lift the limit: 700 lines after it keep the last 500, so the first is
    // "201".
    void clearedLogKeepsItsLimit()
    {
        QPlainTextEdit memo;
        UnitLink::Log(&memo, "before");
        memo.clear();
        for (int i = 1; i <= 700; ++i)
            UnitLink::Log(&memo, QString::number(i));
        QCOMPARE(Lines(&memo).size(), 500);
        QCOMPARE(Lines(&memo).first(), QString("201"));
    }

    void repeatedRepliesKeepTheDialogLogsBounded_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QByteArray>("repeated");
        QTest::addColumn<QString>("repeatedLine");
        QTest::addColumn<QByteArray>("last");
        QTest::addColumn<QString>("lastLine");
        // Each row names the dialog, a reply fed 1200 times with the line it logs, and a different
        // final reply with its line.
        QTest::newRow("relay driver: masks written") << "relay" << QByteArray("[TA7R0031H00M]") << "Config updated"
                                                     << QByteArray("[TA1R0031H00M]") << "Defaults loaded";
        QTest::newRow("antenna switch: defaults loaded")
            << "switch" << QByteArray("[TA1R0021H00M]") << "Defaults loaded"
            << QByteArray("[TA2R0021H00M313233343536373831323334]") << "Basic configuration received";
    }
    void repeatedRepliesKeepTheDialogLogsBounded()
    {
        // Through the link as read from the line, with the dialogs closed.
        QFETCH(QString, dialog);
        QFETCH(QByteArray, repeated);
        QFETCH(QString, repeatedLine);
        QFETCH(QByteArray, last);
        QFETCH(QString, lastLine);
        Start("");
        // The guard runs Stop even when a check fails midway.
        const auto down = qScopeGuard([] { Stop(); });
        // With Timer1 stopped, the counts below depend only on the fed replies.
        fmComm->Timer1.stop();
        QPlainTextEdit *memo = dialog == "relay" ? fmRelayConfig->ui->RxMemo : fmSwitchConfig->ui->RxMemo;
        // Twelve batches of 100 give 1200 repeats, well over the 500-line limit.
        for (int batch = 0; batch < 12; ++batch)
            Port->Feed(Repeated(repeated, 100));
        Port->Feed(last + '\r');
        const QStringList lines = Lines(memo);
        // 499 repeats plus the final line make 500; the 701 older repeats are dropped.
        QCOMPARE(lines.size(), 500);
        QCOMPARE(lines.last(), lastLine);
        QCOMPARE(int(lines.count(repeatedLine)), 499);
        QCOMPARE(memo->document()->availableUndoSteps(), 0);
    }
};

QTEST_MAIN(TestDialogLogs)
#include "tst_dialoglogs.moc"
