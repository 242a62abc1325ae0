#include "platform/TIniFile.h"
#include "support/OddPaths.h"
#include <QFile>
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
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
