// The text of bus lines: request frames, the keep-alive, reply parsing and
// the link window's own link-state packet.
#include "link/Codec.h"
#include <QtTest>

namespace {
// Builds the expected bytes one int at a time, each cut to a char, so rows can hold zero bytes
// that a C-string literal would end at.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}
} // namespace

// Each `*_data` slot declares columns and adds rows, and its paired slot fetches one row per run;
// the column names in `QFETCH` must match the `addColumn` names.
class TestCodec : public QObject
{
    Q_OBJECT
private slots:
    void buildFrame_data();
    void buildFrame();
    void keepAlive();
    void hexDigitValue_data();
    void hexDigitValue();
    void hexPairs_data();
    void hexPairs();
    void hexToByte_data();
    void hexToByte();
    void parseLine_data();
    void parseLine();
    void parseNeverReadsPastTheEnd_data();
    void parseNeverReadsPastTheEnd();
    void linkStatePacket_data();
    void linkStatePacket();
};

void TestCodec::buildFrame_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("frame");

    // Frame layout: "[R", two hex digits of address, "T", two of command, "H", two per data byte,
    // "]", CR. For example, 0x21, 0x0A and {01, FF} give "[R21T0AH01FF]\r".
    QTest::newRow("two data bytes") << 0x21 << 0x0A << Bytes({0x01, 0xFF}) << QByteArray("[R21T0AH01FF]\r");
    QTest::newRow("no data: nine characters and CR") << 0x21 << 0x0A << QByteArray() << QByteArray("[R21T0AH]\r");
    // 250 is written as FA and 20 as 14, so numbers go out in hexadecimal, not decimal.
    QTest::newRow("broadcast written FA") << 250 << 20 << Bytes({0x00}) << QByteArray("[RFAT14H00]\r");
    QTest::newRow("zero bytes kept") << 0x00 << 0x00 << Bytes({0, 0, 0}) << QByteArray("[R00T00H000000]\r");
    QTest::newRow("upper case only") << 0xAB << 0xCD << Bytes({0xAB, 0x0C, 0x9F, 0xE0})
                                     << QByteArray("[RABTCDHAB0C9FE0]\r");
    QTest::newRow("single nibble values padded") << 0x01 << 0x0F << Bytes({0x05}) << QByteArray("[R01T0FH05]\r");
}

void TestCodec::buildFrame()
{
    QFETCH(int, address);
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, frame);
    const QByteArray built = Codec::BuildFrame(std::uint8_t(address), std::uint8_t(command), data);
    QCOMPARE(built, frame);
    // A frame has ten fixed characters ("[R", 2, "T", 2, "H", "]", CR) plus two per data byte, so
    // two bytes give 14.
    QCOMPARE(built.size(), 10 + 2 * data.size());
}

void TestCodec::keepAlive()
{
    // The keep-alive frame ends in CR, but the answer constant carries none.
    QCOMPARE(Codec::KeepAliveFrame(), QByteArray("[LINK]\r"));
    QCOMPARE(QByteArray(Codec::KeepAliveAnswer), QByteArray("[LINKOK]"));
}

void TestCodec::hexDigitValue_data()
{
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("value");
    const char *digits = "0123456789ABCDEF";
    // The sixteen upper-case digits must map to 0..15; each row is named by its character.
    for (int i = 0; i < 16; ++i)
        QTest::addRow("%c", digits[i]) << int(digits[i]) << i;
    // Everything else is 0, lower case and the neighbours of the ranges too.
    for (char c : {'a', 'f', 'g', 'G', 'Z', '/', ':', '@', '`', ' ', ']', '\0'})
        QTest::addRow("other 0x%02x", std::uint8_t(c)) << int(c) << 0;
    // 0xC1 as a char may be negative where char is signed; such a byte must still give 0.
    QTest::newRow("high byte") << int(char(0xC1)) << 0;
}

void TestCodec::hexDigitValue()
{
    QFETCH(int, c);
    QFETCH(int, value);
    QCOMPARE(Codec::HexDigitValue(char(c)), value);
}

void TestCodec::hexPairs_data()
{
    QTest::addColumn<QByteArray>("pair");
    QTest::addColumn<int>("value");
    QTest::newRow("FF") << QByteArray("FF") << 0xFF;
    QTest::newRow("0A") << QByteArray("0A") << 0x0A;
    QTest::newRow("A0") << QByteArray("A0") << 0xA0;
    // A non-digit counts as 0 in its own nibble only: "G5" gives 0x05 and "5g" gives 0x50.
    QTest::newRow("G5 high not a digit") << QByteArray("G5") << 0x05;
    QTest::newRow("5g low not a digit") << QByteArray("5g") << 0x50;
    QTest::newRow("ZZ") << QByteArray("ZZ") << 0x00;
    QTest::newRow("lower case ff") << QByteArray("ff") << 0x00;
}

void TestCodec::hexPairs()
{
    QFETCH(QByteArray, pair);
    QFETCH(int, value);
    QCOMPARE(int(Codec::HexPairToByte(pair[0], pair[1])), value);
}

void TestCodec::hexToByte_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("two characters") << QByteArray("7E") << 0x7E;
    // Only the first two characters are read, and a missing one counts as 0: "7" gives 0x70 and
    // empty gives 0.
    QTest::newRow("only the first two count") << QByteArray("7E99") << 0x7E;
    QTest::newRow("one character: low digit 0") << QByteArray("7") << 0x70;
    QTest::newRow("empty") << QByteArray() << 0;
}

void TestCodec::hexToByte()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    QCOMPARE(int(Codec::HexToByte(text)), value);
}

void TestCodec::parseLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("isPacket");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("dest");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("chan");
    QTest::addColumn<QByteArray>("data");

    // Reply layout by index: 0 is any character, 1 'T', 2-3 command, 4 'R', 5-6 dest, 7-8 source,
    // 9 'H', 10-11 chan, 12 'M', and data pairs from 13. Here "18", "00", "21", "00" and "0102"
    // fill those fields.
    QTest::newRow("switch status") << QByteArray("[T18R0021H00M0102]") << true << 0x18 << 0x00 << 0x21 << 0x00
                                   << Bytes({0x01, 0x02});
    QTest::newRow("all fields") << QByteArray("[TC1R3A31H7FM8001]") << true << 0xC1 << 0x3A << 0x31 << 0x7F
                                << Bytes({0x80, 0x01});
    // Thirteen characters, up to and including 'M', are the shortest accepted line; with no pairs
    // after it, data is empty.
    QTest::newRow("13 characters: empty data")
        << QByteArray("xT18R0021H00M") << true << 0x18 << 0 << 0x21 << 0 << QByteArray();
    QTest::newRow("closing bracket ends data")
        << QByteArray("xT18R0021H00M0102]FF") << true << 0x18 << 0 << 0x21 << 0 << Bytes({1, 2});
    // A pair is read only while its first character is an upper-case hex digit and a second
    // character exists. The trailing "A" has no partner, so it is dropped.
    QTest::newRow("lone last character ignored")
        << QByteArray("xT18R0021H00M0102A") << true << 0x18 << 0 << 0x21 << 0 << Bytes({1, 2});
    QTest::newRow("lower-case pair start ends data")
        << QByteArray("xT18R0021H00M01a2") << true << 0x18 << 0 << 0x21 << 0 << Bytes({1});
    // The second character of a pair is not checked and decodes as 0 when it is no digit: "1a" and
    // "1]" both give 0x10.
    QTest::newRow("lower-case second character is 0")
        << QByteArray("xT18R0021H00M1a") << true << 0x18 << 0 << 0x21 << 0 << Bytes({0x10});
    QTest::newRow("bracket as second character is 0")
        << QByteArray("xT18R0021H00M1]") << true << 0x18 << 0 << 0x21 << 0 << Bytes({0x10});
    QTest::newRow("other letter ends data")
        << QByteArray("xT18R0021H00M01G2") << true << 0x18 << 0 << 0x21 << 0 << Bytes({1});
    QTest::newRow("zero bytes in data") << QByteArray("xT18R0021H00M000000") << true << 0x18 << 0 << 0x21 << 0
                                        << Bytes({0, 0, 0});
    // Field characters are not checked either: "1a" gives 0x10, "0b" 0x00, "2c" 0x20 and "0d"
    // 0x00.
    QTest::newRow("lower case in fields decode as 0")
        << QByteArray("xT1aR0b2cH0dM") << true << 0x10 << 0x00 << 0x20 << 0x00 << QByteArray();
    QTest::newRow("other characters in fields")
        << QByteArray("xTZZRGG]]H.QM05") << true << 0 << 0 << 0 << 0 << Bytes({5});
    QTest::newRow("first character may be anything")
        << QByteArray("TT18R0021H00M01") << true << 0x18 << 0 << 0x21 << 0 << Bytes({1});
    QTest::newRow("first character a space")
        << QByteArray(" T18R0021H00M01") << true << 0x18 << 0 << 0x21 << 0 << Bytes({1});

    // Rows expecting no packet. Their field columns are zeros that `parseLine` never fetches,
    // because it returns after the `has_value` check.
    const auto drop = [](const char *name, const QByteArray &line) {
        QTest::newRow(name) << line << false << 0 << 0 << 0 << 0 << QByteArray();
    };
    drop("12 characters with T R H", "xT18R0021H00");
    drop("no T at 2", "xX18R0021H00M01");
    drop("no R at 5", "xT18X0021H00M01");
    drop("no H at 10", "xT18R0021X00M01");
    drop("no M at 13", "xT18R0021H00X01");
    drop("lower-case marker", "xt18R0021H00M01");
    // The keep-alive answer has 'L' at index 1 instead of 'T', so it is never taken as a packet,
    // with or without more characters after it.
    drop("keep-alive answer", "[LINKOK]");
    drop("keep-alive answer with more", "[LINKOK] xxxxxxxxx");
    drop("empty", "");
    drop("one character", "T");
}

void TestCodec::parseLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, isPacket);
    const std::optional<TNetPacket> p = Codec::ParseLine(line);
    QCOMPARE(p.has_value(), isPacket);
    if (!isPacket)
        return;
    QFETCH(int, cmd);
    QFETCH(int, dest);
    QFETCH(int, source);
    QFETCH(int, chan);
    QFETCH(QByteArray, data);
    QCOMPARE(int(p->Cmd), cmd);
    QCOMPARE(int(p->Dest), dest);
    QCOMPARE(int(p->Source), source);
    QCOMPARE(int(p->Chan), chan);
    QCOMPARE(p->Data, data);
}

void TestCodec::parseNeverReadsPastTheEnd_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("isPacket");
    QTest::addColumn<QByteArray>("data");
    // Lengths 0 to 12 stop before the 'M' at index 12, so none of them is a packet.
    for (int n = 0; n <= 12; ++n)
        QTest::addRow("%d characters", n) << n << false << QByteArray();
    QTest::newRow("13") << 13 << true << QByteArray();
    // At 14 the view ends at "M0", a lone digit. At 15 it gives 01, and at 17 it gives 0102.
    // Reading past the view would add the buffer's "03".
    QTest::newRow("14: lone digit") << 14 << true << QByteArray();
    QTest::newRow("15") << 15 << true << Bytes({0x01});
    QTest::newRow("16: lone digit") << 16 << true << Bytes({0x01});
    QTest::newRow("17") << 17 << true << Bytes({0x01, 0x02});
}

void TestCodec::parseNeverReadsPastTheEnd()
{
    // The line is a view into a longer buffer whose further characters would
    // complete fields and data pairs; reading past the line's end would show.
    static const char buffer[] = "xT18R0021H00M0102"
                                 "03";
    QFETCH(int, length);
    QFETCH(bool, isPacket);
    QFETCH(QByteArray, data);
    // `fromRawData` wraps the buffer without copying, and its end is set only by length, so any
    // read beyond `length` reaches real, completing characters.
    const QByteArray line = QByteArray::fromRawData(buffer, length);
    const std::optional<TNetPacket> p = Codec::ParseLine(line);
    QCOMPARE(p.has_value(), isPacket);
    if (p) {
        QCOMPARE(int(p->Cmd), 0x18);
        QCOMPARE(int(p->Source), 0x21);
        QCOMPARE(p->Data, data);
    }
}

void TestCodec::linkStatePacket_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("disconnected") << int(lsDisconnected);
    QTest::newRow("connecting") << int(lsConnecting);
    QTest::newRow("connected") << int(lsConnected);
}

void TestCodec::linkStatePacket()
{
    QFETCH(int, state);
    const TNetPacket p = Codec::LinkStatePacket(TLinkState(state));
    // Every link-state packet carries Cmd 1 with dest, source and chan all 0, and one data byte
    // that holds the state's numeric value.
    QCOMPARE(int(p.Cmd), 1);
    QCOMPARE(int(p.Dest), 0);
    QCOMPARE(int(p.Source), 0);
    QCOMPARE(int(p.Chan), 0);
    QCOMPARE(p.Data, QByteArray(1, char(state)));
}

// Runs the tests under a core application without a GUI.
QTEST_GUILESS_MAIN(TestCodec)
#include "tst_codec.moc"
