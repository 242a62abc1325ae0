/*
 * Declares the indicator panel's caption and colour properties; each setter stores the value and
 * asks for a repaint only when it differs from the old one.
 */
#pragma once
#include "platform/CaptionText.h"
#include "platform/Colour.h"
#include <QWidget>

// An indicator panel: a flat coloured rectangle with an optional centred
// caption.
class TLed : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE setCaption)
    Q_PROPERTY(int colour READ ColourInt WRITE setColourInt)
    Q_PROPERTY(int textColour READ TextColour WRITE setTextColour)

public:
    explicit TLed(QWidget *parent = nullptr);

    QString Caption() const { return FCaption; }
    void setCaption(const QString &c);
    TColor Color() const { return FColour; }
    void setColor(TColor c);
    int TextColour() const { return int(FTextColour); }
    void setTextColour(int c);

    int ColourInt() const { return int(FColour); }
    // Goes through setColor, so the integer property keeps the same skip-if-equal check and
    // repaint.
    void setColourInt(int c) { setColor(TColor(c)); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString FCaption;
    // A new panel is mid grey with black text until a colour is set.
    TColor FColour = 0x808080;
    TColor FTextColour = 0x000000;
    TCaptionText FCaptionText;
};
