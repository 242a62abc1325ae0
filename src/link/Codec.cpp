#include "link/Codec.h"

namespace Codec {

const char *const KeepAliveAnswer = "[LINKOK]";

namespace {

const char UpperHex[] = "0123456789ABCDEF";

void AppendPair(QByteArray &out, std::uint8_t value)
{
    out.append(UpperHex[value >> 4]);
    out.append(UpperHex[value & 0x0F]);
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The character at a zero-based index, or NUL past the end. Every read of a
// received line goes through here, so a short line can never be read beyond
// its last character; NUL decodes as a 0 digit and matches no marker.
char At(const QByteArray &line, qsizetype index)
{
    return index < line.size() ? line.at(index) : '\0';
}

std::uint8_t PairAt(const QByteArray &line, qsizetype index)
{
    return HexPairToByte(At(line, index), At(line, index + 1));
}

} // namespace

QByteArray BuildFrame(std::uint8_t address, std::uint8_t command, const QByteArray &data)
{
    QByteArray frame;
    frame.reserve(10 + 2 * data.size());
    frame.append("[R");
    AppendPair(frame, address);
    frame.append('T');
    AppendPair(frame, command);
    frame.append('H');
    for (char byte : data)
        AppendPair(frame, std::uint8_t(byte));
    frame.append("]\r");
    return frame;
}

QByteArray KeepAliveFrame()
{
    return QByteArrayLiteral("[LINK]\r");
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

std::uint8_t HexPairToByte(char high, char low)
{
    return std::uint8_t(HexDigitValue(high) * 16 + HexDigitValue(low));
}

std::uint8_t HexToByte(const QByteArray &text)
{
    return PairAt(text, 0);
}

std::optional<TNetPacket> ParseLine(const QByteArray &line)
{
    // Positions below are zero-based: the markers stand at 1, 4, 9 and 12.
    const qsizetype len = line.size();
    TNetPacket packet;

    if (len < 4 || line.at(1) != 'T')
        return std::nullopt;
    packet.Cmd = PairAt(line, 2);

    if (len < 8 || line.at(4) != 'R')
        return std::nullopt;
    packet.Dest = PairAt(line, 5);
    // An 8-character line has only the high digit of the source.
    packet.Source = PairAt(line, 7);

    if (len < 12 || line.at(9) != 'H')
        return std::nullopt;
    packet.Chan = PairAt(line, 10);

    if (len < 13 || line.at(12) != 'M')
        return std::nullopt;

    // Data pairs while a whole pair remains and it starts with a digit; the
    // second character is not tested and decodes by the digit rule.
    for (qsizetype i = 13; i + 1 < len && IsHexDigit(line.at(i)); i += 2)
        packet.Data.append(char(HexPairToByte(line.at(i), line.at(i + 1))));
    return packet;
}

TNetPacket LinkStatePacket(TLinkState state)
{
    TNetPacket packet;
    packet.Cmd = 1;
    packet.Data = QByteArray(1, char(state));
    return packet;
}

} // namespace Codec
