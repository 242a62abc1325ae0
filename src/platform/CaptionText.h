#pragma once
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QStaticText>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;

// The smallest font a caption is stepped down to, in points.
constexpr int SmallestCaptionPoints = 7;
// Rows kept free between a caption's letters and the top and bottom of its
// room: letters on the border read as cut.
constexpr int CaptionLetterClearance = 2;

// How a caption is shown in the room a tile gives it: the font and the lines
// it is drawn in.
struct TCaptionFit {
    QFont Font;
    QStringList Lines;
    // Every character is shown: not elided.
    bool Whole = true;
    bool operator==(const TCaptionFit &) const = default;
};

// The share of a tile's own font size below which a caption is set only when
// even broken inside its words it does not fit: a name drawn at half the size
// of every other caption reads worse than one broken in two.
constexpr qreal CaptionFloorShare = 0.75;

// The one rule by which a tile fits its caption, an operator's name included,
// into its room (the part of the tile a caption's lines may cover, their
// letters CaptionLetterClearance rows clear of its top and bottom): on one
// line in the tile's own font when it fits; else wrapped at spaces; else the
// same in a font one point smaller, step by step down to the floor
// (CaptionFloorShare of the tile's own size, or SmallestCaptionPoints when
// that is larger); else also broken inside a word, into pieces of about equal
// length, on as few lines as any of those sizes allows and at the largest
// size that gives so few. Only a caption that does not fit even so is set
// below the floor, by the same steps down to SmallestCaptionPoints. A caption
// too long even for that (only a name typed into the settings file by hand
// gets so long) is cut after the last line that fits and ended with "…",
// showing nothing but the caption's own characters and blanks, in order.
TCaptionFit FitCaption(const QString &text, const QFont &font, const QSizeF &room);

// A caption fitted by FitCaption and kept so: worked out again only for
// another text, font or room, each line laid out once and drawn again from
// that layout, since tiles repaint for a new colour far more often than for
// a new caption.
class TFittedCaption
{
public:
    // The fit of text in font and room: the one kept, when they are those it
    // was fitted for.
    const TCaptionFit &Fit(const QString &text, const QFont &font, const QSizeF &room);
    // Draws the kept fit centred in area, each line centred on its own.
    void Draw(QPainter &p, const QRectF &area) const;
    // How often the caption has been fitted.
    int Fits() const { return FFits; }

private:
    TCaptionFit FFit;
    QString FText;
    QFont FFont;
    QSizeF FRoom;
    std::vector<QStaticText> FLines;
    qreal FLineHeight = 0;
    int FFits = 0;
    bool FValid = false;
};

// A one-line caption centred in an area (an LED's), laid out once and drawn
// again from the layout until its text or font changes: LEDs repaint for a
// new colour far more often than for a new caption. Plain text only.
class TCaptionText
{
public:
    void Draw(QPainter &p, const QRectF &area, const QString &text, const QFont &font);

private:
    QStaticText FLayout;
    QString FText;
    QFont FFont;
    bool FValid = false;
};
