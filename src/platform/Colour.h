#pragma once
#include <QColor>
#include <cstdint>

// Colours travel through the program as 0xBBGGRR integers, the way the
// station's layouts and schemes are written down. This is the only place
// that turns one into a Qt colour.
using TColor = std::uint32_t;

inline QColor ToQColor(TColor c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline TColor FromQColor(const QColor &q)
{
    return TColor(q.red()) | (TColor(q.green()) << 8) | (TColor(q.blue()) << 16);
}
