// The up/down arrows: which button reports which step, stacked and side by
// side.
#include "platform/TUpDown.h"
#include <QToolButton>
#include <QtTest>

class TestUpDown : public QObject
{
    Q_OBJECT
private slots:
    void arrows_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("stacked") << false;
        QTest::newRow("side by side") << true;
    }
    void arrows()
    {
        QFETCH(bool, horizontal);
        TUpDown ud;
        ud.setHorizontal(horizontal);
        ud.resize(80, 40);
        ud.show();
        QList<TUDBtnType> reported;
        QObject::connect(&ud, &TUpDown::OnClick, &ud, [&](TUpDown *sender, TUDBtnType b) {
            QCOMPARE(sender, &ud);
            reported.append(b);
        });
        const QRect next = ud.UpButton()->geometry();
        const QRect prev = ud.DownButton()->geometry();
        if (horizontal) {
            // The right arrow steps on, the left one back.
            QCOMPARE(ud.UpButton()->arrowType(), Qt::RightArrow);
            QCOMPARE(ud.DownButton()->arrowType(), Qt::LeftArrow);
            QCOMPARE(prev, QRect(0, 0, 40, 40));
            QCOMPARE(next, QRect(40, 0, 40, 40));
        } else {
            QCOMPARE(ud.UpButton()->arrowType(), Qt::UpArrow);
            QCOMPARE(ud.DownButton()->arrowType(), Qt::DownArrow);
            QCOMPARE(next, QRect(0, 0, 80, 20));
            QCOMPARE(prev, QRect(0, 20, 80, 20));
        }
        // Clicked where the operator sees them.
        for (const QRect &r : {next, prev}) {
            QWidget *hit = ud.childAt(r.center());
            QVERIFY(hit);
            QTest::mouseClick(hit, Qt::LeftButton);
        }
        QCOMPARE(reported, (QList<TUDBtnType>{btNext, btPrev}));
    }

    void backToStacked()
    {
        TUpDown ud;
        ud.resize(40, 80);
        ud.setHorizontal(true);
        ud.setHorizontal(false);
        QCOMPARE(ud.UpButton()->geometry(), QRect(0, 0, 40, 40));
        QCOMPARE(ud.DownButton()->geometry(), QRect(0, 40, 40, 40));
        QCOMPARE(ud.UpButton()->arrowType(), Qt::UpArrow);
    }
};

QTEST_MAIN(TestUpDown)
#include "tst_updown.moc"
