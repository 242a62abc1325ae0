#pragma once
#include "shared/Global.h"
#include <QByteArray>
#include <optional>

// Text of the bus lines. Requests: "[R" aa "T" cc "H" dd.. "]" CR.
// Replies: x "T" cc "R" dd ss "H" hh "M" data..., positions 2, 5, 10, 13.
namespace Codec {

// The request frame, carriage return included, upper-case hexadecimal.
QByteArray BuildFrame(std::uint8_t address, std::uint8_t command, const QByteArray &data);
// "[LINK]" and a carriage return.
QByteArray KeepAliveFrame();
extern const char *const KeepAliveAnswer; // "[LINKOK]"

// 0..15 for "0"-"9" and "A"-"F"; 0 for every other character.
int HexDigitValue(char c);
std::uint8_t HexPairToByte(char high, char low);
// The first two characters of text read as a pair (missing ones count as 0).
std::uint8_t HexToByte(const QByteArray &text);

// The packet a received line (without its carriage return) carries, or
// nothing when the line is not a packet. Never reads past the line's end.
std::optional<TNetPacket> ParseLine(const QByteArray &line);

// The link window's own link-state report.
TNetPacket LinkStatePacket(TLinkState state);

} // namespace Codec
