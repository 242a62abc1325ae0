/*
 * Tests TForm's scaling, centring, modal results and closing. ScaleBy takes a percentage and is
 * checked on nested widgets, a label with its own font and a TBCPanel's font height. TProbeForm
 * counts FormCloseQuery and FormShow calls, and it refuses a close while AllowClose is false. The
 * modal tests queue the closing action with a zero-delay timer so that it runs inside the loop
 * ShowModal starts.
 */
#include "platform/TBCPanel.h"
#include "platform/TForm.h"
#include <QLabel>
#include <QTimer>
#include <QtTest>

namespace {
class TProbeForm : public TForm
{
public:
    bool AllowClose = true;
    int Queries = 0;
    int Shows = 0;
    void FormCloseQuery(bool &canClose) override
    {
        ++Queries;
        canClose = AllowClose;
    }
    void FormShow() override { ++Shows; }
};
} // namespace

class TestForm : public QObject
{
    Q_OBJECT
private slots:
    void scaleByMultipliesGeometryAndFontsOnce()
    {
        TForm form;
        form.setFixedSize(1000, 500);
        QFont ff = form.font();
        ff.setPointSize(20);
        form.setFont(ff);
        auto *box = new QWidget(&form);
        box->setGeometry(100, 200, 300, 400);
        auto *inner = new QLabel("inherits", box);
        inner->setGeometry(10, 20, 50, 60);
        auto *own = new QLabel("own size", box);
        QFont of = own->font();
        of.setPointSize(10);
        own->setFont(of);
        auto *tile = new TBCPanel(box);
        tile->setGeometry(0, 0, 100, 50);
        tile->setFontHeight(18);

        form.ScaleBy(58);
        QCOMPARE(form.size(), QSize(580, 290));
        QCOMPARE(box->geometry(), QRect(58, 116, 174, 232));
        // Each value is scaled and rounded: 50×0.58 = 29, 60×0.58 = 34.8 gives 35, and 20×0.58 =
        // 11.6 gives 12.
        QCOMPARE(inner->geometry(), QRect(6, 12, 29, 35));
        QCOMPARE(form.font().pointSizeF(), 20 * 0.58);
        // The label without its own font inherits the form's, so it is scaled once, not again on
        // top of the form's scaling.
        QCOMPARE(inner->font().pointSizeF(), 20 * 0.58);
        QCOMPARE(own->font().pointSizeF(), 10 * 0.58);
        // 18×0.58 = 10.44 rounds down to 10.
        QCOMPARE(tile->FontHeight(), 10);
        QCOMPARE(tile->geometry(), QRect(0, 0, 58, 29));
    }

    void scaleBy100ChangesNothing()
    {
        TForm form;
        form.resize(400, 300);
        auto *w = new QWidget(&form);
        w->setGeometry(1, 2, 3, 4);
        form.ScaleBy(100);
        QCOMPARE(form.size(), QSize(400, 300));
        QCOMPARE(w->geometry(), QRect(1, 2, 3, 4));
    }

    void centreOver()
    {
        QWidget main;
        main.setGeometry(100, 50, 1001, 551);
        TForm dlg;
        dlg.resize(301, 101);
        dlg.CentreOver(&main);
        // The centres line up: (1001−301)/2 = 350 = 500−150, and (551−101)/2 = 225 = 275−50.
        QCOMPARE(dlg.x(), 100 + 500 - 150);
        QCOMPARE(dlg.y(), 50 + 275 - 50);
    }

    void modalResults()
    {
        TProbeForm f;
        QTimer::singleShot(0, &f, [&f]() { f.CloseWith(mrYes); });
        QCOMPARE(f.ShowModal(), int(mrYes));
        QCOMPARE(f.Shows, 1);

        QTimer::singleShot(0, &f, [&f]() { QTest::keyClick(&f, Qt::Key_Escape); });
        QCOMPARE(f.ShowModal(), int(mrCancel));
        QCOMPARE(f.Queries, 1);

        QTimer::singleShot(0, &f, [&f]() { f.accept(); });
        QCOMPARE(f.ShowModal(), int(mrOk));
    }

    void closeQueryCanRefuseAndEscapeCanBeOff()
    {
        TProbeForm f;
        f.Show();
        f.AllowClose = false;
        f.Close();
        QVERIFY(f.isVisible());
        f.AllowClose = true;
        f.EscapeCloses = false;
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(f.isVisible());
        f.Close();
        QVERIFY(!f.isVisible());
        // A close through Close, with no result given, leaves mrCancel.
        QCOMPARE(f.ModalResult(), int(mrCancel));
    }
};

QTEST_MAIN(TestForm)
#include "tst_form.moc"
