#pragma once
#include "platform/CaptionText.h"
#include "platform/Colour.h"
#include <QFont>
#include <QPixmap>
#include <QWidget>

// A clickable tile: a rounded panel with a two-part vertical gradient, a
// border and a centred plain-text caption. The upper gradient covers the top
// 35 percent, the lower one the rest; each runs from its start colour to its
// end colour, top to bottom.
class TBCPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE setCaption)
    Q_PROPERTY(int tag READ Tag WRITE setTag)
    Q_PROPERTY(int fontHeight READ FontHeight WRITE setFontHeight)
    Q_PROPERTY(bool fontBold READ FontBold WRITE setFontBold)
    Q_PROPERTY(int rounding READ Rounding WRITE setRounding)
    Q_PROPERTY(int borderWidth READ BorderWidth WRITE setBorderWidth)
    Q_PROPERTY(int colour1 READ Colour1 WRITE setColour1)
    Q_PROPERTY(int colour2 READ Colour2 WRITE setColour2)
    Q_PROPERTY(int textColour READ TextColour WRITE setTextColour)
    Q_PROPERTY(QString smallerAt READ SmallerAtText WRITE setSmallerAt)

public:
    struct TGradientPart {
        TColor StartColor = 0x666666;
        TColor EndColor = 0xBBBBBB;
        bool operator==(const TGradientPart &) const = default;
    };

    explicit TBCPanel(QWidget *parent = nullptr);

    QString Caption() const { return FCaption; }
    void setCaption(const QString &c);
    int Tag() const { return FTag; }
    void setTag(int t) { FTag = t; }

    // The caption font: pixel height and weight.
    int FontHeight() const { return FCaptionFont.pixelSize(); }
    void setFontHeight(int px);
    bool FontBold() const { return FCaptionFont.bold(); }
    void setFontBold(bool b);
    QFont CaptionFont() const { return FCaptionFont; }
    void setCaptionFont(const QFont &f);

    // How the caption is shown: in the caption font, or smaller, on as many
    // lines as it takes (FitCaption's rule), within CaptionRoom. Worked out
    // again only when the caption, its font or its room has changed since,
    // never for a new colour.
    const TCaptionFit &ShownCaption() const;
    // How often the caption has been fitted.
    int CaptionFits() const { return FShown.Fits(); }
    // The part of the tile a caption's lines may cover: inside the border,
    // CaptionSideClearance clear of the sides.
    QRect CaptionRoom() const;
    static constexpr int CaptionSideClearance = 7;

    // The size classes (window widths, blanks between) at which the layout
    // wants this tile's caption one step smaller than the class's own, as a
    // layout gives it; read once here, as tiles are restyled on every status
    // line.
    QString SmallerAtText() const { return FSmallerAtText; }
    void setSmallerAt(const QString &widths);
    bool SmallerAt(int appWidth) const;

    int Rounding() const { return FRounding; }
    void setRounding(int r);
    int BorderWidth() const { return FBorderWidth; }
    void setBorderWidth(int w);
    TColor BorderColour() const { return FBorderColour; }
    void setBorderColour(TColor c);
    int TextColour() const { return int(FTextColour); }
    void setTextColour(int c);

    // Layout-time shorthand: colour1 at the seam, colour2 at the edges.
    int Colour1() const { return int(Gradient1.EndColor); }
    void setColour1(int c);
    int Colour2() const { return int(Gradient1.StartColor); }
    void setColour2(int c);

    TGradientPart Gradient1; // top 35 percent
    TGradientPart Gradient2; // the rest
    void setGradients(const TGradientPart &g1, const TGradientPart &g2);
    // The look of a held tile: the start and end colours of both gradients
    // swapped (a second swap gives them back). It lasts until new colours
    // are set or the press ends, whichever comes first.
    void SwapGradients();

signals:
    void OnClick(TBCPanel *sender);
    void OnMouseDown(TBCPanel *sender);

protected:
    void paintEvent(QPaintEvent *) override;
    void moveEvent(QMoveEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QString FCaption;
    int FTag = 0;
    QFont FCaptionFont;
    int FRounding = 0;
    int FBorderWidth = 1;
    TColor FBorderColour = 0x202020;
    TColor FTextColour = 0x000000;
    bool FPressed = false;
    // The gradients are swapped for a press and nothing has set new colours
    // since.
    bool FPressLook = false;
    mutable TFittedCaption FShown;
    QString FSmallerAtText;
    QList<int> FSmallerAt;
    QPixmap FBackdrop;

    // The tile without its caption, for its size and look.
    QPixmap Face() const;
    const QPixmap &Backdrop();
};

// The size classes named by a layout's "smallerAt" (window widths, blanks
// between), for tiles and group boxes alike.
QList<int> SmallerAtWidths(QStringView widths);
