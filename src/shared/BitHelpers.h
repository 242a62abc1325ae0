#pragma once
#include <QChar>
#include <cstdint>

// Antenna number (1..8) <-> antenna bit (antenna n is bit n-1).
namespace BitHelpers {
std::uint8_t DigitToMask(QChar c);
std::uint8_t NumToMask(std::uint8_t n);
std::uint8_t MaskToNum(std::uint8_t m);
int CountBits(std::uint8_t m);
} // namespace BitHelpers

using namespace BitHelpers;
