#include "platform/FileReplace.h"
#include "platform/TIniFile.h"
#include "support/OddPaths.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestIniFile : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    QString path;

    void Put(const QByteArray &text)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QByteArray Get()
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        path = dir.filePath("station.ini");
        QFile::remove(path);
    }

    void missingFileGivesDefaultsAndFirstWriteCreatesIt()
    {
        {
            TIniFile ini(path);
            QCOMPARE(ini.ReadString("Main", "Name", "x"), QString("x"));
            QCOMPARE(ini.ReadInteger("Main", "AppWidth", 600), 600);
            QCOMPARE(ini.ReadBool("Main", "Radio1", true), true);
        }
        QVERIFY2(!QFile::exists(path), "reading alone writes nothing");
        {
            TIniFile ini(path);
            ini.WriteInteger("Main", "Top", 50);
        }
        QCOMPARE(Get(), QByteArray("[Main]\nTop=50\n"));
    }

    void integers_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << QByteArray("800") << 800;
        QTest::newRow("negative") << QByteArray("-12") << -12;
        QTest::newRow("blanks around") << QByteArray(" 1024 ") << 1024;
        QTest::newRow("hex dollar") << QByteArray("$20") << 32;
        QTest::newRow("hex 0x") << QByteArray("0x21") << 33;
        QTest::newRow("letters") << QByteArray("abc") << 600;
        QTest::newRow("empty") << QByteArray("") << 600;
        QTest::newRow("trailing letters") << QByteArray("12a") << 600;
        QTest::newRow("beyond 32 bits") << QByteArray("4294967296") << 600;
        QTest::newRow("lone sign") << QByteArray("-") << 600;
    }

    void integers()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, expected);
        Put("[Main]\nAppWidth=" + stored + "\n");
        TIniFile ini(path);
        QCOMPARE(ini.ReadInteger("Main", "AppWidth", 600), expected);
    }

    void booleans_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("def");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << QByteArray("MacroMode=1") << false << true;
        QTest::newRow("0") << QByteArray("MacroMode=0") << true << false;
        QTest::newRow("10 reads true") << QByteArray("MacroMode=10") << false << true;
        QTest::newRow("yes reads false") << QByteArray("MacroMode=yes") << true << false;
        QTest::newRow("true reads false") << QByteArray("MacroMode=true") << true << false;
        QTest::newRow("empty takes default true") << QByteArray("MacroMode=") << true << true;
        QTest::newRow("empty takes default false") << QByteArray("MacroMode=") << false << false;
        QTest::newRow("missing takes default") << QByteArray("Other=1") << true << true;
    }

    void booleans()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, def);
        QFETCH(bool, expected);
        Put("[Main]\n" + line + "\n");
        TIniFile ini(path);
        QCOMPARE(ini.ReadBool("Main", "MacroMode", def), expected);
    }

    // A Boolean is read from the first character of the value as the whole
    // read gives it, however the value is stored: a byte-order mark after
    // "=" is a character of the value (U+FEFF), so a mark and "1" reads as
    // no "1", by the limited read as by the whole one.
    void booleanIsTheWholeValuesFirstCharacter_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("expected"); // the default is true
        const QByteArray bom = "\xef\xbb\xbf";
        QTest::newRow("byte-order mark, then 1") << bom + "1" << false;
        QTest::newRow("byte-order mark, then 0") << bom + "0" << false;
        QTest::newRow("byte-order mark alone") << bom << false;
        QTest::newRow("1, then a byte-order mark") << "1" + bom << true;
        QTest::newRow("1, then latin-1") << QByteArray("1\xe4") << true;
        QTest::newRow("latin-1, then 1") << QByteArray("\xe4"
                                                       "1")
                                         << false;
        QTest::newRow("a pair, then 1") << QByteArray("\xf0\x9f\x98\x80"
                                                      "1")
                                        << false;
        QTest::newRow("1, carriage returns after it") << QByteArray("1\r\r") << true;
        QTest::newRow("blank, then 1") << QByteArray(" 1") << false;
        QTest::newRow("1, then a megabyte") << "1" + QByteArray(1 << 20, 'x') << true;
        QTest::newRow("empty") << QByteArray() << true;
    }
    void booleanIsTheWholeValuesFirstCharacter()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, expected);
        Put("[Main]\nMacroMode=" + stored + "\n");
        TIniFile ini(path);
        QCOMPARE(ini.ReadBool("Main", "MacroMode", true), expected);
        const QString whole = ini.ReadString("Main", "MacroMode", "");
        QCOMPARE(whole.isEmpty() || whole.at(0) == '1', expected);
    }

    // A value that starts with U+FEFF, as written, reads back as itself by
    // either read.
    void byteOrderMarkValueReadsBack()
    {
        const QString value = QString(QChar(0xFEFF)) + "1";
        {
            TIniFile ini(path);
            ini.WriteString("Main", "MacroMode", value);
        }
        TIniFile ini(path);
        QCOMPARE(ini.ReadString("Main", "MacroMode", ""), value);
        QCOMPARE(ini.ReadString("Main", "MacroMode", "", 8), value);
        QCOMPARE(ini.ReadBool("Main", "MacroMode", true), false);
    }

    void stringsEmptyIsNotMissing()
    {
        Put("[Switch-1]\nAntenna-2=\nAntenna-3= Beam \n");
        TIniFile ini(path);
        QCOMPARE(ini.ReadString("Switch-1", "Antenna-2", "Antenna 2"), QString(""));
        QCOMPARE(ini.ReadString("Switch-1", "Antenna-3", "Antenna 3"), QString(" Beam "));
        QCOMPARE(ini.ReadString("Switch-1", "Antenna-4", "Antenna 4"), QString("Antenna 4"));
    }

    void namesCompareWithoutCase()
    {
        Put("[main]\nappwidth=800\n");
        {
            TIniFile ini(path);
            QCOMPARE(ini.ReadInteger("Main", "AppWidth", 600), 800);
            ini.WriteInteger("MAIN", "APPWIDTH", 1024);
        }
        QCOMPARE(Get(), QByteArray("[main]\nAPPWIDTH=1024\n"));
    }

    // Comments, blank lines, foreign keys and the order of everything stay;
    // a new key joins its section, a new section goes to the end.
    void foreignLinesAndOrderKept()
    {
        Put("; station notes\r\n[Names]\r\nRadio2=Two\r\nRadio1=One\r\n\r\n[Main]\r\nTop=1\r\nMyKey=keep me\r\n");
        {
            TIniFile ini(path);
            ini.WriteString("Names", "Radio3", "Three");
            ini.WriteInteger("Main", "Top", 7);
            ini.WriteBool("Comm", "Legacy", true);
        }
        // The file's line ends stay, and written lines take them too.
        QCOMPARE(Get(), QByteArray("; station notes\r\n[Names]\r\nRadio2=Two\r\nRadio1=One\r\nRadio3=Three\r\n\r\n"
                                   "[Main]\r\nTop=7\r\nMyKey=keep me\r\n[Comm]\r\nLegacy=1\r\n"));
    }

    // A write touches only its own line: bytes that are not UTF-8 and
    // surplus carriage returns elsewhere come back exactly as they were.
    void unwrittenLinesKeptByteForByte_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        const QByteArray latin1("[Switch-1]\nAntenna-1=Br\xe4u\nAntenna-2=Yagi\n[Main]\nTop=5\n");
        QTest::newRow("latin-1, other section")
            << latin1 << "Main"
            << "Top"
            << "7" << QByteArray("[Switch-1]\nAntenna-1=Br\xe4u\nAntenna-2=Yagi\n[Main]\nTop=7\n");
        QTest::newRow("latin-1, same section")
            << latin1 << "Switch-1"
            << "Antenna-2"
            << "Dipole" << QByteArray("[Switch-1]\nAntenna-1=Br\xe4u\nAntenna-2=Dipole\n[Main]\nTop=5\n");
        QTest::newRow("latin-1, new section") << latin1 << "Comm"
                                              << "UsbPort"
                                              << "/dev/ttyS0" << latin1 + "[Comm]\nUsbPort=/dev/ttyS0\n";
        QTest::newRow("latin-1 comment and section name")
            << QByteArray("; K\xf6ln\n[Caf\xe9]\nA=1\n[Main]\nTop=5\n") << "Main"
            << "Top"
            << "6" << QByteArray("; K\xf6ln\n[Caf\xe9]\nA=1\n[Main]\nTop=6\n");
        const QByteArray crcr("[Comm]\r\nUsbPort=/dev/ttyUSB0\r\r\n[Main]\r\nTop=5\r\n");
        QTest::newRow("cr cr lf, other section")
            << crcr << "Main"
            << "Top"
            << "7" << QByteArray("[Comm]\r\nUsbPort=/dev/ttyUSB0\r\r\n[Main]\r\nTop=7\r\n");
        QTest::newRow("cr cr lf, same section")
            << crcr << "Comm"
            << "Legacy"
            << "1" << QByteArray("[Comm]\r\nUsbPort=/dev/ttyUSB0\r\r\nLegacy=1\r\n[Main]\r\nTop=5\r\n");
        QTest::newRow("no line feed at the end, earlier line written")
            << QByteArray("[Main]\nTop=5\n[Comm]\nUsbPort=x") << "Main"
            << "Top"
            << "7" << QByteArray("[Main]\nTop=7\n[Comm]\nUsbPort=x");
        QTest::newRow("no line feed at the end, line appended after it")
            << QByteArray("[Main]\nTop=5") << "Main"
            << "Left"
            << "9" << QByteArray("[Main]\nTop=5\nLeft=9\n");
    }
    void unwrittenLinesKeptByteForByte()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        Put(before);
        {
            TIniFile ini(path);
            ini.WriteString(section, key, value);
        }
        QCOMPARE(Get(), after);
    }

    // A file saved by an editor that starts it with a UTF-8 byte-order mark
    // reads its first section like any other, and keeps the mark, once.
    void byteOrderMarkAtTheStart_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("after");
        const QByteArray bom("\xEF\xBB\xBF");
        QTest::newRow("first section written")
            << bom + "[Comm]\nUsbPort=/dev/ttyUSB0\n[Main]\nTop=5\n"
            << "Comm"
            << "Legacy" << bom + "[Comm]\nUsbPort=/dev/ttyUSB0\nLegacy=x\n[Main]\nTop=5\n";
        QTest::newRow("other section written")
            << bom + "[Comm]\r\nUsbPort=/dev/ttyUSB0\r\n[Main]\r\nTop=5\r\n"
            << "Main"
            << "Top" << bom + "[Comm]\r\nUsbPort=/dev/ttyUSB0\r\n[Main]\r\nTop=x\r\n";
        QTest::newRow("comment before the first section") << bom + "; notes\n[Comm]\nUsbPort=/dev/ttyUSB0\n"
                                                          << "Comm"
                                                          << "UsbPort" << bom + "; notes\n[Comm]\nUsbPort=x\n";
        QTest::newRow("nothing but the mark") << bom << "Main"
                                              << "Top" << bom + "[Main]\nTop=x\n";
    }
    void byteOrderMarkAtTheStart()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QByteArray, after);
        Put(before);
        {
            TIniFile ini(path);
            if (before.contains("UsbPort")) {
                QCOMPARE(ini.ReadString("Comm", "UsbPort", "none"), QString("/dev/ttyUSB0"));
                QVERIFY(ini.SectionExists("Comm"));
            }
            ini.WriteString(section, key, "x");
        }
        QCOMPARE(Get(), after);
    }

    // A value that is not valid UTF-8 shows its Latin-1 characters; one
    // that is valid UTF-8 reads as UTF-8. Neither turns into U+FFFD.
    void valuesOfEitherEncodingRead_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("latin-1") << QByteArray("Br\xe4u") << QString::fromUtf8("Br\u00e4u");
        QTest::newRow("utf-8") << QByteArray("Br\xc3\xa4u") << QString::fromUtf8("Br\u00e4u");
        QTest::newRow("latin-1 that starts like utf-8") << QByteArray("\xc3") << QString::fromUtf8("\u00c3");
        QTest::newRow("ascii") << QByteArray("Beam") << QString("Beam");
    }
    void valuesOfEitherEncodingRead()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, expected);
        Put("[Switch-1]\nAntenna-1=" + stored + "\n");
        TIniFile ini(path);
        QCOMPARE(ini.ReadString("Switch-1", "Antenna-1", "none"), expected);
    }

    // A value read with a limit is the value read whole, cut to the limit
    // (never inside a pair); whatever the line's length or encoding.
    void limitedReadIsTheStartOfTheValue_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("limit");
        const QByteArray smile = "\xf0\x9f\x98\x80"; // one character, a pair in UTF-16
        QTest::newRow("short") << QByteArray("Beam") << 8;
        QTest::newRow("exactly the limit") << QByteArray("12345678") << 8;
        QTest::newRow("one more") << QByteArray("123456789") << 8;
        QTest::newRow("empty") << QByteArray() << 8;
        QTest::newRow("a megabyte") << QByteArray(1 << 20, 'A') << 64;
        QTest::newRow("utf-8, two bytes each") << QByteArray("\xc3\xa4").repeated(100) << 64;
        QTest::newRow("utf-8, three bytes each") << QByteArray("\xe2\x82\xac").repeated(100) << 64;
        QTest::newRow("pair across the limit") << "1234567" + smile + "9" << 8;
        QTest::newRow("pair within the limit") << "123456" + smile + "9" << 8;
        QTest::newRow("pairs only") << smile.repeated(1000) << 63;
        QTest::newRow("not utf-8 near its end") << QByteArray(100000, 'B') + "\xe4" << 64;
        QTest::newRow("not utf-8 at its start") << "\xe4" + QByteArray(100000, 'B') << 64;
        QTest::newRow("utf-8 cut off at its end") << QByteArray(200, 'C') + "\xe2\x82" << 64;
        QTest::newRow("carriage returns after it") << QByteArray(100, 'D') + "\r\r" << 100;
        QTest::newRow("an equals sign in it") << QByteArray("a=b=c") << 4;
        QTest::newRow("blanks kept") << QByteArray("  two  ") << 8;
        const QByteArray bom = "\xef\xbb\xbf"; // U+FEFF, a character inside a line
        QTest::newRow("byte-order mark first") << bom + "Beam" << 8;
        QTest::newRow("byte-order mark first, cut") << bom + "12345" << 4;
        QTest::newRow("byte-order mark alone") << bom << 8;
        QTest::newRow("two byte-order marks first") << bom + bom + "x" << 8;
        QTest::newRow("byte-order mark first, long value") << bom + QByteArray(200, 'E') << 64;
        QTest::newRow("byte-order mark inside") << "Be" + bom + "am" << 8;
    }
    void limitedReadIsTheStartOfTheValue()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, limit);
        Put("[Names]\nRadio1=" + stored + "\nRadio2=next\n");
        TIniFile ini(path);
        const QString whole = ini.ReadString("Names", "Radio1", "none");
        QString expected = whole.left(limit);
        if (whole.size() > limit && expected.back().isHighSurrogate())
            expected.chop(1);
        QCOMPARE(ini.ReadString("Names", "Radio1", "none", limit), expected);
        QCOMPARE(ini.ReadString("Names", "Radio9", "none", limit), QString("none"));
        QCOMPARE(ini.ReadString("Names", "Radio2", "none", limit), QString("next"));
    }

    // A name read shortened and written back unchanged (a dialog saving
    // all its names, a prompt accepted as it was offered) leaves the file
    // as it was; any other value is written as it is.
    void limitedWriteKeepsTheWholeValue_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("kept");
        const QByteArray longName = "Yagi " + QByteArray(100000, 'x');
        const QString shown = QString::fromLatin1(longName.left(64));
        QTest::newRow("long name, back as read") << longName << shown << true;
        QTest::newRow("long name, changed") << longName << QString("Yagi") << false;
        QTest::newRow("long name, one character less") << longName << shown.left(63) << false;
        QTest::newRow("long name, prefix plus one") << longName << QString::fromLatin1(longName.left(65)) << false;
        QTest::newRow("short name, its start") << QByteArray("Yagi 4 el") << QString("Yagi") << false;
        QTest::newRow("short name, as it is") << QByteArray("Yagi 4 el") << QString("Yagi 4 el") << true;
        QTest::newRow("latin-1 long name, back as read")
            << "Br\xe4u " + QByteArray(1000, 'y') << QString::fromLatin1("Br\xe4u " + QByteArray(59, 'y')) << true;
    }
    void limitedWriteKeepsTheWholeValue()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, written);
        QFETCH(bool, kept);
        const QByteArray before = "; shared\n[Names]\nRadio1=" + stored + "\nRadio2=B\n";
        Put(before);
        {
            TIniFile ini(path);
            ini.WriteString("Names", "Radio1", written, 64);
            QVERIFY(ini.UpdateFile());
        }
        if (kept)
            QVERIFY(Get() == before);
        else
            QCOMPARE(Get(), "; shared\n[Names]\nRadio1=" + written.toUtf8() + "\nRadio2=B\n");
    }

    // Read and write agree on carriage returns: a value never ends in one,
    // so writing another key cannot change what it reads.
    void trailingCarriageReturnsNeverPartOfAValue()
    {
        Put("[Comm]\r\nUsbPort=/dev/ttyUSB0\r\r\nLegacy=1\r\r\r\n[Main]\r\nTop=5\r\r\n");
        auto read = [this]() {
            TIniFile ini(path);
            return QStringList{ini.ReadString("Comm", "UsbPort", "none"), ini.ReadString("Comm", "Legacy", "none"),
                               QString::number(ini.ReadInteger("Main", "Top", 0))};
        };
        const QStringList first = read();
        QCOMPARE(first, QStringList({"/dev/ttyUSB0", "1", "5"}));
        {
            TIniFile ini(path);
            ini.WriteString("Main", "Left", "3");
        }
        QCOMPARE(read(), first);
    }

    void lineBreaksInValuesCannotForgeKeys()
    {
        {
            TIniFile ini(path);
            ini.WriteString("Switch-1", "Antenna-1", "Beam\n[Main]\r\nAppWidth=1280");
            ini.WriteString("Sec\ntion", "Ke\ry", "v");
        }
        TIniFile ini(path);
        QCOMPARE(ini.ReadString("Switch-1", "Antenna-1", ""), QString("Beam[Main]AppWidth=1280"));
        QVERIFY(!ini.SectionExists("Main"));
        QCOMPARE(ini.ReadString("Section", "Key", "none"), QString("v"));
    }

    // A key that would read back as another key, a comment or a section is
    // refused: the file stays as it was and every other key with it.
    void unstorableKeysAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("holds =") << "Top=9"
                                 << "x";
        QTest::newRow("comment ;") << "; Top"
                                   << "x";
        QTest::newRow("comment #") << "#Top"
                                   << "x";
        QTest::newRow("section") << "[Comm"
                                 << "]";
        QTest::newRow("empty") << ""
                               << "x";
        QTest::newRow("blanks") << "  "
                                << "x";
        QTest::newRow("line ends only") << "\r\n"
                                        << "x";
    }
    void unstorableKeysAreRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray file("[Main]\nLeft=3\n[Switch-1]\nAntenna-1=Beam\n");
        Put(file);
        {
            TIniFile ini(path);
            ini.WriteString("Main", key, value);
            QCOMPARE(ini.ReadString("Main", "Top", "none"), QString("none"));
        }
        QCOMPARE(Get(), file);
        TIniFile ini(path);
        QCOMPARE(ini.ReadString("Main", "Top", "none"), QString("none"));
        QCOMPARE(ini.ReadString("Switch-1", "Antenna-1", "none"), QString("Beam"));
        QVERIFY(!ini.SectionExists("Comm"));
    }

    // Section names are stored trimmed, as they are read: a write with
    // blanks around the name finds its section instead of adding another.
    void sectionNamesStoredTrimmed()
    {
        Put("[Main]\nTop=5\n");
        {
            TIniFile ini(path);
            ini.WriteInteger(" Main ", " Top", 7);
            ini.WriteInteger(" Comm\t", "Legacy", 1);
        }
        QCOMPARE(Get(), QByteArray("[Main]\nTop=7\n[Comm]\nLegacy=1\n"));
    }

    void unchangedValueDoesNotRewrite()
    {
        Put("[Main]\nTop=5\n");
        const QDateTime before = QFileInfo(path).lastModified();
        QTest::qWait(20);
        {
            TIniFile ini(path);
            ini.WriteInteger("Main", "Top", 5);
        }
        QCOMPARE(QFileInfo(path).lastModified(), before);
    }

    // Writing the value a key already holds changes nothing, whatever the
    // case of the names or the line's own carriage returns.
    void sameValueKeepsTheLine_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("value");
        QTest::newRow("key in another case") << QByteArray("[Main]\nLeft=50\nTop=$\n") << "$";
        QTest::newRow("empty value, cr cr lf") << QByteArray("[Main]\nLeft=50\nTop=\r\r\n") << "";
        QTest::newRow("value, cr lf") << QByteArray("[Main]\r\nTop=5\r\n") << "5";
    }
    void sameValueKeepsTheLine()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, value);
        Put(file);
        {
            TIniFile ini(path);
            ini.WriteString("main", "TOP", value);
        }
        QCOMPARE(Get(), file);
    }

    // Where the same section or key stands twice, the first one counts, for
    // reading and for writing; non-ASCII names and white space that is not
    // ASCII around a header or key are read as any other.
    void whichLineCounts_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        const QByteArray twice("[Main]\nTop=1\nTop=9\n[Names]\nRadio1=x\n[main]\nTop=2\nLeft=3\n");
        QTest::newRow("first section") << twice << "MAIN"
                                       << "top"
                                       << "1";
        QTest::newRow("key only in a later section of the name") << twice << "Main"
                                                                 << "Left"
                                                                 << "none";
        QTest::newRow("utf-8 names, other case") << QByteArray("[\xc3\x84rger]\n\xc3\x84ntenne=1\n") << "\u00e4RGER"
                                                 << "\u00e4NTENNE"
                                                 << "1";
        QTest::newRow("latin-1 names") << QByteArray("[\xc4rger]\n\xc4ntenne=2\n") << "\u00e4rger"
                                       << "\u00c4ntenne"
                                       << "2";
        QTest::newRow("no-break spaces around a utf-8 header")
            << QByteArray("\xc2\xa0[Main]\xc2\xa0\nTop=3\n") << "Main"
            << "Top"
            << "3";
        QTest::newRow("no-break space before a latin-1 header") << QByteArray("\xa0[Main]\nTop=4\n") << "Main"
                                                                << "Top"
                                                                << "4";
        QTest::newRow("no-break space before a key") << QByteArray("[Main]\n\xc2\xa0Top =5\n") << "Main"
                                                     << "Top"
                                                     << "5";
        QTest::newRow("byte-order mark before the first header") << QByteArray("\xef\xbb\xbf[Main]\nTop=6\n") << "Main"
                                                                 << "Top"
                                                                 << "6";
        QTest::newRow("byte-order mark inside the file is no mark")
            << QByteArray("[Comm]\nA=1\n\xef\xbb\xbf[Main]\nTop=6\n") << "Main"
            << "Top"
            << "none";
        QTest::newRow("a header in a comment") << QByteArray("; [Main]\nTop=7\n[Main]\nTop=8\n") << "Main"
                                               << "Top"
                                               << "8";
    }
    void whichLineCounts()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        Put(file);
        TIniFile ini(path);
        QCOMPARE(ini.ReadString(section, key, "none"), expected);
    }

    void writeGoesToTheFirstOfTwoSections()
    {
        Put("[Main]\nTop=1\n\n[Main]\nTop=2\n");
        {
            TIniFile ini(path);
            ini.WriteInteger("Main", "Left", 3);
            ini.WriteInteger("Main", "Top", 4);
        }
        QCOMPARE(Get(), QByteArray("[Main]\nTop=4\nLeft=3\n\n[Main]\nTop=2\n"));
    }

    // However many objects open an unchanged file, it is parsed once.
    void unchangedFileParsedOnce()
    {
        Put("[Main]\nTop=5\n[Names]\nRadio1=One\n");
        const int before = TIniFile::ParseCount();
        for (int i = 0; i < 5; ++i) {
            TIniFile ini(path);
            QCOMPARE(ini.ReadInteger("Main", "Top", 0), 5);
            QCOMPARE(ini.ReadString("Names", "Radio1", ""), QString("One"));
        }
        QCOMPARE(TIniFile::ParseCount() - before, 1);
    }

    // One file by any path is one file: one parse, and a write through one
    // path is what every other path reads.
    void onePathOrAnother()
    {
        Put("[Main]\nTop=5\n");
        const QString link = dir.filePath("link.ini");
        QFile::remove(link);
        QVERIFY(QFile::link(path, link));
        const QStringList paths = {path, dir.path() + "/./station.ini", dir.path() + "//station.ini", link,
                                   QDir(QDir::currentPath()).relativeFilePath(path)};
        int before = TIniFile::ParseCount();
        for (const QString &p : paths) {
            TIniFile ini(p);
            QCOMPARE(ini.ReadInteger("Main", "Top", 0), 5);
        }
        QCOMPARE(TIniFile::ParseCount() - before, 1);
        {
            TIniFile ini(link);
            ini.WriteInteger("Main", "Top", 6);
        }
        QVERIFY(QFileInfo(link).isSymLink());
        before = TIniFile::ParseCount();
        for (const QString &p : paths) {
            TIniFile ini(p);
            QCOMPARE(ini.ReadInteger("Main", "Top", 0), 6);
        }
        QCOMPARE(TIniFile::ParseCount() - before, 0);
        QCOMPARE(Get(), QByteArray("[Main]\nTop=6\n"));
        QFile::remove(link);
    }

    // What an object writes is kept as written: the next reader needs no
    // parse, and a change not yet written is nobody else's.
    void writtenFormIsKept()
    {
        Put("; notes\n[Main]\nTop=5\n[Comm]\nUsbPort=/dev/ttyUSB0\n");
        const int before = TIniFile::ParseCount();
        TIniFile writer(path);
        writer.WriteInteger("Main", "Top", 7);
        writer.WriteString("Names", "Radio1", "One");
        {
            TIniFile other(path);
            QCOMPARE(other.ReadInteger("Main", "Top", 0), 5);
            QVERIFY(!other.SectionExists("Names"));
        }
        QVERIFY(writer.UpdateFile());
        {
            TIniFile other(path);
            QCOMPARE(other.ReadInteger("Main", "Top", 0), 7);
            QCOMPARE(other.ReadString("Names", "Radio1", ""), QString("One"));
            QCOMPARE(other.ReadString("Comm", "UsbPort", ""), QString("/dev/ttyUSB0"));
        }
        QCOMPARE(TIniFile::ParseCount() - before, 1);
        QCOMPARE(Get(), QByteArray("; notes\n[Main]\nTop=7\n[Comm]\nUsbPort=/dev/ttyUSB0\n[Names]\nRadio1=One\n"));
    }

    // Changes by others are seen at the next opening, even those that keep
    // the file's size and come faster than its times can tell: rewritten in
    // place, or replaced by another file with the time of the old one.
    void changesByOthersSeen_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("rewritten in place") << false;
        QTest::newRow("replaced, time set back") << true;
    }
    void changesByOthersSeen()
    {
        QFETCH(bool, replace);
        const QString other = dir.filePath("other.ini");
        Put("[Main]\nTop=10\n");
        for (int i = 11; i < 111; ++i) {
            {
                TIniFile ini(path);
                QCOMPARE(ini.ReadInteger("Main", "Top", 0), i - 1);
            }
            const QByteArray next = "[Main]\nTop=" + QByteArray::number(i) + "\n";
            if (!replace) {
                Put(next);
                continue;
            }
            struct stat old;
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &old), 0);
            {
                QFile f(other);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(next);
            }
            const struct timespec times[2] = {old.st_atim, old.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0), 0);
            QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
        }
    }

    // Bytes changed while the file's times stay as they were (through a
    // shared mapping, whose later writes the times do not show; a file
    // system with coarse times does the same): the bytes tell the change.
    void sameStampOtherBytesSeen()
    {
        Put("[Main]\nTop=1\n");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        uchar *bytes = f.map(0, f.size());
        QVERIFY(bytes);
        const int at = int(QByteArray("[Main]\nTop=").size());
        bytes[at] = '1'; // the page written once: the times are taken now
        auto stamp = [this]() {
            struct stat st;
            ::stat(QFile::encodeName(path).constData(), &st);
            return QList<qint64>{qint64(st.st_ino),          qint64(st.st_size),        qint64(st.st_mtim.tv_sec),
                                 qint64(st.st_mtim.tv_nsec), qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec)};
        };
        int before = TIniFile::ParseCount();
        {
            TIniFile ini(path);
            QCOMPARE(ini.ReadInteger("Main", "Top", 0), 1);
        }
        QCOMPARE(TIniFile::ParseCount() - before, 1);
        const QList<qint64> was = stamp();
        bytes[at] = '2';
        if (stamp() != was)
            QSKIP("this file system shows every write through a mapping in the file's times");
        before = TIniFile::ParseCount();
        for (int i = 0; i < 3; ++i) {
            TIniFile ini(path);
            QCOMPARE(ini.ReadInteger("Main", "Top", 0), 2);
        }
        QCOMPARE(TIniFile::ParseCount() - before, 1);
        f.unmap(bytes);
    }

    // A write that cannot happen leaves the old file whole and says so.
    void failedWriteKeepsOldFile()
    {
        if (geteuid() == 0)
            QSKIP("root can write into a read-only folder");
        QTemporaryDir ro;
        const QString p = ro.filePath("s.ini");
        {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Main]\nTop=5\n");
        }
        QVERIFY(QFile::setPermissions(ro.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        bool ok;
        {
            TIniFile ini(p);
            ini.WriteInteger("Main", "Top", 9);
            ok = ini.UpdateFile();
        }
        QFile::setPermissions(ro.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(!ok);
        TIniFile again(p);
        QCOMPARE(again.ReadInteger("Main", "Top", 0), 5);
    }

    // The same failure when the target is a folder: works for root too.
    void failedWriteIsReported()
    {
        const QString p = dir.filePath("folder.ini");
        QVERIFY(QDir().mkpath(p));
        TIniFile ini(p);
        ini.WriteInteger("Main", "Top", 9);
        QVERIFY(!ini.UpdateFile());
        QVERIFY(QFileInfo(p).isDir());
    }

    // Only a regular file is read, and only a regular file or none is
    // written: anything else at the path reads as no file at once, without
    // a read from it, and a write there fails, says why and leaves the path
    // as it was, with nothing left beside it.
    void oddPathsReadAsNoFileAndAreNotWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString pipe = "It is a pipe, not a regular file";
        QTest::newRow("pipe") << OddPaths::Pipe << pipe;
        QTest::newRow("link to a pipe") << OddPaths::LinkToPipe << pipe;
        QTest::newRow("link to /dev/zero") << OddPaths::LinkToDevZero << "It is a device, not a regular file";
        QTest::newRow("folder") << OddPaths::Folder << "It is a folder, not a file";
        QTest::newRow("socket") << OddPaths::Socket << "It is a socket, not a regular file";
        QTest::newRow("link to nothing") << OddPaths::DanglingLink
                                         << "It is a link that leads to no file (" +
                                                QString::fromLocal8Bit(std::strerror(ENOENT)) + ")";
        QTest::newRow("link loop") << OddPaths::LinkLoop
                                   << "It is a link that leads to no file (" +
                                          QString::fromLocal8Bit(std::strerror(ELOOP)) + ")";
        QTest::newRow("regular file beyond 256 MB") << "large"
                                                    << "It is larger than 256 MB, too large for a settings file";
    }
    void oddPathsReadAsNoFileAndAreNotWritten()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString p = folder.filePath("station.ini");
        if (kind == "large") {
            // Sparse: it takes no room, but reading it would take 256 MB.
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Main]\nTop=5\n");
            QVERIFY(f.resize((qint64(256) << 20) + 1));
        } else {
            QString why;
            QVERIFY2(OddPaths::Make(kind, p, why), qPrintable(why));
        }
        const QString before = OddPaths::Describe(p);
        const QStringList beside = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        const int parses = TIniFile::ParseCount();
        // A pipe opened for reading would wait here for a writer for ever.
        ::alarm(60);
        {
            TIniFile ini(p);
            QCOMPARE(ini.ReadInteger("Main", "Top", 50), 50);
            QVERIFY(!ini.SectionExists("Main"));
            ini.WriteInteger("Main", "Top", 9);
            QVERIFY(!ini.UpdateFile());
            QCOMPARE(ini.ErrorString(), reason);
            // Still refused at the close, and still pending.
            QVERIFY(!ini.UpdateFile());
            QCOMPARE(ini.ReadInteger("Main", "Top", 50), 9);
        }
        ::alarm(0);
        QCOMPARE(TIniFile::ParseCount() - parses, 0);
        QCOMPARE(OddPaths::Describe(p), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), beside);
    }

    // A file that was there and could not be read is not replaced by the
    // few keys written: its contents would be lost.
    void unreadableFileIsNotReplaced()
    {
        if (geteuid() == 0)
            QSKIP("root reads a file whatever its mode");
        Put("[Main]\nTop=5\n[Logbook]\nEntries=4000\n");
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        bool written;
        QString error;
        {
            TIniFile ini(path);
            QCOMPARE(ini.ReadInteger("Main", "Top", 50), 50);
            ini.WriteInteger("Main", "Top", 9);
            written = ini.UpdateFile();
            error = ini.ErrorString();
        }
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(!written);
        QCOMPARE(error, "It could not be read (" + QString::fromLocal8Bit(std::strerror(EACCES)) + ")");
        QCOMPARE(Get(), QByteArray("[Main]\nTop=5\n[Logbook]\nEntries=4000\n"));
    }

    // Whatever is put at the name between the new text being written beside
    // it and the replace is left as it is, and the write fails with its
    // reason: a link to a pipe or to a device, a pipe or a device node in
    // its place, another file, the file made read-only or taken away. Only
    // the file checked is replaced; a link is followed once, so changing
    // where it leads meanwhile changes nothing of what is written.
    void swapBeforeTheReplace_data()
    {
        QTest::addColumn<QString>("swap");
        QTest::addColumn<QString>("reason"); // "": the write goes to the file checked
        const QString changed = "It changed while it was written, and is no longer the file that was checked";
        QTest::newRow("link to a pipe") << "link to a pipe" << changed;
        QTest::newRow("link to /dev/null") << "link to /dev/null" << changed;
        QTest::newRow("a pipe") << "pipe" << changed;
        QTest::newRow("a device node (root only)") << "device" << changed;
        QTest::newRow("another regular file") << "file" << changed;
        QTest::newRow("removed") << "removed" << changed;
        QTest::newRow("made read-only") << "read-only"
                                        << "It is read-only: its owner may not write it";
        QTest::newRow("settings name a link, its file swapped for a pipe") << "linked, target to a pipe" << changed;
        QTest::newRow("settings name a link, pointed at a pipe") << "linked, link to a pipe"
                                                                 << "";
    }
    void swapBeforeTheReplace()
    {
        QFETCH(QString, swap);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        const QString p = folder.filePath("station.ini");
        const QString file = swap.startsWith("linked") ? folder.filePath("kept/station.ini") : p;
        const QByteArray old = "; by hand\n[Main]\nTop=5\n";
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        if (file != p)
            QVERIFY(QFile::link(file, p));
        const QByteArray other = QFile::encodeName(folder.filePath("other"));
        const QByteArray fifo = QFile::encodeName(folder.filePath("pipe"));
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        struct stat null;
        QCOMPARE(::stat("/dev/null", &null), 0);
        QString seen, after, why;
        bool made = true;
        FileReplaceTest::Seams().At = [&](FileReplaceTest::TStep step, const QByteArray &target) {
            if (step != FileReplaceTest::TStep::Written)
                return;
            const QString name = QFile::decodeName(target);
            seen = name;
            const QByteArray n = QFile::encodeName(name);
            const QByteArray link = QFile::encodeName(p);
            if (swap == "link to a pipe" || swap == "linked, target to a pipe")
                made = ::unlink(n.constData()) == 0 && ::symlink(fifo.constData(), n.constData()) == 0;
            else if (swap == "link to /dev/null")
                made = ::unlink(n.constData()) == 0 && ::symlink("/dev/null", n.constData()) == 0;
            else if (swap == "pipe")
                made = ::unlink(n.constData()) == 0 && ::mkfifo(n.constData(), 0600) == 0;
            else if (swap == "device")
                made = ::unlink(n.constData()) == 0 && ::mknod(n.constData(), S_IFCHR | 0600, null.st_rdev) == 0;
            else if (swap == "file")
                made = ::link(n.constData(), other.constData()) == 0 && ::unlink(n.constData()) == 0 &&
                       QFile(name).open(QIODevice::WriteOnly) && QFile(name).size() == 0;
            else if (swap == "removed")
                made = ::unlink(n.constData()) == 0;
            else if (swap == "read-only")
                made = ::chmod(n.constData(), 0444) == 0;
            else if (swap == "linked, link to a pipe")
                made = ::unlink(link.constData()) == 0 && ::symlink(fifo.constData(), link.constData()) == 0;
            if (!made)
                why = QString::fromLocal8Bit(std::strerror(errno));
            after = OddPaths::Describe(name);
        };
        const auto reset = qScopeGuard([]() { FileReplaceTest::Seams().At = nullptr; });
        const QStringList beside =
            QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        const QString fifoBefore = OddPaths::Describe(QFile::decodeName(fifo));
        const QString target = file == p ? p : QFileInfo(file).canonicalFilePath();
        bool written;
        QString error;
        {
            TIniFile ini(p);
            ini.WriteInteger("Main", "Top", 9);
            written = ini.UpdateFile();
            error = ini.ErrorString();
        }
        if (!made && swap == "device" && ::geteuid() != 0)
            QSKIP("only root makes a device node");
        QVERIFY2(made, qPrintable(why));
        // The name looked at is the file the link led to when the write began.
        QCOMPARE(seen, target);
        QCOMPARE(error, reason);
        QCOMPARE(written, reason.isEmpty());
        QCOMPARE(OddPaths::Describe(QFile::decodeName(fifo)), fifoBefore);
        QVERIFY(!OddPaths::PipeHasReader(QFile::decodeName(fifo)));
        struct stat dev;
        QCOMPARE(::stat("/dev/null", &dev), 0);
        QVERIFY(S_ISCHR(dev.st_mode));
        QCOMPARE(dev.st_rdev, null.st_rdev);
        if (reason.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("; by hand\n[Main]\nTop=9\n"));
            QVERIFY(QFileInfo(p).isSymLink());
            QCOMPARE(QFileInfo(p).symLinkTarget(), QFile::decodeName(fifo));
        } else {
            QCOMPARE(OddPaths::Describe(seen), after);
            if (swap == "file" || swap == "read-only") {
                QFile f(swap == "file" ? QFile::decodeName(other) : seen);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(f.readAll(), old);
            }
        }
        // Nothing of the write is left beside the file.
        QStringList now = QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        if (swap == "file")
            now.removeOne("other");
        if (swap == "removed")
            now.append(QFileInfo(file).fileName());
        now.sort();
        QCOMPARE(now, beside);
    }

    // A file its owner may not write is kept as it is by every write,
    // whoever runs the program (root included, whom the system lets write
    // anything), also behind a link; the write fails and says so.
    void readOnlyFileIsNotReplaced_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("linked");
        QTest::newRow("0444") << 0444 << false;
        QTest::newRow("0400") << 0400 << false;
        QTest::newRow("0466: others may, its owner may not") << 0466 << false;
        QTest::newRow("0444 behind a link") << 0444 << true;
    }
    void readOnlyFileIsNotReplaced()
    {
        QFETCH(int, mode);
        QFETCH(bool, linked);
        QTemporaryDir folder;
        const QString p = folder.filePath("station.ini");
        const QString file = linked ? folder.filePath("kept.ini") : p;
        const QByteArray old = "[Main]\nTop=5\n";
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        if (linked)
            QVERIFY(QFile::link(file, p));
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
        const QString before = OddPaths::Describe(file);
        const QStringList beside = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        const int writes = FileReplaceTest::Seams().Tries;
        bool written;
        QString error;
        {
            TIniFile ini(p);
            QCOMPARE(ini.ReadInteger("Main", "Top", 50), 5);
            ini.WriteInteger("Main", "Top", 9);
            written = ini.UpdateFile();
            error = ini.ErrorString();
        }
        QVERIFY(!written);
        QCOMPARE(error, QString("It is read-only: its owner may not write it"));
        QCOMPARE(FileReplaceTest::Seams().Tries - writes, 1);
        QCOMPARE(OddPaths::Describe(file), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), beside);
        QCOMPARE(TIniFile(p).ReadInteger("Main", "Top", 50), 5);
        ::chmod(QFile::encodeName(file).constData(), 0600);
    }

    // A replaced file keeps the mode of the one it replaces, and its owner
    // where the system lets the writer give it (root); a new file takes the
    // mode any new file of the program takes.
    void replacedFileKeepsModeAndOwner_data()
    {
        QTest::addColumn<int>("mode"); // -1: no file before
        QTest::addColumn<bool>("otherOwner");
        QTest::newRow("0600") << 0600 << false;
        QTest::newRow("0640") << 0640 << false;
        QTest::newRow("0664") << 0664 << false;
        QTest::newRow("0604") << 0604 << false;
        QTest::newRow("0755") << 0755 << false;
        QTest::newRow("0644, another user's (root only)") << 0644 << true;
        QTest::newRow("no file before") << -1 << false;
    }
    void replacedFileKeepsModeAndOwner()
    {
        QFETCH(int, mode);
        QFETCH(bool, otherOwner);
        if (otherOwner && ::geteuid() != 0)
            QSKIP("only root gives a file to another user");
        QTemporaryDir folder;
        const QString p = folder.filePath("station.ini");
        const QByteArray n = QFile::encodeName(p);
        const uid_t uid = otherOwner ? 4321 : ::geteuid();
        const gid_t gid = otherOwner ? 4322 : ::getegid();
        if (mode >= 0) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Main]\nTop=5\n");
            f.close();
            QCOMPARE(::chmod(n.constData(), mode_t(mode)), 0);
            if (otherOwner)
                QCOMPARE(::chown(n.constData(), uid, gid), 0);
        }
        struct stat before;
        const bool existed = ::stat(n.constData(), &before) == 0;
        {
            TIniFile ini(p);
            ini.WriteInteger("Main", "Top", 9);
            QVERIFY(ini.UpdateFile());
        }
        struct stat st;
        QCOMPARE(::stat(n.constData(), &st), 0);
        QVERIFY(!existed || st.st_ino != before.st_ino); // replaced, not written in place
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(int(st.st_mode & 07777), mode >= 0 ? mode : int(0666 & ~mask));
        QCOMPARE(st.st_uid, uid);
        QCOMPARE(st.st_gid, gid);
        QCOMPARE(TIniFile(p).ReadInteger("Main", "Top", 50), 9);
    }

    // A folder whose sync fails after the rename: the write is told as
    // failed, for it may not outlast a power cut, though the new file is in
    // place; a later reader reads what the file holds.
    void folderSyncFailureIsTold()
    {
        Put("[Main]\nTop=5\n");
        FileReplaceTest::Seams().SyncFolder = [](int) { return EIO; };
        const auto reset = qScopeGuard([]() { FileReplaceTest::Seams().SyncFolder = nullptr; });
        bool written;
        TFileFault kind;
        QString error;
        {
            TIniFile ini(path);
            QCOMPARE(ini.ReadInteger("Main", "Top", 50), 5);
            ini.WriteInteger("Main", "Top", 9);
            written = ini.UpdateFile();
            kind = ini.ErrorKind();
            error = ini.ErrorString();
        }
        QVERIFY(!written);
        QCOMPARE(kind, TFileFault::FolderNotSynced);
        QCOMPARE(error, "It was written, but its folder could not be synced to the disk (" +
                            QString::fromLocal8Bit(std::strerror(EIO)) + ")");
        QCOMPARE(Get(), QByteArray("[Main]\nTop=9\n"));
        QCOMPARE(TIniFile(path).ReadInteger("Main", "Top", 50), 9);
    }

    // A failed write is tried once: closing the object after it tries it no
    // second time, unless something was written since.
    void failedWriteTriedOnce_data()
    {
        QTest::addColumn<bool>("update");
        // After the failed write: nothing, the same value again, another one.
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("tries");
        QTest::newRow("written at the close only") << false << "nothing" << 1;
        QTest::newRow("written, then closed") << true << "nothing" << 1;
        QTest::newRow("written, changed, closed") << true << "changed" << 2;
        QTest::newRow("written, same value again, closed") << true << "same" << 1;
    }
    void failedWriteTriedOnce()
    {
        QFETCH(bool, update);
        QFETCH(QString, after);
        QFETCH(int, tries);
        QTemporaryDir folder;
        const QString p = folder.filePath("station.ini");
        QString why;
        QVERIFY2(OddPaths::Make(OddPaths::Pipe, p, why), qPrintable(why));
        const int writes = FileReplaceTest::Seams().Tries;
        {
            TIniFile ini(p);
            ini.WriteInteger("Main", "Top", 9);
            if (update)
                QVERIFY(!ini.UpdateFile());
            if (after != "nothing")
                ini.WriteInteger("Main", "Top", after == "changed" ? 10 : 9);
        }
        QCOMPARE(FileReplaceTest::Seams().Tries - writes, tries);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
