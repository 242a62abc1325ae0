#pragma once
#include "devsim/SimDevices.h"
#include <array>
#include <cstdint>

namespace DevSim {

// A relay driver that also keeps its configuration, as the relay dialog
// reads and writes it: eight masks per radio (1 to 4) and row (1 to 22),
// and the limits of segment rows 15 to 22.
//   0x0F radio row            -> 0xA6 radio row, eight masks high byte first
//   0x0E radio row 16 bytes   -> stores them, 0xA7
//   0x08                      -> every mask and limit 0, 0xA1
//   0x28                      -> one 0xB0 row lower upper per segment, 15 first
//   0x29 row lower upper      -> stores them, 0xB1
class TConfigRelayDriver : public TRelayDriver
{
    Q_OBJECT
public:
    TConfigRelayDriver(TPtyBus *bus, int unit);

    std::uint16_t &Mask(int radio, int row, int macro) { return FMasks[radio - 1][row - 1][macro - 1]; }
    std::uint16_t &Lower(int row) { return FLower[row - 15]; }
    std::uint16_t &Upper(int row) { return FUpper[row - 15]; }

private:
    static bool InTable(int radio, int row) { return radio >= 1 && radio <= 4 && row >= 1 && row <= 22; }
    QByteArray SegmentData(int row);

    std::array<std::array<std::array<std::uint16_t, 8>, 22>, 4> FMasks{};
    std::array<std::uint16_t, 8> FLower{};
    std::array<std::uint16_t, 8> FUpper{};
};

} // namespace DevSim
