// The name prompt: the on-screen keyboard, the input box, the Shift key's
// pictures and where the prompts open.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "platform/TKeyButton.h"
#include "prompts/ErrorDlg.h"
#include "prompts/Input.h"
#include "prompts/Keyboard.h"
#include "support/TestSupport.h"
#include "ui_TfmError.h"
#include "ui_TfmInput.h"
#include "ui_TfmKeyboard.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

namespace {
// Returns the first on-screen key whose caption matches exactly, or null. Matching is case
// sensitive, so after Shift a letter must be asked for in capitals.
TKeyButton *Key(QWidget *kb, const QString &caption)
{
    for (TKeyButton *k : kb->findChildren<TKeyButton *>())
        if (k->Caption() == caption)
            return k;
    return nullptr;
}

// If no key has that caption, QVERIFY2 records a failure naming the caption and leaves this helper
// without clicking.
void Press(QWidget *kb, const QString &caption)
{
    TKeyButton *k = Key(kb, caption);
    QVERIFY2(k, qPrintable(caption));
    QTest::mouseClick(k, Qt::LeftButton);
}

// Reads keys btn1 to btn26 in name order; the expected strings below show btn1 is the top-left
// letter. Needs the global keyboard form, so call it only after Start.
QString LetterCaptions()
{
    QString s;
    for (int i = 1; i <= 26; ++i)
        s += fmKeyboard->findChild<TKeyButton *>("btn" + QString::number(i))->Caption();
    return s;
}

// The directory the build puts the Shift pictures in: beside the program.
QString PictureDir()
{
    return QFileInfo(QStringLiteral(TOLVENAR_EXE)).absolutePath();
}

QImage ShiftPicture()
{
    // Renders the icon at the button's icon size and converts it to RGB32 so that == compares
    // pixels with PictureFile's result. An icon-less button gives a null image.
    const QIcon icon = fmKeyboard->ui->btnShift->icon();
    if (icon.isNull())
        return {};
    return icon.pixmap(fmKeyboard->ui->btnShift->iconSize()).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage PictureFile(const QString &name)
{
    // Always reads from the program's directory, whatever the current directory is at the time.
    return QImage(PictureDir() + "/" + name).convertToFormat(QImage::Format_RGB32);
}

// Writes the settings, builds the global forms from them, then stops the main form's timer so it
// cannot fire during a test.
void Start(const QString &ini)
{
    TestSupport::WriteIni(ini);
    TestSupport::CreateStation();
    fmMain->Timer1.stop();
}
} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT
private slots:
    // Several tests move the current directory into temporary folders, so it is restored first.
    // Then the forms and settings are removed, and each test starts from freshly built ones.
    void cleanup()
    {
        QDir::setCurrent(PictureDir());
        TestSupport::DestroyStation();
        TestSupport::RemoveIni();
    }

    // Builds an unscaled keyboard directly, without Start.
    void keyRows()
    {
        TfmKeyboard kb;
        // Buttons are grouped by y, then x. std::map keeps keys sorted, so the rows come out top
        // to bottom and left to right. Buttons with no caption or text are listed by object name.
        std::map<int, std::map<int, QString>> rows;
        for (QWidget *w : kb.findChildren<QPushButton *>()) {
            auto key = qobject_cast<TKeyButton *>(w);
            QString label = key ? key->Caption() : static_cast<QPushButton *>(w)->text();
            if (label.isEmpty())
                label = w->objectName();
            rows[w->y()][w->x()] = label;
        }
        QStringList got;
        for (auto &[y, row] : rows) {
            QStringList line;
            for (auto &[x, label] : row)
                line << label;
            got << line.join(' ');
        }
        QCOMPARE(got, QStringList({"1 2 3 4 5 6 7 8 9 0", "q w e r t y u i o p", "a s d f g h j k l -",
                                   "btnShift z x c v b n m / btnDelete", "OK Space Cancel"}));
        QVERIFY(kb.ui->BitBtn2->isDefault());
        QCOMPARE(kb.windowTitle(), QString("Keyboard"));
        QVERIFY(!(kb.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(kb.ui->btnDelete->iconSize(), QSize(32, 32));
        QVERIFY(!kb.ui->btnDelete->icon().isNull());
        // The Shift key has no picture until it is first pressed.
        QVERIFY(kb.ui->btnShift->icon().isNull());
        TfmInput in;
        QCOMPARE(in.windowTitle(), QString("Input"));
    }

    // Touchscreen=1 makes AskName open the on-screen keyboard. The answer callback runs while that
    // modal prompt is open. Trace: "Main", then x, 5, - and / give "Mainx5-/". Space adds " ". Two
    // Deletes remove the space and the slash, giving "Mainx5-". BitBtn2 confirms.
    void onScreenKeyboardEditsTheName()
    {
        Start("[Main]\nTouchscreen=1\n");
        QString prompt, start;
        TestSupport::AnswerNextModal([&](QWidget *kb) {
            prompt = kb->findChild<QLabel *>("Label1")->text();
            start = kb->findChild<QLineEdit *>("edEntry")->text();
            for (const char *k : {"x", "5", "-", "/"})
                Press(kb, k);
            QTest::mouseClick(fmKeyboard->ui->btnSpace, Qt::LeftButton);
            QCOMPARE(fmKeyboard->GetText(), QString("Mainx5-/ "));
            QTest::mouseClick(fmKeyboard->ui->btnDelete, Qt::LeftButton);
            QTest::mouseClick(fmKeyboard->ui->btnDelete, Qt::LeftButton);
            QTest::mouseClick(fmKeyboard->ui->BitBtn2, Qt::LeftButton);
        });
        fmKeyboard->AskName("Radio 2", "Main");
        QCOMPARE(prompt, QString("Enter name for Radio 2:"));
        QCOMPARE(start, QString("Main"));
        QCOMPARE(fmKeyboard->ModalResult(), int(mrOk));
        QCOMPARE(fmKeyboard->GetText(), QString("Mainx5-"));
        // The plain input box is never shown on the touch path.
        QVERIFY(fmInput->isHidden());
    }

    // Delete on an empty entry leaves it empty. Cancel (BitBtn1) gives mrCancel, but GetText still
    // returns the "a" typed before it; the text is not rolled back.
    void deleteOnEmptyAndCancel()
    {
        Start("[Main]\nTouchscreen=1\n");
        TestSupport::AnswerNextModal([](QWidget *kb) {
            QTest::mouseClick(fmKeyboard->ui->btnDelete, Qt::LeftButton);
            QCOMPARE(fmKeyboard->GetText(), QString(""));
            Press(kb, "a");
            QTest::mouseClick(fmKeyboard->ui->BitBtn1, Qt::LeftButton);
        });
        fmKeyboard->AskName("Antenna 3", "");
        QCOMPARE(fmKeyboard->ModalResult(), int(mrCancel));
        QCOMPARE(fmKeyboard->GetText(), QString("a"));
    }

    void keyboardEnterAndEscape_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(mrOk);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << int(mrCancel);
    }
    void keyboardEnterAndEscape()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        Start("[Main]\nTouchscreen=1\n");
        // Enter or Escape in the entry decides the result even after an on-screen tap. Enter gives
        // mrOk and Escape mrCancel, not a repeat of the tapped key.
        TestSupport::AnswerNextModal([key](QWidget *kb) {
            Press(kb, "q"); // a key tapped last must not take Enter
            QTest::keyClick(fmKeyboard->ui->edEntry, Qt::Key(key));
        });
        fmKeyboard->AskName("x", "");
        QCOMPARE(fmKeyboard->ModalResult(), result);
    }

    // End then "AB" from the physical keyboard gives "MainAB". The next on-screen key works from
    // the text the keyboard itself had, "Main", so the result is "Mainq" and the typed "AB" is
    // lost.
    void physicalTypingIsOverwrittenByTheNextKey()
    {
        Start("[Main]\nTouchscreen=1\n");
        QString typed;
        TestSupport::AnswerNextModal([&typed](QWidget *kb) {
            QTest::keyClick(fmKeyboard->ui->edEntry, Qt::Key_End);
            QTest::keyClicks(fmKeyboard->ui->edEntry, "AB");
            typed = fmKeyboard->GetText();
            Press(kb, "q");
            QTest::mouseClick(fmKeyboard->ui->BitBtn2, Qt::LeftButton);
        });
        fmKeyboard->AskName("x", "Main");
        QCOMPARE(typed, QString("MainAB"));
        QCOMPARE(fmKeyboard->GetText(), QString("Mainq"));
    }

    // Empty settings mean no touch screen, so AskName uses the input box. The box caps typing at
    // 20 characters, so of the 25 letters typed only "abcdefghijklmnopqrst" remains. The answer
    // still comes back through the keyboard form's ModalResult and GetText.
    void inputBoxWithoutTouchScreen()
    {
        Start("");
        QString prompt, start;
        int maxLength = 0;
        TestSupport::AnswerNextModal([&](QWidget *box) {
            QVERIFY(box == fmInput);
            prompt = fmInput->ui->lblPrompt->text();
            start = fmInput->ui->edEntry->text();
            maxLength = fmInput->ui->edEntry->maxLength();
            fmInput->ui->edEntry->clear();
            QTest::keyClicks(fmInput->ui->edEntry, "abcdefghijklmnopqrstuvwxy");
            QTest::keyClick(fmInput->ui->edEntry, Qt::Key_Return);
        });
        fmKeyboard->AskName("Relay 4", "Spare");
        QCOMPARE(prompt, QString("Enter name for Relay 4:"));
        QCOMPARE(start, QString("Spare"));
        QCOMPARE(maxLength, 20);
        QCOMPARE(fmKeyboard->ModalResult(), int(mrOk));
        QCOMPARE(fmKeyboard->GetText(), QString("abcdefghijklmnopqrst"));
        QVERIFY(fmKeyboard->isHidden());
    }

    // A stored name longer than the typing limit is shown whole and comes
    // back unchanged from OK; typing still cannot make a text longer.
    void inputBoxKeepsALongerStoredName()
    {
        // Round one shows the 30-character name and returns it unchanged on Return. Round two:
        // appending "xyz" leaves 30 characters. One Backspace gives 29, and "xyz" still adds
        // nothing. Replacing everything with 25 k's keeps only 20.
        Start("");
        const QString stored = "Thirty characters long name!!!";
        QCOMPARE(stored.size(), 30);
        QString shown;
        TestSupport::AnswerNextModal([&](QWidget *) {
            shown = fmInput->ui->edEntry->text();
            QTest::keyClick(fmInput->ui->edEntry, Qt::Key_Return);
        });
        fmKeyboard->AskName("Antenna 1", stored);
        QCOMPARE(shown, stored);
        QCOMPARE(fmKeyboard->ModalResult(), int(mrOk));
        QCOMPARE(fmKeyboard->GetText(), stored);

        QString afterTyping, afterShortening, afterRetyping;
        TestSupport::AnswerNextModal([&](QWidget *) {
            QLineEdit *ed = fmInput->ui->edEntry;
            ed->end(false);
            QTest::keyClicks(ed, "xyz");
            afterTyping = ed->text();
            QTest::keyClick(ed, Qt::Key_Backspace);
            QTest::keyClicks(ed, "xyz");
            afterShortening = ed->text();
            ed->selectAll();
            QTest::keyClicks(ed, QString(25, 'k'));
            afterRetyping = ed->text();
            QTest::keyClick(ed, Qt::Key_Return);
        });
        fmKeyboard->AskName("Antenna 1", stored);
        QCOMPARE(afterTyping, stored);
        QCOMPARE(afterShortening, stored.left(29));
        QCOMPARE(afterRetyping, QString(20, 'k'));
        QCOMPARE(fmKeyboard->GetText(), QString(20, 'k'));

        // The next prompt starts from the limit again.
        int maxLength = 0;
        // After a long name, the next prompt's limit is 20 again.
        TestSupport::AnswerNextModal([&](QWidget *) {
            maxLength = fmInput->ui->edEntry->maxLength();
            QTest::keyClick(fmInput->ui->edEntry, Qt::Key_Escape);
        });
        fmKeyboard->AskName("Antenna 2", "Short");
        QCOMPARE(maxLength, 20);
    }

    void inputBoxCancelled_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "button";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close";
    }
    void inputBoxCancelled()
    {
        QFETCH(QString, how);
        Start("");
        // Presetting mrOk shows that the cancel result really comes from this AskName call.
        fmKeyboard->setModalResult(mrOk);
        // The Cancel button, Escape and closing the window all give mrCancel to both forms. The
        // text put in the entry is still what GetText returns.
        TestSupport::AnswerNextModal([how](QWidget *) {
            fmInput->ui->edEntry->setText("typed");
            if (how == "button")
                QTest::mouseClick(fmInput->ui->BitBtn2, Qt::LeftButton);
            else if (how == "escape")
                QTest::keyClick(fmInput->ui->edEntry, Qt::Key_Escape);
            else
                fmInput->close();
        });
        fmKeyboard->AskName("x", "old");
        QCOMPARE(fmInput->ModalResult(), int(mrCancel));
        QCOMPARE(fmKeyboard->ModalResult(), int(mrCancel));
        QCOMPARE(fmKeyboard->GetText(), QString("typed"));
    }

    void promptsOpenCentredOverTheMainWindow_data()
    {
        QTest::addColumn<bool>("touch");
        QTest::newRow("keyboard") << true;
        QTest::newRow("input box") << false;
    }
    void promptsOpenCentredOverTheMainWindow()
    {
        QFETCH(bool, touch);
        // The settings give a 1024 width and a window position. The main window is shown and
        // exposed first, so centring works on real on-screen geometry.
        Start(QString("[Main]\nAppWidth=1024\nLeft=40\nTop=30\nTouchscreen=%1\n").arg(int(touch)));
        fmMain->show();
        QVERIFY(QTest::qWaitForWindowExposed(fmMain));
        QPoint first, again;
        // The first position is recorded when the prompt opens. The prompt is then moved to the
        // corner and sent an activation event; the position read afterwards shows that activation
        // puts it back in the same place.
        TestSupport::AnswerNextModal([&](QWidget *w) {
            auto prompt = static_cast<TForm *>(w);
            first = prompt->pos();
            prompt->move(0, 0);
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(prompt, &activate);
            again = prompt->pos();
            prompt->CloseWith(mrCancel);
        });
        fmKeyboard->AskName("x", "");
        QWidget *prompt = touch ? static_cast<QWidget *>(fmKeyboard) : static_cast<QWidget *>(fmInput);
        // The 1024 class is wider than the test's screen: the prompt
        // stands against the screen's edge.
        const QPoint centred = TestSupport::CentredOnScreen(fmMain, prompt);
        QCOMPARE(first, centred);
        QCOMPARE(again, centred);
    }

    void keyboardScalesWithTheWindowSize()
    {
        Start("[Main]\nAppWidth=800\n");
        TfmKeyboard design;
        // With AppWidth=800, the keyboard's width and key positions are about 0.78 of the unscaled
        // design. One pixel of slack allows for rounding.
        QVERIFY(qAbs(fmKeyboard->width() - design.width() * 0.78) <= 1);
        QVERIFY(qAbs(fmKeyboard->ui->btn1->x() - design.ui->btn1->x() * 0.78) <= 1);
        TfmInput box;
        QCOMPARE(fmInput->size(), box.size()); // the input box keeps its size
    }

    // Only a width of exactly 480 uses the small arrows. 600, 1024, 1280, an unlisted 777 and 400,
    // below 480, all use the green ones.
    void shiftPictures_data()
    {
        QTest::addColumn<int>("appWidth");
        QTest::addColumn<QString>("up");
        QTest::addColumn<QString>("down");
        QTest::newRow("480") << 480 << "SmallUpArrow.bmp"
                             << "SmallDownArrow.bmp";
        QTest::newRow("600") << 600 << "GreenUpArrow.bmp"
                             << "GreenDownArrow.bmp";
        QTest::newRow("1024") << 1024 << "GreenUpArrow.bmp"
                              << "GreenDownArrow.bmp";
        QTest::newRow("1280") << 1280 << "GreenUpArrow.bmp"
                              << "GreenDownArrow.bmp";
        QTest::newRow("other") << 777 << "GreenUpArrow.bmp"
                               << "GreenDownArrow.bmp";
        QTest::newRow("below 480") << 400 << "GreenUpArrow.bmp"
                                   << "GreenDownArrow.bmp";
    }
    void shiftPictures()
    {
        QFETCH(int, appWidth);
        QFETCH(QString, up);
        QFETCH(QString, down);
        Start(QString("[Main]\nAppWidth=%1\nTouchscreen=1\n").arg(appWidth));
        // The Shift pictures are loaded relative to the current directory. Checking that both
        // files load and differ makes the picture comparisons below meaningful.
        QVERIFY(QDir::setCurrent(PictureDir()));
        QVERIFY(!PictureFile(up).isNull());
        QVERIFY(PictureFile(up) != PictureFile(down));
        // The prompt opens with lower case. One Shift turns the letters to capitals and shows the
        // "down" picture.
        QCOMPARE(LetterCaptions(), QString("qwertyuiopasdfghjklzxcvbnm"));
        TestSupport::AnswerNextModal([](QWidget *) {
            QTest::mouseClick(fmKeyboard->ui->btnShift, Qt::LeftButton);
            QTest::mouseClick(fmKeyboard->ui->BitBtn2, Qt::LeftButton);
        });
        fmKeyboard->AskName("x", "");
        QCOMPARE(LetterCaptions(), QString("QWERTYUIOPASDFGHJKLZXCVBNM"));
        QVERIFY(ShiftPicture() == PictureFile(down));
        // The next prompt opens with capitals still; a letter comes as shown.
        QString typed;
        // The capitals survive closing and reopening the prompt. Pressing the "K" caption types
        // "K". A second Shift returns to lower case and the "up" picture.
        TestSupport::AnswerNextModal([&typed](QWidget *kb) {
            Press(kb, "K");
            typed = fmKeyboard->GetText();
            QTest::mouseClick(fmKeyboard->ui->btnShift, Qt::LeftButton);
            QTest::mouseClick(fmKeyboard->ui->BitBtn2, Qt::LeftButton);
        });
        fmKeyboard->AskName("x", "");
        QCOMPARE(typed, QString("K"));
        QCOMPARE(LetterCaptions(), QString("qwertyuiopasdfghjklzxcvbnm"));
        QVERIFY(ShiftPicture() == PictureFile(up));
    }

    // A picture that cannot be loaded is reported in the error box as well
    // as on standard error; the key keeps the picture it had.
    void missingPictureKeepsTheOldOne()
    {
        Start("[Main]\nAppWidth=1024\n");
        QTemporaryDir empty;
        QStringList reported;
        // Each button press that fails to load a picture opens one error box, so the answer must
        // be queued before every such press. The callback records the box's text, or a marker if
        // another window opened.
        auto answerError = [&reported]() {
            TestSupport::AnswerNextModal([&reported](QWidget *box) {
                reported.append(box == fmError ? fmError->ui->Label1->text() : QString("not the error box"));
                QTest::mouseClick(fmError->ui->BitBtn1, Qt::LeftButton);
            });
        };
        // The reported path is the current directory plus the file name for the capitals picture.
        const QString message = "Cannot load the picture of the Shift key: " + empty.path() + "/GreenDownArrow.bmp";
        QVERIFY(QDir::setCurrent(empty.path()));
        // The warning must be announced before the click; otherwise QtTest counts it as unexpected
        // output.
        QTest::ignoreMessage(QtWarningMsg, "Keyboard: cannot load the Shift picture \"GreenDownArrow.bmp\"");
        answerError();
        // btnShiftClick is called directly, with no prompt open. The captions still switch to
        // capitals, and the icon stays null because the key had no picture yet.
        fmKeyboard->btnShiftClick(fmKeyboard->ui->btnShift);
        QCOMPARE(reported, QStringList{message});
        QCOMPARE(LetterCaptions(), QString("QWERTYUIOPASDFGHJKLZXCVBNM"));
        QVERIFY(fmKeyboard->ui->btnShift->icon().isNull());

        QVERIFY(QDir::setCurrent(PictureDir()));
        // Back in the program's directory, the second press loads the up picture without a new
        // report.
        fmKeyboard->btnShiftClick(fmKeyboard->ui->btnShift);
        QVERIFY(ShiftPicture() == PictureFile("GreenUpArrow.bmp"));
        QCOMPARE(reported.size(), 1);

        QVERIFY(QDir::setCurrent(empty.path()));
        QTest::ignoreMessage(QtWarningMsg, "Keyboard: cannot load the Shift picture \"GreenDownArrow.bmp\"");
        answerError();
        // The third press fails again. The captions change, but the key keeps the up picture it
        // already had.
        fmKeyboard->btnShiftClick(fmKeyboard->ui->btnShift);
        QCOMPARE(reported, QStringList({message, message}));
        QCOMPARE(LetterCaptions(), QString("QWERTYUIOPASDFGHJKLZXCVBNM"));
        QVERIFY(ShiftPicture() == PictureFile("GreenUpArrow.bmp"));
    }

    // A file that is there but is no picture counts as unreadable.
    void unreadablePictureIsReported()
    {
        // AppWidth=480 makes the keyboard ask for the "Small" file name. A file of that name
        // holding plain text counts as a failed load.
        Start("[Main]\nAppWidth=480\n");
        QTemporaryDir dir;
        QFile garbage(dir.filePath("SmallDownArrow.bmp"));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a picture");
        garbage.close();
        QVERIFY(QDir::setCurrent(dir.path()));
        QString reported;
        TestSupport::AnswerNextModal([&reported](QWidget *box) {
            reported = box == fmError ? fmError->ui->Label1->text() : QString("not the error box");
            // Return triggers the error box's default button, which closes it; the box is checked
            // as hidden below.
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::ignoreMessage(QtWarningMsg, "Keyboard: cannot load the Shift picture \"SmallDownArrow.bmp\"");
        fmKeyboard->btnShiftClick(fmKeyboard->ui->btnShift);
        QCOMPARE(reported, "Cannot load the picture of the Shift key: " + dir.path() + "/SmallDownArrow.bmp");
        QVERIFY(fmKeyboard->ui->btnShift->icon().isNull());
        QVERIFY(fmError->isHidden());
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
