/*
 * Tests the shared globals. They cover the number syntaxes and 64-bit limits that IsInteger
 * accepts, font sizing by AppWidth in the style helpers, the equality of the colour schemes, the
 * bounds-checked name tables and default packet, ScaleForWidth, and ResetSharedState. Because
 * cleanup calls ResetSharedState after each test, globals set here, such as AppWidth, do not carry
 * into the next test.
 */
#include "shared/Global.h"
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QtTest>

class TestGlobal : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { ResetSharedState(); }

    // IsInteger accepts optional leading whitespace, a sign, and either decimal digits or a
    // prefixed hex ($, 0x, x), binary (%) or octal (&) number. It rejects trailing blanks, empty
    // text and a prefix with no digits.
    void isInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("12") << "12" << true;
        QTest::newRow("blank -7") << " -7" << true;
        QTest::newRow("tab +3") << "\t+3" << true;
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("hex dollar") << "$1F" << true;
        QTest::newRow("hex 0x") << "0x1f" << true;
        QTest::newRow("hex x") << "x10" << true;
        QTest::newRow("signed hex") << "-$10" << true;
        QTest::newRow("binary") << "%101" << true;
        QTest::newRow("octal") << "&17" << true;
        // Decimal is limited to the signed 64-bit range. 9223372036854775807 passes and one more
        // fails, while the negative side reaches -9223372036854775808.
        QTest::newRow("64-bit max") << "9223372036854775807" << true;
        QTest::newRow("64-bit min") << "-9223372036854775808" << true;
        QTest::newRow("beyond 64 bits") << "9223372036854775808" << false;
        // Hexadecimal, binary and octal may use all 64 bits, the sign bit
        // included; one bit more does not fit.
        QTest::newRow("hex all 64 bits") << "$FFFFFFFFFFFFFFFF" << true;
        QTest::newRow("hex 0x all 64 bits") << "0xffffffffffffffff" << true;
        QTest::newRow("hex sign bit") << "x8000000000000000" << true;
        // A sign in front of a full 64-bit hex pattern is still accepted.
        QTest::newRow("negated hex pattern") << "-$FFFFFFFFFFFFFFFF" << true;
        QTest::newRow("hex 65 bits") << "$10000000000000000" << false;
        QTest::newRow("binary all 64 bits") << "%" + QString(64, '1') << true;
        QTest::newRow("binary 65 bits") << "%1" + QString(64, '0') << false;
        QTest::newRow("octal all 64 bits") << "&1777777777777777777777" << true;
        QTest::newRow("octal 65 bits") << "&2000000000000000000000" << false;
        // Leading zeros do not count toward the 64-bit limit.
        QTest::newRow("hex leading zeros") << "$0000000000000000000FF" << true;
        // The prefix counts in either case, like the hexadecimal digits.
        QTest::newRow("upper-case 0X") << "0X1F" << true;
        QTest::newRow("upper-case X") << "X1f" << true;
        QTest::newRow("12 blank") << "12 " << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blanks") << "   " << false;
        QTest::newRow("lone minus") << "-" << false;
        QTest::newRow("lone dollar") << "$" << false;
        QTest::newRow("decimal point") << "1.5" << false;
        QTest::newRow("binary digit 2") << "%102" << false;
        QTest::newRow("octal digit 8") << "&18" << false;
        QTest::newRow("hex without prefix") << "1F" << false;
        // The length is capped with whitespace included: 254 blanks plus a digit (255 characters)
        // pass, and 256 characters fail.
        QTest::newRow("256 characters") << QString(255, ' ') + "1" << false;
        QTest::newRow("255 characters") << QString(254, ' ') + "1" << true;
    }
    void isInteger()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(IsInteger(text), expected);
    }

    // Each row starts from a bold 19-point font and gives the point sizes the group box, memo and
    // form receive. At 600 memos are one point below boxes (7 against 8), and at 1024 two points
    // below (10 against 12). A width of 480 leaves all three at 19.
    void styleHelpers_data()
    {
        QTest::addColumn<int>("appWidth");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("memo");
        QTest::addColumn<int>("form");
        QTest::newRow("600") << 600 << 8 << 7 << 8;
        QTest::newRow("800") << 800 << 10 << 10 << 10;
        QTest::newRow("1024") << 1024 << 12 << 10 << 12;
        QTest::newRow("1280") << 1280 << 14 << 12 << 14;
        QTest::newRow("480 unchanged") << 480 << 19 << 19 << 19;
    }
    void styleHelpers()
    {
        QFETCH(int, appWidth);
        QFETCH(int, box);
        QFETCH(int, memo);
        QFETCH(int, form);
        QFont big;
        big.setPointSize(19);
        big.setBold(true);
        QGroupBox g;
        g.setFont(big);
        QPlainTextEdit m;
        m.setFont(big);
        QWidget w;
        w.setFont(big);
        // AppWidth is global, and the ResetSharedState call in cleanup restores it after this
        // test.
        AppWidth = appWidth;
        StyleGroupBox(&g);
        StyleMemo(&m);
        StyleForm(&w);
        QCOMPARE(g.font().pointSize(), box);
        QCOMPARE(m.font().pointSize(), memo);
        QCOMPARE(w.font().pointSize(), form);
        // Group boxes go plain in every size class; memos and windows keep
        // their weight.
        QCOMPARE(g.font().bold(), appWidth == 480);
        QVERIFY(m.font().bold());
        QVERIFY(w.font().bold());
    }

    // The macro-on and preset-on schemes must match the orange scheme in both of their colours.
    void orangeMacroAndPresetSchemesMatch()
    {
        QCOMPARE(SchemeMacroOn.First, SchemeOrange.First);
        QCOMPARE(SchemeMacroOn.Second, SchemeOrange.Second);
        QCOMPARE(SchemePresetOn.First, SchemeOrange.First);
        QCOMPARE(SchemePresetOn.Second, SchemeOrange.Second);
    }

    // The tables check their bounds and throw std::out_of_range instead of reading past the end.
    // BandNames[15] throws, SwitchPresent has no index 0, and AntennaNames stops at 5 in its first
    // dimension.
    void tables()
    {
        QCOMPARE(BandNames[0], QString("Direct"));
        QCOMPARE(BandNames[1], QString("160"));
        QCOMPARE(BandNames[12], QString("6"));
        QCOMPARE(BandNames[13], QString("Rx Ants"));
        QCOMPARE(BandNames[14], QString("Presets"));
        QCOMPARE(DeviceTypeNames[5], QString("YG-8"));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, BandNames[15]);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, SwitchPresent[0]);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, AntennaNames[6]);
        TNetPacket p;
        QVERIFY(p.Data.isEmpty());
        // A default-constructed TNetPacket has empty Data, and its four numeric header fields sum
        // to zero.
        QCOMPARE(int(p.Cmd) + p.Dest + p.Source + p.Chan, 0);
    }

    // The known widths match width × 100 / 1024 rounded down: 600 gives 58, 800 gives 78 and 1280
    // gives 125. A width of 480, or any width not listed, gives 100.
    void scaleForWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("percent");
        QTest::newRow("600") << 600 << 58;
        QTest::newRow("800") << 800 << 78;
        QTest::newRow("1024") << 1024 << 100;
        QTest::newRow("1280") << 1280 << 125;
        QTest::newRow("480") << 480 << 100;
        QTest::newRow("other") << 123 << 100;
    }
    void scaleForWidth()
    {
        QFETCH(int, width);
        QFETCH(int, percent);
        QCOMPARE(ScaleForWidth(width), percent);
    }

    // The test sets one value of each kind of shared state (a flag, a macro, an antenna name and
    // two presence markers) and checks that ResetSharedState clears every one.
    void resetClearsSharedState()
    {
        AppReady = true;
        MacroTable[3][2].Name = "Beam";
        AntennaNames[5][8] = "Loop";
        JT2Present[4] = true;
        SalPresent = true;
        ResetSharedState();
        QVERIFY(!AppReady);
        QVERIFY(MacroTable[3][2].Name.isEmpty());
        QVERIFY(AntennaNames[5][8].isEmpty());
        QVERIFY(!JT2Present[4]);
        QVERIFY(!SalPresent);
    }
};

QTEST_MAIN(TestGlobal)
#include "tst_global.moc"
