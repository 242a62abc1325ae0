/*
 * Maps link-state ordinals to LED colours, with the updating colour chosen by each caller.
 * ShowPacket applies that mapping to an LED from a packet's first data byte.
 */
#include "shared/LinkLeds.h"
#include "platform/TLed.h"

namespace LinkLeds {

std::optional<TColor> Colour(std::uint8_t state, TColor updating)
{
    switch (state) {
    case lsDisconnected:
        return TColor(0x0000FF);
    case lsConnecting:
        return TColor(0x00FFFF);
    case lsUpdating:
        return updating;
    case lsConnected:
        return TColor(0x00FF00);
    default:
        return std::nullopt;
    }
}

void ShowPacket(TLed *led, const TNetPacket &packet, TColor updating)
{
    if (!led || packet.Data.isEmpty())
        return;
    // The char is read as an unsigned byte, so 0..255 reach the switch, and any value above 3
    // gives no colour.
    if (const std::optional<TColor> c = Colour(std::uint8_t(packet.Data[0]), updating))
        led->setColor(*c);
}

} // namespace LinkLeds
