/*
 * Collects a name from the operator. On a touch screen the keys build the name in TypedText, which
 * is copied whole into the entry field after each key, and GetText reads that field. Shift swaps
 * the letter captions between cases and reloads its own picture. Without a touch screen AskName
 * hands the prompt to the input box and copies its text and result back, so callers read this
 * window either way.
 */
#include "prompts/Keyboard.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "platform/TKeyButton.h"
#include "prompts/ErrorDlg.h"
#include "prompts/Input.h"
#include "ui_TfmKeyboard.h"
#include <QDir>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QtGlobal>

namespace {
constexpr TColor WindowColour = 0x422222;
constexpr TColor KeyPanelColour = 0x400000;
constexpr TColor PromptColour = 0xF0FBFF; // cream

// Character i becomes the caption of LetterKeys[i + 1]: q goes on the first key and m on the 26th.
const QString LowerLetters = "qwertyuiopasdfghjklzxcvbnm";
const QString UpperLetters = "QWERTYUIOPASDFGHJKLZXCVBNM";

// The Delete key's picture belongs to the window, not to a file beside the
// program: a light arrow pointing left, 32 x 32.
QPixmap DeletePicture()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE8, 0xE8, 0xE8));
    // The tip sits at (2, 16); the head spans y 4 to 28 back to x 15, and the shaft, y 11 to 21,
    // runs on to x 30.
    const QPointF arrow[] = {{2, 16}, {15, 4}, {15, 11}, {30, 11}, {30, 21}, {15, 21}, {15, 28}};
    p.drawPolygon(arrow, 7);
    return pm;
}
} // namespace

TfmKeyboard::TfmKeyboard(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmKeyboard>())
{
    ui->setupUi(this);
    // No close box is shown; OK and Cancel end the window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setColor(WindowColour);
    QPalette pal = ui->KeyPanel->palette();
    pal.setColor(QPalette::Window, ToQColor(KeyPanelColour));
    ui->KeyPanel->setPalette(pal);
    ui->KeyPanel->setAutoFillBackground(true);
    QPalette lp = ui->Label1->palette();
    lp.setColor(QPalette::WindowText, ToQColor(PromptColour));
    ui->Label1->setPalette(lp);

    ui->btnDelete->setIcon(QIcon(DeletePicture()));
    ui->btnDelete->setIconSize(QSize(32, 32));

    // Digit and letter keys share one handler, which appends the pressed key's caption, so a key
    // types whatever its caption currently reads.
    for (TKeyButton *k :
         {ui->btnDigit1, ui->btnDigit2, ui->btnDigit3, ui->btnDigit4, ui->btnDigit5, ui->btnDigit6, ui->btnDigit7,
          ui->btnDigit8, ui->btnDigit9, ui->btnDigit0, ui->btn1,      ui->btn2,      ui->btn3,      ui->btn4,
          ui->btn5,      ui->btn6,      ui->btn7,      ui->btn8,      ui->btn9,      ui->btn10,     ui->btn11,
          ui->btn12,     ui->btn13,     ui->btn14,     ui->btn15,     ui->btn16,     ui->btn17,     ui->btn18,
          ui->btn19,     ui->btn20,     ui->btn21,     ui->btn22,     ui->btn23,     ui->btn24,     ui->btn25,
          ui->btn26,     ui->btn27,     ui->btn28})
        connect(k, &QPushButton::clicked, this, [this, k]() { btn1Click(k); });
    connect(ui->btnSpace, &QPushButton::clicked, this, [this]() { btnSpaceClick(ui->btnSpace); });
    connect(ui->btnShift, &QPushButton::clicked, this, [this]() { btnShiftClick(ui->btnShift); });
    connect(ui->btnDelete, &QPushButton::clicked, this, [this]() { btnDeleteClick(ui->btnDelete); });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [this]() { CloseWith(mrOk); });
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this]() { CloseWith(mrCancel); });
}

TfmKeyboard::~TfmKeyboard() = default;

void TfmKeyboard::FormCreate()
{
    // The size is fixed after scaling, so the window keeps the scaled size.
    ScaleBy(ScalePercent);
    // A dialog border: the keys are laid out for this one size.
    setFixedSize(size());
    // Filled here, not in the constructor; ShowShiftState reaches the keys through this array and
    // needs it filled first.
    LetterKeys = {{ui->btn1,  ui->btn2,  ui->btn3,  ui->btn4,  ui->btn5,  ui->btn6,  ui->btn7,  ui->btn8,  ui->btn9,
                   ui->btn10, ui->btn11, ui->btn12, ui->btn13, ui->btn14, ui->btn15, ui->btn16, ui->btn17, ui->btn18,
                   ui->btn19, ui->btn20, ui->btn21, ui->btn22, ui->btn23, ui->btn24, ui->btn25, ui->btn26}};
    ShiftOn = false;
}

void TfmKeyboard::FormShow()
{
    // Open over the main window already, not only once activated.
    if (fmMain)
        CentreOver(fmMain);
    ui->edEntry->setFocus();
}

void TfmKeyboard::FormActivate()
{
    if (fmMain)
        CentreOver(fmMain);
}

void TfmKeyboard::AskName(const QString &What, const QString &Default)
{
    const QString prompt = "Enter name for " + What + ":";
    // The field and TypedText both start from Default, so Delete can remove its characters too.
    if (Touchscreen) {
        ui->Label1->setText(prompt);
        ui->edEntry->setText(Default);
        TypedText = Default;
        ShowModal();
    } else {
        // 20 is the input box's typing limit; a longer Default is still shown whole.
        fmInput->Execute(prompt, Default, 20);
        ui->edEntry->setText(fmInput->GetText());
        // The input box's result becomes this window's, so callers check the same ModalResult() in
        // both cases.
        setModalResult(fmInput->ModalResult());
    }
}

QString TfmKeyboard::GetText() const
{
    return ui->edEntry->text();
}

void TfmKeyboard::ShowTypedText()
{
    ui->edEntry->setText(TypedText);
}

void TfmKeyboard::btn1Click(QObject *sender)
{
    // Only a TKeyButton sender has a caption to add; anything else is ignored.
    auto *key = qobject_cast<TKeyButton *>(sender);
    if (!key)
        return;
    TypedText += key->Caption();
    ShowTypedText();
}

void TfmKeyboard::btnSpaceClick(QObject *)
{
    TypedText += ' ';
    ShowTypedText();
}

void TfmKeyboard::btnDeleteClick(QObject *)
{
    // There is nothing to remove from an empty name, and the field is left untouched.
    if (TypedText.isEmpty())
        return;
    TypedText.chop(1);
    ShowTypedText();
}

void TfmKeyboard::btnShiftClick(QObject *)
{
    ShiftOn = !ShiftOn;
    ShowShiftState();
}

void TfmKeyboard::ShowShiftState()
{
    const QString &letters = ShiftOn ? UpperLetters : LowerLetters;
    for (int i = 1; i <= 26; ++i)
        LetterKeys[i]->setCaption(letters.mid(i - 1, 1));

    // A 480-wide application takes the small pictures. With Shift on the key shows a down arrow,
    // and with Shift off an up arrow.
    const bool small = AppWidth == 480;
    const char *picture = ShiftOn ? (small ? "SmallDownArrow.bmp" : "GreenDownArrow.bmp")
                                  : (small ? "SmallUpArrow.bmp" : "GreenUpArrow.bmp");
    // Read from the current directory at every press; a missing picture
    // leaves the key as it was, and the operator is told which file failed.
    if (!ui->btnShift->LoadGlyph(QString::fromLatin1(picture))) {
        // The warning names the file as given; the operator's message gives the full path under
        // the current directory.
        qWarning("Keyboard: cannot load the Shift picture \"%s\"", picture);
        if (fmError)
            fmError->ShowError("Cannot load the picture of the Shift key: " +
                               QDir::current().absoluteFilePath(QString::fromLatin1(picture)));
    }
}
