/*
 * Converts antenna numbers 1..8 to single-bit masks and back, and counts a mask's set bits.
 */
#include "shared/BitHelpers.h"

namespace BitHelpers {

std::uint8_t DigitToMask(QChar c)
{
    if (c < '1' || c > '8')
        return 0;
    return std::uint8_t(1u << (c.unicode() - '1'));
}

std::uint8_t NumToMask(std::uint8_t n)
{
    // OR with 0x30 turns 1..8 into '1'..'8'; for example, 3 becomes '3' and the mask 1<<2 = 4.
    return DigitToMask(QChar(char16_t(std::uint8_t(n | 0x30))));
}

std::uint8_t MaskToNum(std::uint8_t m)
{
    // Zero, or a mask with more than one bit set, finds no match and yields 0.
    for (int n = 1; n <= 8; ++n)
        if (m == (1u << (n - 1)))
            return std::uint8_t(n);
    return 0;
}

int CountBits(std::uint8_t m)
{
    int count = 0;
    // Each pass clears the lowest set bit, so 0b1010 takes two passes.
    for (; m; m &= std::uint8_t(m - 1))
        ++count;
    return count;
}

} // namespace BitHelpers
