#include "shared/Global.h"
#include "platform/TBCPanel.h"
#include "platform/TIniFile.h"
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QVariant>
#include <QWidget>

namespace Global {

namespace {
struct TSizeClass {
    int Width;
    int CaptionHeight;
    bool Bold;
    int FontSize;
    int Rounding;
    int Border;
    // One step down, for a caption whose box is too small for the class's
    // font: the next smaller class's size (below 600, 10 pixels and the
    // memo's 7 points).
    int SmallerCaptionHeight;
    int SmallerFontSize;
};

constexpr TSizeClass SizeClasses[] = {
    {600, 12, false, 8, 5, 1, 10, 7},
    {800, 14, true, 10, 6, 1, 12, 8},
    {1024, 18, true, 12, 8, 2, 14, 10},
    {1280, 22, true, 14, 12, 3, 18, 12},
};

const TSizeClass *CurrentSizeClass()
{
    for (const TSizeClass &c : SizeClasses)
        if (c.Width == AppWidth)
            return &c;
    return nullptr;
}

// Whether a group box's title is set one step smaller in the current size
// class: a layout marks a box too small for some classes' font with the
// property "smallerAt". (A tile reads its own once, when the layout sets it.)
bool SmallerHere(const QObject *control)
{
    const QVariant at = control->property("smallerAt");
    return at.isValid() && SmallerAtWidths(at.toString()).contains(AppWidth);
}

// Point size of group boxes, memos and windows by size class; 0: unchanged.
int FontFor(const int (&sizes)[4])
{
    for (int i = 0; i < 4; ++i)
        if (SizeClasses[i].Width == AppWidth)
            return sizes[i];
    return 0;
}
} // namespace

void ResetSharedState()
{
    IniFileName.clear();
    ScalePercent = 0;
    AppReady = false;
    AppWidth = 0;
    MacroMode = false;
    Touchscreen = false;
    MacroTable = {};
    AntennaNames = {};
    CurRadio = 0;
    CurrentSwitch = 0;
    SwitchPresent.Fill(false);
    SalPresent = false;
    YG8Present.Fill(false);
    ZN8Present.Fill(false);
    HW8Present.Fill(false);
    FourSquarePresent.Fill(false);
    JT3Present.Fill(false);
    JT2Present.Fill(false);
}

QString DefaultSettingsPath()
{
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return exe.absolutePath() + "/" + exe.completeBaseName() + ".ini";
}

int ScaleForWidth(int appWidth)
{
    switch (appWidth) {
    case 600:
        return 58;
    case 800:
        return 78;
    case 1280:
        return 125;
    default:
        return 100;
    }
}

void SetScheme(TBCPanel *tile, const TGradient &scheme)
{
    if (!tile)
        return;
    // Tiles are restyled on every status line; each setter below leaves a
    // tile alone when it already looks so, and the standard font is looked
    // at before a new one is built, so a line that changes nothing costs
    // neither a repaint nor a font.
    // Second colour at the top and bottom edges, first colour at the seam.
    tile->setGradients({scheme.Second, scheme.First}, {scheme.First, scheme.Second});
    const TSizeClass *sc = CurrentSizeClass();
    if (!sc)
        return;
    tile->setFontHeight(tile->SmallerAt(AppWidth) ? sc->SmallerCaptionHeight : sc->CaptionHeight);
    tile->setFontBold(sc->Bold);
    const QFont &current = tile->font();
    // Size and weight stay the tile's own, not inherited from its window,
    // even where they happen to be equal now.
    constexpr uint own = QFont::SizeResolved | QFont::WeightResolved;
    if (current.pointSize() != sc->FontSize || current.bold() != sc->Bold || !tile->testAttribute(Qt::WA_SetFont) ||
        (current.resolveMask() & own) != own) {
        QFont f = current;
        f.setPointSize(sc->FontSize);
        f.setBold(sc->Bold);
        tile->setFont(f);
    }
    tile->setRounding(sc->Rounding);
    tile->setBorderWidth(sc->Border);
}

void StyleGroupBox(QGroupBox *box)
{
    const TSizeClass *sc = CurrentSizeClass();
    if (!box || !sc)
        return;
    const int size = SmallerHere(box) ? sc->SmallerFontSize : sc->FontSize;
    QFont f = box->font();
    f.setPointSize(size);
    f.setBold(false);
    box->setFont(f);
}

void StyleMemo(QPlainTextEdit *memo)
{
    const int size = FontFor({7, 10, 10, 12});
    if (!memo || !size)
        return;
    QFont f = memo->font();
    f.setPointSize(size);
    memo->setFont(f);
}

void StyleForm(QWidget *form)
{
    const int size = FontFor({8, 10, 12, 14});
    if (!form || !size)
        return;
    QFont f = form->font();
    f.setPointSize(size);
    form->setFont(f);
}

void PressEffect(TBCPanel *tile)
{
    if (tile)
        tile->SwapGradients();
}

bool IsInteger(const QString &text)
{
    long long v;
    return ParseWholeNumber(text, v, TWholeNumberRange::Bits64);
}

} // namespace Global
