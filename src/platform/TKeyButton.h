#pragma once
#include "platform/Colour.h"
#include <QPushButton>

// A key of the on-screen keyboard: a flat push button with a solid colour,
// a plain caption (no "&" shortcut) and an optional picture.
class TKeyButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE setCaption)
    Q_PROPERTY(int colour READ ColourInt WRITE setColourInt)
    Q_PROPERTY(int textColour READ TextColourInt WRITE setTextColourInt)

public:
    explicit TKeyButton(QWidget *parent = nullptr);
    QString Caption() const { return FCaption; }
    void setCaption(const QString &c);
    int ColourInt() const { return int(FColour); }
    void setColourInt(int c);
    int TextColourInt() const { return int(FTextColour); }
    void setTextColourInt(int c);

    // Loads the key's picture from a file; false (picture unchanged) when the
    // file is missing or unreadable.
    bool LoadGlyph(const QString &fileName);
    bool HasGlyph() const;

private:
    void Restyle();
    QString FCaption;
    TColor FColour = 0xF0CAA6;
    TColor FTextColour = 0x000000;
};
