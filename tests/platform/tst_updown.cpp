// The arrow pair of the lists and unit fields: which half reports which
// direction, stacked and side by side.
#include "platform/TUpDown.h"
#include <QToolButton>
#include <QtTest>

// Each test builds its own TUpDown, so no state carries over between rows or tests.
class TestUpDown : public QObject
{
    Q_OBJECT
private slots:
    // The "across" column picks the layout: false lays the pair out vertically, true horizontally.
    void halvesReportTheirDirection_data()
    {
        QTest::addColumn<bool>("across");
        QTest::newRow("stacked") << false;
        QTest::newRow("side by side") << true;
    }
    void halvesReportTheirDirection()
    {
        QFETCH(bool, across);
        TUpDown ud;
        ud.setOrientation(across ? Qt::Horizontal : Qt::Vertical);
        ud.resize(40, 40);
        ud.show();
        QList<TUDBtnType> seen;
        // The handler checks that the control passes itself as sender, then records button types
        // in click order.
        connect(&ud, &TUpDown::OnClick, [&](TUpDown *sender, TUDBtnType b) {
            QCOMPARE(sender, &ud);
            seen.append(b);
        });
        ud.UpButton()->click();
        ud.DownButton()->click();
        // The up button reports btNext and the down button reports btPrev, whatever the
        // orientation.
        QCOMPARE(seen, (QList<TUDBtnType>{btNext, btPrev}));

        const QRect next = ud.UpButton()->geometry();
        const QRect prev = ud.DownButton()->geometry();
        QVERIFY(!next.intersects(prev));
        if (across) {
            // Previous on the left, next on the right, each the full height.
            QVERIFY(prev.right() < next.left());
            QCOMPARE(prev.height(), 40);
            QCOMPARE(ud.UpButton()->arrowType(), Qt::RightArrow);
            QCOMPARE(ud.DownButton()->arrowType(), Qt::LeftArrow);
        } else {
            QVERIFY(next.bottom() < prev.top());
            QCOMPARE(next.width(), 40);
            QCOMPARE(ud.UpButton()->arrowType(), Qt::UpArrow);
        }
        // Side by side, the halves share the 40-pixel width, so their widths sum to 40; stacked,
        // each spans it, giving 80.
        QCOMPARE(next.width() + prev.width(), across ? 40 : 80);
    }

    void turningBackRestacks()
    {
        TUpDown ud;
        ud.resize(30, 50);
        ud.setOrientation(Qt::Horizontal);
        ud.setOrientation(Qt::Vertical);
        // The 50-pixel height splits evenly into 25 and 25, as if the control had never been
        // horizontal.
        QCOMPARE(ud.UpButton()->geometry(), QRect(0, 0, 30, 25));
        QCOMPARE(ud.DownButton()->geometry(), QRect(0, 25, 30, 25));
    }
};

QTEST_MAIN(TestUpDown)
#include "tst_updown.moc"
