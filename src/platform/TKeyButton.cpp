/*
 * A colour change rebuilds the button's style sheet through Restyle, and the caption is stored
 * apart from the escaped text that is shown.
 */
#include "platform/TKeyButton.h"
#include <QPixmap>

TKeyButton::TKeyButton(QWidget *parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
    Restyle();
}

void TKeyButton::setCaption(const QString &c)
{
    // Caption() returns this unescaped text, so a key captioned "&" hands "&" and not "&&" to
    // whoever reads it.
    FCaption = c;
    // A literal "&" must show as itself, not as a shortcut marker.
    QString shown = c;
    shown.replace("&", "&&");
    setText(shown);
}

void TKeyButton::setColourInt(int c)
{
    FColour = TColor(c);
    Restyle();
}

void TKeyButton::setTextColourInt(int c)
{
    FTextColour = TColor(c);
    Restyle();
}

bool TKeyButton::LoadGlyph(const QString &fileName)
{
    QPixmap pm;
    if (!pm.load(fileName))
        return false;
    setIcon(QIcon(pm));
    setIconSize(pm.size());
    return true;
}

bool TKeyButton::HasGlyph() const
{
    return !icon().isNull();
}

void TKeyButton::Restyle()
{
    // When pressed, the two colours swap: the default key, 0xF0CAA6 with black text, shows black
    // with that colour as its text.
    setStyleSheet(QString("TKeyButton { background-color: %1; color: %2; border: 1px solid #202020; "
                          "border-radius: 4px; }"
                          "TKeyButton:pressed { background-color: %2; color: %1; }")
                      .arg(ToQColor(FColour).name(), ToQColor(FTextColour).name()));
}
