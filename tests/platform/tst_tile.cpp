#include "platform/TBCPanel.h"
#include "platform/TLed.h"
#include "shared/Global.h"
#include "support/PaintCounter.h"
#include <QImage>
#include <QScreen>
#include <QtTest>
#include <functional>

using TileStep = std::function<void(TBCPanel *)>;
Q_DECLARE_METATYPE(TileStep)

// Renders tiles offscreen and reads their pixels.
class TestTile : public QObject
{
    Q_OBJECT

    static QImage Render(TBCPanel &t) { return t.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Channel distance between a pixel and a 0xBBGGRR colour.
    static int Distance(QRgb px, TColor c)
    {
        const QColor q = ToQColor(c);
        return std::max(
            {std::abs(qRed(px) - q.red()), std::abs(qGreen(px) - q.green()), std::abs(qBlue(px) - q.blue())});
    }

private slots:
    void cleanup() { ResetSharedState(); }

    void colours_data()
    {
        QTest::addColumn<uint>("first");
        QTest::addColumn<uint>("second");
        QTest::newRow("normal") << uint(SchemeNormal.First) << uint(SchemeNormal.Second);
        QTest::newRow("sky blue") << uint(SchemeSkyBlue.First) << uint(SchemeSkyBlue.Second);
        QTest::newRow("red") << uint(SchemeRed.First) << uint(SchemeRed.Second);
        QTest::newRow("blue") << uint(SchemeBlue.First) << uint(SchemeBlue.Second);
        QTest::newRow("radio selected") << uint(SchemeRadioSelected.First) << uint(SchemeRadioSelected.Second);
    }

    // Second colour at the top and bottom edges, first colour at the seam
    // 35 percent down; the press effect turns that round.
    void colours()
    {
        QFETCH(uint, first);
        QFETCH(uint, second);
        AppWidth = 480; // keep the tile's own border and rounding
        TBCPanel t;
        t.setBorderWidth(0);
        t.setRounding(0);
        t.resize(100, 400);
        SetScheme(&t, TGradient{first, second});
        QImage img = Render(t);
        QVERIFY2(Distance(img.pixel(50, 1), second) <= 8, "top edge");
        QVERIFY2(Distance(img.pixel(50, 140), first) <= 8, "seam");
        QVERIFY2(Distance(img.pixel(50, 398), second) <= 8, "bottom edge");

        PressEffect(&t);
        img = Render(t);
        QVERIFY2(Distance(img.pixel(50, 1), first) <= 8, "pressed top edge");
        QVERIFY2(Distance(img.pixel(50, 139), second) <= 8, "pressed seam");

        PressEffect(&t);
        img = Render(t);
        QVERIFY2(Distance(img.pixel(50, 1), second) <= 8, "press effect twice restores");
    }

    // Tiles of odd heights put the seam between two pixel rows; the two
    // halves must still meet without a darker line on a dark window.
    void seamHasNoLine()
    {
        AppWidth = 480;
        for (int h : {46, 70, 71, 99}) {
            QWidget host;
            host.setAutoFillBackground(true);
            QPalette pal = host.palette();
            pal.setColor(QPalette::Window, Qt::black);
            host.setPalette(pal);
            host.resize(100, h);
            auto *t = new TBCPanel(&host);
            t->setGeometry(0, 0, 100, h);
            t->setBorderWidth(0);
            t->setRounding(8);
            SetScheme(t, SchemeRadioSelected);
            const QImage img = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (int y = h * 35 / 100 - 1; y <= h * 35 / 100 + 2; ++y)
                QVERIFY2(Distance(img.pixel(10, y), SchemeRadioSelected.First) <= 24,
                         qPrintable(QString("height %1 row %2").arg(h).arg(y)));
        }
    }

    void sizeClasses_data()
    {
        QTest::addColumn<int>("appWidth");
        QTest::addColumn<int>("captionPx");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("rounding");
        QTest::addColumn<int>("border");
        QTest::newRow("600") << 600 << 12 << false << 8 << 5 << 1;
        QTest::newRow("800") << 800 << 14 << true << 10 << 6 << 1;
        QTest::newRow("1024") << 1024 << 18 << true << 12 << 8 << 2;
        QTest::newRow("1280") << 1280 << 22 << true << 14 << 12 << 3;
        // Any other size keeps what the layout gave the tile.
        QTest::newRow("480") << 480 << 17 << true << 11 << 4 << 0;
        QTest::newRow("0") << 0 << 17 << true << 11 << 4 << 0;
    }

    void sizeClasses()
    {
        QFETCH(int, appWidth);
        QFETCH(int, captionPx);
        QFETCH(bool, bold);
        QFETCH(int, points);
        QFETCH(int, rounding);
        QFETCH(int, border);
        TBCPanel t;
        t.setFontHeight(17);
        t.setFontBold(true);
        QFont f = t.font();
        f.setPointSize(11);
        f.setBold(true);
        t.setFont(f);
        t.setRounding(4);
        t.setBorderWidth(0);
        AppWidth = appWidth;
        SetScheme(&t, SchemeGreen);
        QCOMPARE(t.CaptionFont().pixelSize(), captionPx);
        QCOMPARE(t.CaptionFont().bold(), bold);
        QCOMPARE(t.font().pointSize(), points);
        QCOMPARE(t.font().bold(), bold);
        QCOMPARE(t.Rounding(), rounding);
        QCOMPARE(t.BorderWidth(), border);
        // The colours change in every size class.
        QCOMPARE(t.Gradient1.EndColor, SchemeGreen.First);
        QCOMPARE(t.Gradient1.StartColor, SchemeGreen.Second);
    }

    // What the size class sets is what gets drawn: a border at the edge and
    // rounded corners that leave the corner pixel unpainted.
    void borderAndRoundingAreDrawn()
    {
        AppWidth = 1280;
        QWidget host;
        host.setAutoFillBackground(true);
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, Qt::black);
        host.setPalette(pal);
        host.resize(200, 200);
        auto *t = new TBCPanel(&host);
        t->setGeometry(0, 0, 120, 120);
        t->setBorderColour(0x00FF00);
        SetScheme(t, SchemeRed);
        const QImage img = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(Distance(img.pixel(60, 1), 0x00FF00) <= 40, "border at the top edge");
        QVERIFY2(Distance(img.pixel(60, 2), 0x00FF00) <= 40, "border is three pixels wide");
        QVERIFY2(Distance(img.pixel(60, 5), SchemeRed.Second) <= 40, "gradient inside the border");
        QVERIFY2(Distance(img.pixel(0, 0), 0x000000) <= 8, "rounded corner leaves the background");

        AppWidth = 480;
        t->setRounding(0);
        t->setBorderWidth(0);
        SetScheme(t, SchemeRed);
        const QImage square = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QVERIFY2(Distance(square.pixel(0, 0), SchemeRed.Second) <= 12, "square corner is painted");
    }

    void unchangedSetterPaintsNothing_data()
    {
        QTest::addColumn<int>("appWidth");
        QTest::addColumn<TileStep>("set");
        QTest::addColumn<TileStep>("change");
        const auto font = [](int px, bool bold) {
            QFont f;
            f.setPixelSize(px);
            f.setBold(bold);
            return f;
        };
        QTest::newRow("caption") << 0 << TileStep([](TBCPanel *t) { t->setCaption("Beam"); })
                                 << TileStep([](TBCPanel *t) { t->setCaption("Dipole"); });
        QTest::newRow("font height") << 0 << TileStep([](TBCPanel *t) { t->setFontHeight(15); })
                                     << TileStep([](TBCPanel *t) { t->setFontHeight(16); });
        QTest::newRow("font bold") << 0 << TileStep([](TBCPanel *t) { t->setFontBold(true); })
                                   << TileStep([](TBCPanel *t) { t->setFontBold(false); });
        QTest::newRow("caption font") << 0 << TileStep([=](TBCPanel *t) { t->setCaptionFont(font(13, true)); })
                                      << TileStep([=](TBCPanel *t) { t->setCaptionFont(font(13, false)); });
        QTest::newRow("rounding") << 0 << TileStep([](TBCPanel *t) { t->setRounding(7); })
                                  << TileStep([](TBCPanel *t) { t->setRounding(8); });
        QTest::newRow("border width") << 0 << TileStep([](TBCPanel *t) { t->setBorderWidth(2); })
                                      << TileStep([](TBCPanel *t) { t->setBorderWidth(3); });
        QTest::newRow("border colour") << 0 << TileStep([](TBCPanel *t) { t->setBorderColour(0x00FF00); })
                                       << TileStep([](TBCPanel *t) { t->setBorderColour(0x00FF01); });
        QTest::newRow("text colour") << 0 << TileStep([](TBCPanel *t) { t->setTextColour(0x0000FF); })
                                     << TileStep([](TBCPanel *t) { t->setTextColour(0x0000FE); });
        QTest::newRow("colour 1") << 0 << TileStep([](TBCPanel *t) { t->setColour1(0x123456); })
                                  << TileStep([](TBCPanel *t) { t->setColour1(0x123457); });
        QTest::newRow("colour 2") << 0 << TileStep([](TBCPanel *t) { t->setColour2(0x123456); })
                                  << TileStep([](TBCPanel *t) { t->setColour2(0x123457); });
        QTest::newRow("gradients") << 0 << TileStep([](TBCPanel *t) {
            t->setGradients({1, 2}, {3, 4});
        }) << TileStep([](TBCPanel *t) {
            t->setGradients({1, 2}, {3, 5});
        });
        QTest::newRow("press effect") << 0 << TileStep([](TBCPanel *t) { SetScheme(t, SchemeRed); })
                                      << TileStep([](TBCPanel *t) { PressEffect(t); });
        for (int width : {480, 600, 800, 1024, 1280})
            QTest::newRow(qPrintable(QString("scheme at %1").arg(width)))
                << width << TileStep([](TBCPanel *t) { SetScheme(t, SchemeGreen); })
                << TileStep([](TBCPanel *t) { SetScheme(t, SchemeSkyBlue); });
        // The same scheme in another size class restyles the tile.
        QTest::newRow("size class") << 800 << TileStep([](TBCPanel *t) { SetScheme(t, SchemeGreen); })
                                    << TileStep([](TBCPanel *t) {
                                           AppWidth = 1024;
                                           SetScheme(t, SchemeGreen);
                                       });
    }

    // Status lines repeat all evening; a tile that is told what it already
    // shows must not repaint, and one that is told something new must.
    void unchangedSetterPaintsNothing()
    {
        QFETCH(int, appWidth);
        QFETCH(TileStep, set);
        QFETCH(TileStep, change);
        AppWidth = appWidth;
        QWidget host;
        host.resize(200, 100);
        auto *t = new TBCPanel(&host);
        t->setGeometry(10, 10, 100, 50);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        set(t);
        PaintCounter::Flush();

        PaintCounter paints(t);
        set(t);
        set(t);
        PaintCounter::Flush();
        QCOMPARE(paints.Count, 0);

        change(t);
        PaintCounter::Flush();
        QVERIFY(paints.Count >= 1);
    }

    void unchangedLedPaintsNothing()
    {
        QWidget host;
        host.resize(100, 100);
        auto *led = new TLed(&host);
        led->setGeometry(10, 10, 30, 20);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        led->setColor(0x00FF00);
        led->setCaption("On");
        led->setTextColour(0x0000FF);
        PaintCounter::Flush();
        PaintCounter paints(led);
        led->setColor(0x00FF00);
        led->setCaption("On");
        led->setTextColour(0x0000FF);
        PaintCounter::Flush();
        QCOMPARE(paints.Count, 0);
        led->setTextColour(0x0000FE);
        PaintCounter::Flush();
        QVERIFY(paints.Count >= 1);
    }

    // The standard font that a size class gives a tile stays its own even
    // when its window's font is the same size at that moment.
    void schemeFontIsTheTilesOwn()
    {
        AppWidth = 600;
        QWidget host;
        QFont hf = host.font();
        hf.setPointSize(8);
        hf.setBold(false);
        host.setFont(hf);
        auto *t = new TBCPanel(&host);
        SetScheme(t, SchemeGreen);
        QCOMPARE(t->font().pointSize(), 8);
        hf.setPointSize(20);
        hf.setBold(true);
        host.setFont(hf);
        QCOMPARE(t->font().pointSize(), 8);
        QVERIFY(!t->font().bold());
    }

    // A tile repaints alone, and what it leaves on the screen is what a
    // fresh paint of the whole window gives: rounded corners show the
    // window behind, also after the window's colour changed.
    void repaintAloneMatchesAFullPaint()
    {
        AppWidth = 1280;
        QWidget host;
        host.setAutoFillBackground(true);
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, QColor(0x20, 0x40, 0x60));
        host.setPalette(pal);
        host.resize(200, 120);
        auto *t = new TBCPanel(&host);
        t->setGeometry(20, 20, 120, 60);
        t->setCaption("Beam North");
        SetScheme(t, SchemeRed);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        PaintCounter::Flush();

        const auto onScreen = [&host]() {
            return host.screen()->grabWindow(host.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const auto fresh = [&host]() { return host.grab().toImage().convertToFormat(QImage::Format_RGB32); };

        for (const TGradient &scheme : {SchemeGreen, SchemeSkyBlue, SchemeRed, SchemeYellow}) {
            PaintCounter hostPaints(&host);
            PaintCounter tilePaints(t);
            SetScheme(t, scheme);
            PaintCounter::Flush();
            QCOMPARE(tilePaints.Count, 1);
            QCOMPARE(hostPaints.Count - tilePaints.Count, 0); // the window behind is not painted again
            const QImage shown = onScreen(), painted = fresh();
            QCOMPARE(shown.copy(t->geometry()), painted.copy(t->geometry()));
            QVERIFY(Distance(shown.pixel(t->x(), t->y()), 0x604020) <= 2);
        }

        pal.setColor(QPalette::Window, QColor(0x70, 0x10, 0x10));
        host.setPalette(pal);
        PaintCounter::Flush();
        SetScheme(t, SchemeGreen);
        PaintCounter::Flush();
        const QImage shown = onScreen();
        QCOMPARE(shown.copy(t->geometry()), fresh().copy(t->geometry()));
        QVERIFY(Distance(shown.pixel(t->x(), t->y()), 0x101070) <= 2);
    }

    void captionIsPlainText()
    {
        TBCPanel t;
        t.setCaption("Rx & <b>Tx</b>");
        QCOMPARE(t.Caption(), QString("Rx & <b>Tx</b>"));
    }

    void clickNeedsPressAndReleaseInside()
    {
        TBCPanel t;
        t.resize(80, 40);
        t.setTag(32);
        QSignalSpy down(&t, &TBCPanel::OnMouseDown);
        QSignalSpy click(&t, &TBCPanel::OnClick);
        QTest::mousePress(&t, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(down.count(), 1);
        QCOMPARE(click.count(), 0);
        QTest::mouseRelease(&t, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(click.count(), 1);
        QCOMPARE(click.at(0).at(0).value<TBCPanel *>(), &t);
        // Released outside: no click.
        QTest::mousePress(&t, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(&t, Qt::LeftButton, {}, QPoint(300, 300));
        QCOMPARE(click.count(), 1);
    }

    // The press look ends with the press unless the tile's handler gave it
    // colours of its own, the swapped ones included.
    void pressLookEndsWithThePress_data()
    {
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<TileStep>("onClick");
        QTest::addColumn<QString>("look"); // "before", "pressed" or "green"
        const TileStep nothing = [](TBCPanel *) {};
        QTest::newRow("a click that sets nothing") << QPoint(10, 10) << nothing << "before";
        QTest::newRow("slid off the tile") << QPoint(300, 300) << nothing << "before";
        QTest::newRow("a click that sets a scheme")
            << QPoint(10, 10) << TileStep([](TBCPanel *t) { SetScheme(t, SchemeGreen); }) << "green";
        QTest::newRow("a click that sets the swapped colours") << QPoint(10, 10) << TileStep([](TBCPanel *t) {
            SetScheme(t, TGradient{SchemeRed.Second, SchemeRed.First});
        }) << "pressed";
    }
    void pressLookEndsWithThePress()
    {
        QFETCH(QPoint, releaseAt);
        QFETCH(TileStep, onClick);
        QFETCH(QString, look);
        AppWidth = 480;
        TBCPanel t;
        t.resize(80, 40);
        SetScheme(&t, SchemeRed);
        const QImage before = Render(t);
        connect(&t, &TBCPanel::OnMouseDown, &t, [](TBCPanel *p) { PressEffect(p); });
        connect(&t, &TBCPanel::OnClick, &t, [onClick](TBCPanel *p) { onClick(p); });
        QTest::mousePress(&t, Qt::LeftButton, {}, QPoint(10, 10));
        const QImage pressed = Render(t);
        QVERIFY(pressed != before);
        QTest::mouseRelease(&t, Qt::LeftButton, {}, releaseAt);
        if (look == "green") {
            TBCPanel g;
            g.resize(80, 40);
            SetScheme(&g, SchemeGreen);
            QCOMPARE(Render(t), Render(g));
        } else {
            QCOMPARE(Render(t), look == "before" ? before : pressed);
        }
    }

    // The one fitting rule: the caption font on one line when it fits; else
    // wrapped at blanks; else whole points smaller, down to three quarters of
    // the tile's size; else broken inside a word; below that, the same steps
    // down to 7 pt; only what is too long even so is elided. Tiles
    // are sized here from the caption's own measures, so the rows hold for
    // any font the machine has.
    void fitRule_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("expect");
        QTest::newRow("one line") << "Antenna 1"
                                  << "one line";
        QTest::newRow("wrapped at blanks") << "Main Station Radio 1"
                                           << "wrapped";
        QTest::newRow("a point smaller") << "KILOWATTAMPLIFIER123"
                                         << "smaller";
        QTest::newRow("broken inside a word") << "LOGPERIODICBEAM40M20"
                                              << "broken";
        QTest::newRow("longer than a name, elided") << "LOGPERIODICBEAMFORTYMETRESWESTLONG"
                                                    << "elided";
    }
    void fitRule()
    {
        QFETCH(QString, caption);
        QFETCH(QString, expect);
        AppWidth = 480;
        QFont font;
        font.setPixelSize(18);
        font.setBold(true);
        QFont smallest = font;
        smallest.setPointSize(7);
        const QFontMetrics fm(font), fm7(smallest);
        constexpr int sides = 2 * TBCPanel::CaptionSideClearance;
        TBCPanel t;
        t.setCaptionFont(font);
        t.setBorderWidth(2);
        t.setCaption(caption);
        if (expect == "one line")
            t.resize(fm.horizontalAdvance(caption) + sides + 2, fm.height() + 10);
        else if (expect == "wrapped")
            t.resize(fm.horizontalAdvance("Main Station") + sides + 2, 3 * fm.height() + 10);
        else if (expect == "smaller")
            t.resize(fm.horizontalAdvance(caption) * 9 / 10 + sides, fm.height() + 10);
        else if (expect == "broken")
            t.resize(fm7.horizontalAdvance(caption) * 2 / 3 + sides, 3 * fm7.height() + 10);
        else
            t.resize(fm7.horizontalAdvance("LOGPERIODIC") + sides, 2 * fm7.height() + 8);
        const TCaptionFit &shown = t.ShownCaption();
        const QString joined = shown.Lines.join(QString());
        const QFontInfo used(shown.Font);
        if (expect == "one line" || expect == "wrapped") {
            QCOMPARE(shown.Font, font);
            QCOMPARE(shown.Lines.join(' '), caption);
            QCOMPARE(shown.Lines.size(), expect == "one line" ? 1 : 2);
        } else if (expect == "smaller") {
            // The largest whole point that holds it on one line.
            QCOMPARE(shown.Lines, QStringList{caption});
            QVERIFY(used.pointSizeF() < QFontInfo(font).pointSizeF());
            QVERIFY(used.pointSizeF() >= 7);
            QFont bigger = shown.Font;
            bigger.setPointSize(shown.Font.pointSize() + 1);
            QVERIFY(QFontMetrics(bigger).horizontalAdvance(caption) > t.CaptionRoom().width() ||
                    bigger.pointSizeF() >= QFontInfo(font).pointSizeF());
        } else if (expect == "broken") {
            // Into pieces of about equal length, at a size between.
            QVERIFY(shown.Lines.size() >= 2);
            QCOMPARE(joined, caption);
            for (const QString &line : shown.Lines)
                QVERIFY2(std::abs(line.size() - shown.Lines.first().size()) <= 1, qPrintable(shown.Lines.join('|')));
            QVERIFY(used.pointSizeF() >= 7);
            QVERIFY(used.pointSizeF() < QFontInfo(font).pointSizeF());
        }
        if (expect == "elided") {
            QVERIFY(!shown.Whole);
            QVERIFY(shown.Lines.last().endsWith(QChar(0x2026)));
            QVERIFY(caption.startsWith(QString(joined).chopped(1)));
        } else {
            QVERIFY(shown.Whole);
            QVERIFY(!joined.contains(QChar(0x2026)));
        }
        for (const QString &line : shown.Lines)
            QVERIFY2(QFontMetrics(shown.Font).horizontalAdvance(line) <= t.CaptionRoom().width(), qPrintable(line));
        QVERIFY(int(shown.Lines.size()) * QFontMetrics(shown.Font).height() <= t.CaptionRoom().height());
    }

    // The floor: a caption is broken inside its words before it is set
    // below three quarters of the tile's own size (or 7 pt, when that is
    // more); only a caption that even broken does not fit there goes below.
    // Rooms are sized from the caption's own measures: a share of its
    // advance in the tile's font, a number of the tile font's lines.
    void fitKeepsThreeQuarters_data()
    {
        QTest::addColumn<int>("px");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<qreal>("wide");
        QTest::addColumn<qreal>("high");
        QTest::addColumn<bool>("atFloor");
        QTest::addColumn<int>("lines");
        // On one line it would fit only at half the tile's size.
        QTest::newRow("broken at three quarters, not one line at half")
            << 22 << "KILOWATTAMPLIFIER123" << 0.5 << 3.0 << true << 2;
        QTest::newRow("words and a long one, broken at three quarters")
            << 22 << "KILOWATTAMPLIFIER 12" << 0.5 << 3.0 << true << 2;
        // A smaller step that holds it on one line is still taken.
        QTest::newRow("one line a step smaller") << 22 << "LOGPERIODICBEAM40M20" << 0.9 << 1.2 << true << 1;
        // Two lines do not fit at three quarters: one line, smaller.
        QTest::newRow("below three quarters where broken it does not fit")
            << 22 << "KILOWATTAMPLIFIER123" << 0.5 << 0.9 << false << 1;
        // 12 px is 9 pt: three quarters of it is less than 7 pt.
        QTest::newRow("a small tile font keeps 7 pt") << 12 << "KILOWATTAMPLIFIER123" << 0.85 << 1.5 << true << 1;
    }
    void fitKeepsThreeQuarters()
    {
        QFETCH(int, px);
        QFETCH(QString, caption);
        QFETCH(qreal, wide);
        QFETCH(qreal, high);
        QFETCH(bool, atFloor);
        QFETCH(int, lines);
        QFont font;
        font.setPixelSize(px);
        font.setBold(true);
        const QFontMetricsF fm(font);
        const QSizeF room(fm.horizontalAdvance(caption) * wide, fm.height() * high);
        const TCaptionFit fit = FitCaption(caption, font, room);
        // Sizes as set: the tile's own in pixels, the steps below it in
        // whole points (which a font may draw a fraction of a point smaller).
        auto points = [](const QFont &f) { return f.pointSizeF() > 0 ? f.pointSizeF() : QFontInfo(f).pointSizeF(); };
        const qreal own = points(font);
        const qreal floor = std::max(own * 0.75, 7.0);
        const qreal shown = points(fit.Font);
        const QString said =
            QString("%1 pt (own %2, floor %3): %4").arg(shown).arg(own).arg(floor).arg(fit.Lines.join('|'));
        QVERIFY2(fit.Whole, qPrintable(said));
        QCOMPARE(fit.Lines.join(QString()).remove(' '), QString(caption).remove(' '));
        QCOMPARE(fit.Lines.size(), lines);
        QVERIFY2(shown <= own + 0.01 && shown >= 7 - 0.01, qPrintable(said));
        QVERIFY2(atFloor == (shown >= floor - 0.01), qPrintable(said));
        const QFontMetricsF used(fit.Font);
        for (const QString &line : fit.Lines)
            QVERIFY2(used.horizontalAdvance(line) <= room.width(), qPrintable(said));
        QVERIFY2(fit.Lines.size() * used.height() <= room.height(), qPrintable(said));
    }

    // A caption cut with "…" shows nothing but its own characters, in
    // order: a break inside a word adds no blank, and no line holds a blank
    // the caption does not have there.
    void elidedShowsOnlyTheCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("wide");
        QTest::addColumn<qreal>("high");
        // Broken into even pieces ("abcde", "fghij"), the first shorter than
        // the room: the ellipsis comes after more than the first piece.
        QTest::newRow("one word, one line of room") << "abcdefghij"
                                                    << "abcdefgh" << 1.4;
        QTest::newRow("one long word, two lines of room") << "LOGPERIODICBEAMFORTYMETRESWESTLONG"
                                                          << "LOGPERIODIC" << 2.4;
        QTest::newRow("words around a long one") << "AB LOGPERIODICBEAMFORTYMETRES CD"
                                                 << "LOGPERI" << 2.4;
        QTest::newRow("blanks doubled") << "abcdefghij  klmnopqrstuv"
                                        << "abcdef" << 1.4;
    }
    void elidedShowsOnlyTheCaption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, wide);
        QFETCH(qreal, high);
        QFont font;
        font.setPixelSize(12);
        QFont smallest = font;
        smallest.setPointSize(7);
        const QFontMetricsF fm7(smallest);
        const QSizeF room(fm7.horizontalAdvance(wide), fm7.height() * high);
        const TCaptionFit fit = FitCaption(caption, font, room);
        const QString said = fit.Lines.join('|');
        QVERIFY2(!fit.Whole, qPrintable(said));
        QVERIFY2(fit.Lines.last().endsWith(QChar(0x2026)), qPrintable(said));
        // The caption's words, one blank between two, as lines show them.
        const QString words = caption.simplified();
        QString shown;
        for (qsizetype i = 0; i < fit.Lines.size(); ++i) {
            QString line = fit.Lines[i];
            if (i == fit.Lines.size() - 1)
                line.chop(1);
            QVERIFY2(line.isEmpty() || words.contains(line), qPrintable(said));
            shown += line;
        }
        QVERIFY2(QString(words).remove(' ').startsWith(shown.remove(' ')), qPrintable(said));
        QVERIFY2(!shown.isEmpty(), qPrintable(said));
        const QFontMetricsF used(fit.Font);
        for (const QString &line : fit.Lines)
            QVERIFY2(used.horizontalAdvance(line) <= room.width(),
                     qPrintable(QString("%1: %2 > %3").arg(said).arg(used.horizontalAdvance(line)).arg(room.width())));
    }

    // The kept fit looks at its text, font and room itself: another of any
    // of them fits again, the same ones (an equal text in a string of its
    // own included) do not.
    void keptFitFollowsItsInputs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("px");
        QTest::addColumn<QSizeF>("room");
        QTest::addColumn<int>("fits");
        QTest::newRow("the same") << "Main Station Radio 1" << 14 << QSizeF(80, 40) << 0;
        QTest::newRow("an equal text") << QString("Main Station ") + "Radio 1" << 14 << QSizeF(80, 40) << 0;
        QTest::newRow("another text") << "KILOWATTAMPLIFIER123" << 14 << QSizeF(80, 40) << 1;
        QTest::newRow("another font") << "Main Station Radio 1" << 13 << QSizeF(80, 40) << 1;
        QTest::newRow("another width") << "Main Station Radio 1" << 14 << QSizeF(81, 40) << 1;
        QTest::newRow("another height") << "Main Station Radio 1" << 14 << QSizeF(80, 30) << 1;
    }
    void keptFitFollowsItsInputs()
    {
        QFETCH(QString, text);
        QFETCH(int, px);
        QFETCH(QSizeF, room);
        QFETCH(int, fits);
        QFont font;
        font.setPixelSize(14);
        TFittedCaption kept;
        kept.Fit("Main Station Radio 1", font, QSizeF(80, 40));
        QCOMPARE(kept.Fits(), 1);
        QFont other = font;
        other.setPixelSize(px);
        const TCaptionFit fit = kept.Fit(text, other, room);
        QCOMPARE(kept.Fits(), 1 + fits);
        QCOMPARE(fit, FitCaption(text, other, room));
        kept.Fit(text, other, room);
        QCOMPARE(kept.Fits(), 1 + fits);
    }

    // The fit is worked out again for a new caption, font or size, and for
    // nothing else: a status line that recolours a tile, or sets what it
    // holds, costs no fit.
    void fitOnlyForTextFontOrSize_data()
    {
        QTest::addColumn<TileStep>("step");
        QTest::addColumn<int>("fits");
        QTest::newRow("scheme") << TileStep([](TBCPanel *t) { SetScheme(t, SchemeSkyBlue); }) << 0;
        QTest::newRow("schemes in turn") << TileStep([](TBCPanel *t) {
            SetScheme(t, SchemeRed);
            SetScheme(t, SchemeGreen);
            PressEffect(t);
        }) << 0;
        QTest::newRow("text colour") << TileStep([](TBCPanel *t) { t->setTextColour(0x0000FF); }) << 0;
        QTest::newRow("same caption") << TileStep([](TBCPanel *t) { t->setCaption("Main Station Radio 1"); }) << 0;
        QTest::newRow("same size") << TileStep([](TBCPanel *t) { t->resize(t->size()); }) << 0;
        QTest::newRow("new caption") << TileStep([](TBCPanel *t) { t->setCaption("KILOWATTAMPLIFIER123"); }) << 1;
        QTest::newRow("new size") << TileStep([](TBCPanel *t) { t->resize(t->width() + 10, t->height()); }) << 1;
        QTest::newRow("new class") << TileStep([](TBCPanel *t) {
            AppWidth = 1280;
            SetScheme(t, SchemeSkyBlue);
        }) << 1;
    }
    void fitOnlyForTextFontOrSize()
    {
        QFETCH(TileStep, step);
        QFETCH(int, fits);
        AppWidth = 600;
        QWidget host;
        host.resize(300, 200);
        auto *t = new TBCPanel(&host);
        t->setGeometry(10, 10, 88, 37);
        t->setCaption("Main Station Radio 1");
        SetScheme(t, SchemeNormal);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        PaintCounter::Flush();
        const int before = t->CaptionFits();
        QVERIFY(before >= 1);
        step(t);
        PaintCounter::Flush();
        t->ShownCaption();
        QCOMPARE(t->CaptionFits() - before, fits);
    }

    // The layout's "smallerAt" is read once, into the tile, when set.
    void smallerAtReadIntoTheTile()
    {
        TBCPanel t;
        QVERIFY(!t.SmallerAt(600));
        t.setProperty("smallerAt", "600  1024");
        QVERIFY(t.SmallerAt(600));
        QVERIFY(t.SmallerAt(1024));
        QVERIFY(!t.SmallerAt(800));
        QCOMPARE(t.property("smallerAt").toString(), QString("600  1024"));
    }
};

QTEST_MAIN(TestTile)
#include "tst_tile.moc"
