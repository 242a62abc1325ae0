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

// The one rule by which a tile fits its caption, an operator's name included,
// into its room (the part of the tile a caption's lines may cover, their
// letters CaptionLetterClearance rows clear of its top and bottom): on one
// line in the tile's own font when it fits; else wrapped at spaces; else the
// same in a font one point smaller, step by step down to
// SmallestCaptionPoints; else also broken inside a word, into pieces of about
// equal length, on as few lines as any of those sizes allows and at the
// largest size that gives so few. A caption too
// long even for that (only a name typed into the settings file by hand gets
// so long) is cut after the last line that fits and ended with "…".
TCaptionFit FitCaption(const QString &text, const QFont &font, const QSizeF &room);

// A caption fitted by FitCaption and kept so: worked out again only after
// Invalidate (its text, font or room changed), each line laid out once and
// drawn again from that layout, since tiles repaint for a new colour far more
// often than for a new caption.
class TFittedCaption
{
public:
    void Invalidate() { FValid = false; }
    // The fit of text in font and room: the one kept, unless invalidated.
    const TCaptionFit &Fit(const QString &text, const QFont &font, const QSizeF &room);
    // Draws the kept fit centred in area, each line centred on its own.
    void Draw(QPainter &p, const QRectF &area) const;
    // How often the caption has been fitted.
    int Fits() const { return FFits; }

private:
    TCaptionFit FFit;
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
