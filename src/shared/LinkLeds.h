#pragma once
#include "platform/Colour.h"
#include "shared/Global.h"
#include <cstdint>
#include <optional>

class TLed;

// Link and unit LEDs all show a link-state ordinal the same way: red when
// disconnected, yellow while connecting, green when connected. Only the
// updating state differs: blue on the link LEDs of the console and the
// universal-controller dialog, aqua on the unit LEDs of the device dialogs
// (TUnitLink).
namespace LinkLeds {

inline constexpr TColor UpdatingBlue = 0xE09050;

// The colour for a link-state ordinal, nothing for a byte that names no state.
std::optional<TColor> Colour(std::uint8_t state, TColor updating);

// Colours the LED from a link-state packet's first data byte. A packet
// without a data byte, or with a byte that names no state, leaves it as it
// was.
void ShowPacket(TLed *led, const TNetPacket &packet, TColor updating);

} // namespace LinkLeds
