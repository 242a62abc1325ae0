// Every text of every window drawn whole at every size class: the 17 windows
// as the program creates them, each opened as the program opens it (the
// prompts with the longest texts the program gives them), measured by the
// caption check of tests/support; and that check against a small window of
// known faults.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "link/Comm.h"
#include "platform/TBCPanel.h"
#include "platform/TLed.h"
#include "prompts/Confirm.h"
#include "prompts/ErrorDlg.h"
#include "prompts/Input.h"
#include "prompts/Keyboard.h"
#include "prompts/Notifier.h"
#include "setup/Antennas.h"
#include "setup/Devices.h"
#include "setup/GetDevice.h"
#include "setup/Macros.h"
#include "setup/Menu.h"
#include "setup/ModalWatch.h"
#include "setup/Radios.h"
#include "setup/RelayConfig.h"
#include "setup/SwitchConfig.h"
#include "setup/UniControl.h"
#include "setup/present.h"
#include "shared/Global.h"
#include "support/CaptionFit.h"
#include "support/ListFit.h"
#include "support/TestSupport.h"
#include "ui_TfmMain.h"
#include "ui_TfmRelayConfig.h"
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>

namespace {
using TLook = std::function<void(QWidget *)>;

struct TWindow {
    const char *Name;
    // Opens the window as the program does, runs the look while it is shown,
    // and closes it again.
    std::function<void(const TLook &)> Open;
};

void Shown(QWidget *w, const TLook &look)
{
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("%s was not exposed", qPrintable(w->objectName()));
    look(w);
    w->hide();
}

// For a window shown modally: the look runs once it is up; the watch closes
// it afterwards.
void Modal(const std::function<void()> &open, const TLook &look)
{
    ModalWatch watch(look);
    open();
}

// The longest texts the program gives its prompts.
const QString LongestName = "switch #1 - Antenna #8";
const QString LongestQuestion = "This will reset antenna assignments to factory defaults";
const QString LongestNotice = "Program must be restarted for new size to be applied";
const QString LongestError = "Invalid upper limit";

const QList<TWindow> &Windows()
{
    static const QList<TWindow> windows = {
        {"main", [](const TLook &l) { Shown(fmMain, l); }},
        {"comm", [](const TLook &l) { Shown(fmComm, l); }},
        {"macros", [](const TLook &l) { Shown(fmMacros, l); }},
        {"macros in macro mode",
         [](const TLook &l) {
             MacroMode = true;
             Shown(fmMacros, l);
         }},
        {"keyboard",
         [](const TLook &l) {
             Touchscreen = true;
             Modal([] { fmKeyboard->AskName(LongestName, "Antenna 8"); }, l);
         }},
        {"switch",
         [](const TLook &l) {
             fmSwitchConfig->SetMode(1);
             Shown(fmSwitchConfig, l);
         }},
        {"unicontroller", [](const TLook &l) { Shown(fmUniController, l); }},
        {"antennas", [](const TLook &l) { Shown(fmAntennas, l); }},
        {"radios", [](const TLook &l) { Shown(fmRadios, l); }},
        {"relay", [](const TLook &l) { Shown(fmRelayConfig, l); }},
        // Macro mode on a segment row: the band list and the segment limits.
        {"relay segments",
         [](const TLook &l) {
             MacroMode = true;
             Shown(fmRelayConfig, [&](QWidget *w) {
                 fmRelayConfig->ui->lbBands->setCurrentRow(14);
                 fmRelayConfig->lbBandsClick();
                 QVERIFY(fmRelayConfig->ui->gbSegment->isVisible());
                 l(w);
             });
         }},
        {"menu", [](const TLook &l) { Shown(fmMenu, l); }},
        {"notifier", [](const TLook &l) { Modal([] { fmNotifier->Notify(LongestNotice); }, l); }},
        {"error", [](const TLook &l) { Modal([] { fmError->ShowError(LongestError); }, l); }},
        {"confirm",
         [](const TLook &l) { Modal([] { fmConfirm->Ask(LongestQuestion, "Do you wish to proceed?"); }, l); }},
        {"devices", [](const TLook &l) { Shown(fmDevices, l); }},
        {"getdevice",
         [](const TLook &l) {
             Modal([] { fmGetDevice->Execute(4, TDevice{1, 7, 7}); }, l);
         }},
        {"input",
         [](const TLook &l) {
             Touchscreen = false;
             Modal([] { fmKeyboard->AskName(LongestName, "Antenna 8"); }, l);
         }},
        {"present", [](const TLook &l) { Shown(fmPresent, l); }},
    };
    return windows;
}

// The name on t drawn at three quarters of the tile's own font or more (7 pt
// where that is more), or below only where it does not fit at that floor
// even broken: there as large as the rule allows, as FitCaption with the
// floor's size as the tile's own font finds it.
void ThreeQuarters(QStringList &cut, TBCPanel *t)
{
    // Sizes as set: a tile's own font in pixels, the steps below it in whole
    // points (which a font may draw a fraction of a point smaller).
    auto points = [](const QFont &f) { return f.pointSizeF() > 0 ? f.pointSizeF() : QFontInfo(f).pointSizeF(); };
    const qreal own = points(t->CaptionFont());
    const qreal floor = std::max(own * 0.75, 7.0);
    const TCaptionFit shown = t->ShownCaption();
    const qreal at = points(shown.Font);
    if (at >= floor - 0.01)
        return;
    QFont least = t->CaptionFont();
    least.setPointSize(qCeil(floor - 0.01));
    const TCaptionFit there = FitCaption(t->Caption(), least, t->CaptionRoom().size());
    if (AppWidth != 600 || (there.Whole && there.Font == least))
        cut << QString("%1 \"%2\": %3 pt, less than three quarters of %4 pt (%5)")
                   .arg(t->objectName(), t->Caption())
                   .arg(at)
                   .arg(own)
                   .arg(shown.Lines.join('|'));
}

// Pictures of what was measured, for a person to look at, when the
// environment names a folder for them.
void Picture(QWidget *w, const QString &name, int width)
{
    const QString folder = qEnvironmentVariable("TOLVENAR_CAPTION_PICTURES");
    if (!folder.isEmpty())
        w->grab().save(QDir(folder).filePath(QString("%1_%2.png").arg(QString(name).replace(' ', '_')).arg(width)));
}
} // namespace

class TestCaptions : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { TestSupport::DestroyStation(); }

    void everyTextWhole_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("width");
        for (const TWindow &w : Windows())
            for (int width : {480, 600, 800, 1024, 1280})
                QTest::addRow("%s %d", w.Name, width) << QString(w.Name) << width;
    }

    // Each text in its own font against the room its control gives it.
    void everyTextWhole()
    {
        QFETCH(QString, window);
        QFETCH(int, width);
        TestSupport::WriteIni(QString("[Main]\nAppWidth=%1\n").arg(width));
        TestSupport::CreateStation();
        fmMain->Timer1.stop();
        QCOMPARE(AppWidth, width);
        const TWindow *w = nullptr;
        for (const TWindow &candidate : Windows())
            if (window == candidate.Name)
                w = &candidate;
        QVERIFY(w);
        QStringList cut;
        bool seen = false;
        w->Open([&](QWidget *shown) {
            seen = true;
            cut = CaptionFit::CutCaptions(shown);
            Picture(shown, window, width);
        });
        QVERIFY2(seen, qPrintable(window + " did not open"));
        QVERIFY2(cut.isEmpty(), qPrintable(QString("%1 window at %2: %3").arg(window).arg(width).arg(cut.join("; "))));
    }

    // The states of the main window that change its captions: Macro mode
    // names the antenna group "Macros"; the switch tile steps on to "RX
    // Switch" and "Auto Track"; the relay tile brings the relay row in the
    // switch row's place.
    void mainWindowStates_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("macro");
        QTest::addColumn<int>("switchTaps");
        QTest::addColumn<int>("relayTaps");
        QTest::addColumn<QString>("switchCaption");
        for (int width : {480, 600, 800, 1024, 1280}) {
            QTest::addRow("macro mode %d", width) << width << true << 0 << 0 << "Switch #1";
            QTest::addRow("receive switch %d", width) << width << false << 4 << 0 << "RX Switch";
            QTest::addRow("auto track %d", width) << width << false << 5 << 0 << "Auto Track";
            QTest::addRow("relay row %d", width) << width << false << 0 << 1 << "Switch #1";
        }
    }
    void mainWindowStates()
    {
        QFETCH(int, width);
        QFETCH(bool, macro);
        QFETCH(int, switchTaps);
        QFETCH(int, relayTaps);
        QFETCH(QString, switchCaption);
        TestSupport::WriteIni(QString("[Main]\nAppWidth=%1\nMacroMode=%2\n").arg(width).arg(macro ? 1 : 0));
        TestSupport::CreateStation();
        fmMain->Timer1.stop();
        fmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmMain));
        for (int i = 0; i < switchTaps; ++i)
            emit fmMain->ui->btnSwitchAddr->OnClick(fmMain->ui->btnSwitchAddr);
        for (int i = 0; i < relayTaps; ++i)
            emit fmMain->ui->btnRelayAddr->OnClick(fmMain->ui->btnRelayAddr);
        QCOMPARE(fmMain->ui->btnSwitchAddr->Caption(), switchCaption);
        QCOMPARE(fmMain->ui->gbAntennas->title(),
                 macro ? QString("Macros") : QString("Main Antennas    (Hold to set name)"));
        QCOMPARE(fmMain->ui->RelayLedPanel->isVisible(), relayTaps > 0);
        const QStringList cut = CaptionFit::CutCaptions(fmMain);
        QVERIFY2(cut.isEmpty(), qPrintable(QString("main window at %1: %2").arg(width).arg(cut.join("; "))));
    }

    // A control marked smaller at some classes gets its text one step down
    // there (the next smaller class's size), and the class's own size at the
    // classes not named; 480 leaves the layout's fonts alone either way. A
    // tile and a group box read the same list alike.
    void smallerAtStepsOneDown_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("smallerAt");
        QTest::addColumn<int>("captionPx");
        QTest::addColumn<int>("groupPoints");
        QTest::newRow("600 marked") << 600 << "600 800" << 10 << 7;
        QTest::newRow("800 marked") << 800 << "600 800" << 12 << 8;
        QTest::newRow("1024 marked") << 1024 << "1024" << 14 << 10;
        QTest::newRow("1024 marked among blanks") << 1024 << " 600  1024 " << 14 << 10;
        QTest::newRow("1280 marked") << 1280 << "600 1280" << 18 << 12;
        QTest::newRow("1024 not marked") << 1024 << "600 800" << 18 << 12;
        QTest::newRow("1280 not marked") << 1280 << "" << 22 << 14;
        QTest::newRow("480 marked keeps the layout") << 480 << "480" << 16 << 11;
    }
    void smallerAtStepsOneDown()
    {
        QFETCH(int, width);
        QFETCH(QString, smallerAt);
        QFETCH(int, captionPx);
        QFETCH(int, groupPoints);
        AppWidth = width;
        TBCPanel tile;
        tile.setFontHeight(16);
        QGroupBox box;
        QFont f = box.font();
        f.setPointSize(11);
        box.setFont(f);
        if (!smallerAt.isEmpty()) {
            tile.setProperty("smallerAt", smallerAt);
            box.setProperty("smallerAt", smallerAt);
        }
        SetScheme(&tile, SchemeGreen);
        StyleGroupBox(&box);
        QCOMPARE(tile.FontHeight(), captionPx);
        QCOMPARE(box.font().pointSize(), groupPoints);
        // Restyled again, as tiles are on every status line: still one step.
        SetScheme(&tile, SchemeNormal);
        QCOMPARE(tile.FontHeight(), captionPx);
        AppWidth = 0;
    }

    // An operator's name of the most characters the name prompt takes, with
    // and without blanks, on every tile that shows one, at every class: the
    // tile's caption check (every character shown, clear of the sides, the
    // letters as drawn a row clear of the border) on each of those tiles,
    // and a size that reads: three quarters of the tile's own font or more
    // (7 pt, where that is more), or, where not even a name broken in its
    // words fits so (tiles of the smallest class), as large as it fits.
    void namesWhole_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("name");
        const QStringList places = {"main radios",   "main antennas",   "main macros", "main presets",
                                    "radios dialog", "switch antennas", "relays"};
        // Each exactly as long as the prompt lets a name be: one word, and
        // words with a blank where one of them is too long for a line.
        const QStringList names = {"KILOWATTAMPLIFIER123", "LOGPERIODICBEAM40M20", "KILOWATTAMPLIFIER 12"};
        for (const QString &place : places)
            for (int width : {480, 600, 800, 1024, 1280})
                for (const QString &name : names)
                    QTest::addRow("%s %d %s", qPrintable(place), width, qPrintable(name)) << place << width << name;
        // Short words on more lines than the tile holds in its own font, or
        // touching its border.
        const QList<QPair<QString, int>> stacked = {
            {"main radios", 600},    {"main antennas", 600},   {"main macros", 600},   {"main presets", 600},
            {"radios dialog", 480},  {"radios dialog", 600},   {"radios dialog", 800}, {"radios dialog", 1024},
            {"radios dialog", 1280}, {"switch antennas", 480}, {"relays", 600},        {"relays", 800},
            {"relays", 1024}};
        for (const auto &[place, width] : stacked)
            QTest::addRow("%s %d Main Station Radio 1", qPrintable(place), width)
                << place << width << QString("Main Station Radio 1");
    }
    void namesWhole()
    {
        QFETCH(QString, place);
        QFETCH(int, width);
        QFETCH(QString, name);
        QCOMPARE(name.size() <= 20, true);
        // The name in every slot of the place's settings, as the prompt stores
        // it.
        QString ini = QString("[Main]\nAppWidth=%1\nMacroMode=%2\n").arg(width).arg(place == "main macros" ? 1 : 0);
        auto section = [&](const QString &title, const QString &key, int count) {
            ini += "[" + title + "]\n";
            for (int i = 1; i <= count; ++i)
                ini += QString("%1%2=%3\n").arg(key).arg(i).arg(name);
        };
        section("Names", "Radio", 4);
        section("Switch-1", "Antenna-", 8);
        section("Macros-20", "Name", 8);
        section("Macros-Presets", "Name", 8);
        section("Relay Driver-1", "Relay-", 16);
        TestSupport::WriteIni(ini);
        TestSupport::CreateStation();
        fmMain->Timer1.stop();
        QCOMPARE(AppWidth, width);

        QList<TBCPanel *> tiles;
        auto look = [&](QWidget *shown) {
            QStringList cut;
            for (TBCPanel *t : tiles) {
                QCOMPARE(t->Caption(), name);
                QVERIFY2(t->isVisibleTo(shown), qPrintable(t->objectName() + " is hidden"));
                QString why;
                if (!CaptionFits(t, &why))
                    cut << why;
                CaptionFit::Floor(cut, t, t->ShownCaption().Font, t->Caption());
                ThreeQuarters(cut, t);
            }
            Picture(shown, place + " " + name, width);
            QVERIFY2(cut.isEmpty(), qPrintable(QString("%1 at %2: %3").arg(place).arg(width).arg(cut.join("; "))));
        };
        auto ui = fmMain->ui.get();
        if (place.startsWith("main")) {
            fmMain->show();
            QVERIFY(QTest::qWaitForWindowExposed(fmMain));
            if (place == "main radios")
                tiles = {ui->btnRadio1, ui->btnRadio2, ui->btnRadio3, ui->btnRadio4};
            if (place == "main antennas" || place == "main macros")
                tiles = {ui->btnAntenna1, ui->btnAntenna2, ui->btnAntenna3, ui->btnAntenna4,
                         ui->btnAntenna5, ui->btnAntenna6, ui->btnAntenna7, ui->btnAntenna8};
            if (place == "main macros")
                emit ui->btn20->OnClick(ui->btn20);
            if (place == "main presets") {
                emit ui->btnPresets->OnClick(ui->btnPresets);
                tiles = {ui->btnPreset1, ui->btnPreset2, ui->btnPreset3, ui->btnPreset4,
                         ui->btnPreset5, ui->btnPreset6, ui->btnPreset7, ui->btnPreset8};
            }
            look(fmMain);
        } else {
            QWidget *dialog = place == "radios dialog" ? static_cast<QWidget *>(fmRadios)
                              : place == "relays"      ? static_cast<QWidget *>(fmRelayConfig)
                                                       : static_cast<QWidget *>(fmSwitchConfig);
            if (dialog == fmSwitchConfig)
                fmSwitchConfig->SetMode(1);
            Shown(dialog, [&](QWidget *shown) {
                for (TBCPanel *t : shown->findChildren<TBCPanel *>())
                    if (t->Caption() == name)
                        tiles << t;
                const int expected = dialog == fmRadios ? 4 : dialog == fmRelayConfig ? 16 : 8;
                QCOMPARE(tiles.size(), expected);
                look(shown);
            });
        }
        QVERIFY(!tiles.isEmpty());
    }

    // The check itself finds each kind of fault, names the control and tells
    // what the text needs against what it has.
    void checkFindsFaults_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("says");
        QTest::newRow("tile too narrow") << "tileNarrow"
                                         << "tileNarrow \"Universal\" needs";
        QTest::newRow("tile caption touching its border") << "tileTouching"
                                                          << "tileTouching \"Channel 1\" needs";
        QTest::newRow("wrapped tile too low") << "tileLow"
                                              << "tileLow \"Copy Macros\" needs";
        QTest::newRow("label into its edit") << "lblName"
                                             << "lblName \"Name:\": runs into edName";
        QTest::newRow("label too short") << "lblShort"
                                         << "lblShort \"Lower limit:\": needs";
        QTest::newRow("group title cut") << "gbLong"
                                         << "gbLong \"Main Antennas    (Hold to set name)\": needs";
        QTest::newRow("group title on its tiles") << "gbLow"
                                                  << "gbLow \"Antennas\": letters on rows";
        QTest::newRow("LED too low") << "ledLow"
                                     << "ledLow \"Link\": letters on rows";
        QTest::newRow("button too narrow") << "btnNarrow"
                                           << "btnNarrow \"Terminate\": needs";
        QTest::newRow("tiny button caption") << "btnTiny"
                                             << "btnTiny \"Close\": font";
        QTest::newRow("odd tile in a row") << "tileOdd"
                                           << "tileOdd: 9 px bold, border 2 unlike tileRowA";
        QTest::newRow("odd tile in a group") << "tileOddInGroup"
                                             << "tileOddInGroup: 14 px, border 1 unlike tileGroupA in gbRows";
        QTest::newRow("list entry too wide") << "lbWide"
                                             << "lbWide \"Three-antenna stack controller\": needs";
        QTest::newRow("control outside its group") << "tileOutside"
                                                   << "tileOutside outside gbLow";
    }
    void checkFindsFaults()
    {
        QFETCH(QString, control);
        QFETCH(QString, says);
        AppWidth = 600;
        QDialog window;
        window.setObjectName("fixture");
        window.resize(600, 400);
        QFont twelve = window.font();
        twelve.setPixelSize(12);
        window.setFont(twelve);
        auto tile = [&](QWidget *parent, const char *name, const QString &caption, QRect g, int px, bool bold,
                        int border) {
            auto t = new TBCPanel(parent);
            t->setObjectName(name);
            t->setCaption(caption);
            t->setGeometry(g);
            t->setFontHeight(px);
            t->setFontBold(bold);
            t->setBorderWidth(border);
            return t;
        };
        auto wide = [&](const QString &text) { return QFontMetrics(twelve).horizontalAdvance(text); };
        // Fits: a tile with room, the pattern the faults below depart from.
        tile(&window, "tileRoomy", "Channel 1", {10, 10, wide("Channel 1") + 20, 30}, 12, false, 1);
        // Too narrow for a letter even in the smallest font.
        tile(&window, "tileNarrow", "Universal", {10, 50, 18, 30}, 12, false, 1);
        // Too low for a line even in the smallest font: its letters reach the
        // border.
        tile(&window, "tileTouching", "Channel 1", {10, 90, wide("Channel 1") + 20, 12}, 12, false, 2);
        tile(&window, "tileLow", "Copy Macros", {10, 130, wide("Macros") + 12, 20}, 12, false, 1);
        tile(&window, "tileRowA", "None", {200, 320, 60, 30}, 12, false, 1);
        tile(&window, "tileRowB", "HW-8", {270, 320, 60, 30}, 12, false, 1);
        tile(&window, "tileOdd", "WF-5", {340, 320, 60, 30}, 9, true, 2);
        auto label = new QLabel("Name:", &window);
        label->setObjectName("lblName");
        label->setGeometry(200, 60, wide("Name:") + 10, 20);
        auto edit = new QLineEdit(&window);
        edit->setObjectName("edName");
        edit->setGeometry(200 + wide("Name:") + 1, 60, 80, 20);
        auto shortLabel = new QLabel("Lower limit:", &window);
        shortLabel->setObjectName("lblShort");
        shortLabel->setGeometry(200, 90, wide("Lower limit:") - 2, 20);
        auto longBox = new QGroupBox("Main Antennas    (Hold to set name)", &window);
        longBox->setObjectName("gbLong");
        longBox->setGeometry(200, 120, wide("Main Antennas") + 20, 40);
        auto lowBox = new QGroupBox("Antennas", &window);
        lowBox->setObjectName("gbLow");
        lowBox->setGeometry(200, 170, 200, 80);
        tile(lowBox, "tileOnTitle", "1", {8, 4, 60, 30}, 12, false, 1);
        tile(lowBox, "tileOutside", "2", {160, 40, 60, 30}, 12, false, 1);
        auto rows = new QGroupBox("Rows", &window);
        rows->setObjectName("gbRows");
        rows->setGeometry(420, 170, 170, 200);
        tile(rows, "tileGroupA", "A", {10, 30, 60, 40}, 12, false, 1);
        tile(rows, "tileOddInGroup", "B", {10, 80, 60, 40}, 14, false, 1);
        auto led = new TLed(&window);
        led->setObjectName("ledLow");
        led->setCaption("Link");
        led->setGeometry(10, 170, 60, QFontMetrics(twelve).height() - 2);
        auto narrow = new QPushButton("Terminate", &window);
        narrow->setObjectName("btnNarrow");
        narrow->setGeometry(10, 200, wide("Terminate"), 30);
        auto tiny = new QPushButton("Close", &window);
        tiny->setObjectName("btnTiny");
        tiny->setGeometry(10, 240, 120, 30);
        QFont six = twelve;
        six.setPixelSize(6);
        tiny->setFont(six);
        auto list = new QListWidget(&window);
        list->setObjectName("lbWide");
        list->setGeometry(10, 280, 100, 100);
        list->addItem("Three-antenna stack controller");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QStringList cut = CaptionFit::CutCaptions(&window);
        QStringList about;
        for (const QString &line : cut)
            if (line.startsWith(control + " ") || line.startsWith(control + ":"))
                about << line;
        QVERIFY2(!about.isEmpty(), qPrintable("nothing said about " + control + "; said: " + cut.join("; ")));
        QVERIFY2(about.first().startsWith(says), qPrintable(about.join("; ")));
        // Nothing is said about the controls that fit.
        for (const QString &line : cut)
            QVERIFY2(!line.startsWith("tileRoomy") && !line.startsWith("tileRowB") && !line.startsWith("edName") &&
                         !line.startsWith("tileGroupA") && !line.startsWith("gbRows"),
                     qPrintable(line));
    }

    // Every list of every window shows whole rows at every size class, with
    // the longest names the name prompt takes (20 characters, with and
    // without spaces) on every macro and antenna: no last row cut by the
    // list's lower edge, no horizontal scroll bar over a row, a long entry
    // elided in place.
    void listRowsWhole_data() { CaptionFit::SizeClassRows(); }
    void listRowsWhole()
    {
        QFETCH(int, width);
        const QString names[] = {"LOGPERIODICBEAM40M20", "Main Station Radio 1"};
        QString ini = QString("[Main]\nAppWidth=%1\n").arg(width);
        for (int page = 0; page <= 14; ++page) {
            ini += "[Macros-" + BandNames[page] + "]\n";
            for (int j = 1; j <= 8; ++j)
                ini += QString("Name%1=%2\n").arg(j).arg(names[j % 2]);
        }
        for (int s = 1; s <= 5; ++s) {
            ini += QString("[Switch-%1]\n").arg(s);
            for (int a = 1; a <= 8; ++a)
                ini += QString("Antenna-%1=%2\n").arg(a).arg(names[a % 2]);
        }
        TestSupport::WriteIni(ini);
        TestSupport::CreateStation();
        fmMain->Timer1.stop();
        fmComm->Timer1.stop();
        // Port names as the system gives them, the longest a by-id link.
        fmComm->PortLister = [] {
            return QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0", "/dev/ttyS0",
                               "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"};
        };
        fmComm->Timer1Timer();

        // The windows with lists, Direct mode first, then Macro mode (which
        // "macros in macro mode" turns on): the relay dialog in both, and on
        // its segment rows.
        const QStringList withLists = {
            "comm",  "macros",        "switch", "unicontroller", "antennas", "relay", "macros in macro mode",
            "relay", "relay segments"};
        QStringList cut;
        int elided = 0;
        for (const QString &name : withLists) {
            const auto w = std::find_if(Windows().begin(), Windows().end(),
                                        [&](const TWindow &candidate) { return name == candidate.Name; });
            QVERIFY(w != Windows().end());
            bool seen = false;
            w->Open([&](QWidget *shown) {
                seen = true;
                const QString state = name + (MacroMode ? " (macro mode)" : "");
                for (const QString &line : ListFit::CutRows(shown))
                    cut << QString("%1: %2").arg(state, line);
                elided += ListFit::Elided(shown);
                Picture(shown, "lists " + state, width);
            });
            QVERIFY2(seen, qPrintable(name + " did not open"));
        }
        QVERIFY2(cut.isEmpty(), qPrintable(QString("at %1: %2").arg(width).arg(cut.join("; "))));
        // The long names are there to be elided.
        QVERIFY(elided > 0);
    }

    // The list check finds each fault on a plain list and names it, and
    // says nothing of a list that fits.
    void listCheckFindsFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("says");
        QTest::newRow("fits") << "none"
                              << "";
        QTest::newRow("last row cut") << "cut"
                                      << "row \"Row 5\" on rows";
        QTest::newRow("horizontal scroll bar") << "scroll"
                                               << "horizontal scroll bar";
        QTest::newRow("row wider than the list") << "wide"
                                                 << "rows drawn wider than";
        QTest::newRow("entries not elided") << "noelide"
                                            << "long entries are not elided";
    }
    void listCheckFindsFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, says);
        QWidget window;
        auto list = new QListWidget(&window);
        list->setObjectName("lbFixture");
        for (int i = 0; i < 5; ++i)
            list->addItem("Row " + QString::number(i + 1));
        const int row = list->sizeHintForRow(0);
        const int frame = 2 * list->frameWidth();
        // Four and a half rows, or room for all five.
        list->setGeometry(10, 10, 150, frame + (fault == "cut" ? 4 * row + row / 2 : 6 * row));
        // A plain list lays a long entry out at its full width and scrolls
        // to it.
        list->setHorizontalScrollBarPolicy(fault == "scroll" ? Qt::ScrollBarAlwaysOn
                                           : fault == "wide" ? Qt::ScrollBarAsNeeded
                                                             : Qt::ScrollBarAlwaysOff);
        if (fault == "wide")
            list->addItem("Three-antenna stack controller");
        if (fault == "noelide")
            list->setTextElideMode(Qt::ElideNone);
        window.resize(200, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList cut = ListFit::CutRows(&window);
        if (says.isEmpty()) {
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
            return;
        }
        QVERIFY2(std::any_of(cut.begin(), cut.end(),
                             [&](const QString &line) { return line.startsWith("lbFixture") && line.contains(says); }),
                 qPrintable("said: " + cut.join("; ")));
    }
};

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
