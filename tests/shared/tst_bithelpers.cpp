/*
 * Data-driven checks of the antenna bit helpers. A digit character or number from 1 to 8 maps to
 * the single bit 1 << (n-1), and anything else maps to 0. MaskToNum inverts this only for masks
 * with exactly one bit set, and CountBits counts the set bits. A last test confirms that NumToMask
 * followed by MaskToNum gives back each of 1 to 8.
 */
#include "shared/BitHelpers.h"
#include <QtTest>

class TestBitHelpers : public QObject
{
    Q_OBJECT
private slots:
    void digitToMask_data()
    {
        QTest::addColumn<QChar>("c");
        QTest::addColumn<int>("mask");
        // The rows for '1' to '8' expect bits 0x01 to 0x80; for example, '3' gives 1 << 2 = 4.
        for (int i = 1; i <= 8; ++i)
            QTest::addRow("%d", i) << QChar('0' + i) << (1 << (i - 1));
        QTest::newRow("0") << QChar('0') << 0;
        QTest::newRow("9") << QChar('9') << 0;
        QTest::newRow("A") << QChar('A') << 0;
        QTest::newRow("blank") << QChar(' ') << 0;
    }
    void digitToMask()
    {
        QFETCH(QChar, c);
        QFETCH(int, mask);
        QCOMPARE(int(DigitToMask(c)), mask);
    }

    void numToMask_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("mask");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("3") << 3 << 4;
        QTest::newRow("8") << 8 << 128;
        QTest::newRow("9") << 9 << 0;
        // When the high nibble is 1 to 3 only the low nibble counts, so 0x11, 0x21 and 0x31 give 1
        // and 0x12 gives 2. When the high nibble is 4 or more, as in 0x41, 0x81 and 0xFF, the
        // result is 0.
        QTest::newRow("0x11") << 0x11 << 1;
        QTest::newRow("0x12") << 0x12 << 2;
        QTest::newRow("0x21") << 0x21 << 1;
        QTest::newRow("0x31") << 0x31 << 1;
        QTest::newRow("0x41") << 0x41 << 0;
        QTest::newRow("0x81") << 0x81 << 0;
        QTest::newRow("0xFF") << 0xFF << 0;
    }
    void numToMask()
    {
        QFETCH(int, n);
        QFETCH(int, mask);
        QCOMPARE(int(NumToMask(std::uint8_t(n))), mask);
    }

    void maskToNum_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("n");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("0x40") << 0x40 << 7;
        QTest::newRow("0x80") << 0x80 << 8;
        // Masks with more than one bit set, such as 0x81 or 0x03, map to 0, just as an empty mask
        // does.
        QTest::newRow("0x81") << 0x81 << 0;
        QTest::newRow("0x03") << 0x03 << 0;
        QTest::newRow("0xFF") << 0xFF << 0;
    }
    void maskToNum()
    {
        QFETCH(int, mask);
        QFETCH(int, n);
        QCOMPARE(int(MaskToNum(std::uint8_t(mask))), n);
    }

    void countBits_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("bits");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("0x81") << 0x81 << 2;
        QTest::newRow("0x55") << 0x55 << 4;
        QTest::newRow("0xFF") << 0xFF << 8;
    }
    void countBits()
    {
        QFETCH(int, mask);
        QFETCH(int, bits);
        QCOMPARE(CountBits(std::uint8_t(mask)), bits);
    }

    void roundTripForEveryAntenna()
    {
        for (int n = 1; n <= 8; ++n)
            QCOMPARE(int(MaskToNum(NumToMask(std::uint8_t(n)))), n);
    }
};

// The helpers need no application object, so the appless main runs the tests without creating one.
QTEST_APPLESS_MAIN(TestBitHelpers)
#include "tst_bithelpers.moc"
