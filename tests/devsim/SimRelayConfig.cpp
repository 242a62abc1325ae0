/*
 * Adds configuration rules to a relay driver: masks and segment limits in fixed arrays, read and
 * written through Mask, Lower and Upper. Every request is answered, with empty data when it is
 * rejected or only stores.
 */
#include "devsim/SimRelayConfig.h"

namespace DevSim {

namespace {
int Word(const QByteArray &d, int at)
{
    // Big-endian: bytes 0x12 0x34 give 0x1234; callers check the size first.
    return std::uint8_t(d[at]) << 8 | std::uint8_t(d[at + 1]);
}
} // namespace

TConfigRelayDriver::TConfigRelayDriver(TPtyBus *bus, int unit) : TRelayDriver(bus, unit)
{
    AnswerWith(0x0F, 0xA6, [this](const TRequest &r) {
        // A short or out-of-table request still gets 0xA6, with no data.
        if (r.Data.size() < 2 || !InTable(r.Data[0], r.Data[1]))
            return QByteArray();
        QByteArray d = r.Data.left(2);
        for (int m = 1; m <= 8; ++m) {
            const std::uint16_t mask = Mask(r.Data[0], r.Data[1], m);
            d.append(Payload({mask >> 8, mask}));
        }
        return d;
    });
    AnswerWith(0x0E, 0xA7, [this](const TRequest &r) {
        // Two index bytes and 16 mask bytes: mask m is read at offsets 2m and 2m+1.
        if (r.Data.size() >= 18 && InTable(r.Data[0], r.Data[1]))
            for (int m = 1; m <= 8; ++m)
                Mask(r.Data[0], r.Data[1], m) = std::uint16_t(Word(r.Data, 2 * m));
        return QByteArray();
    });
    AnswerWith(0x08, 0xA1, [this](const TRequest &) {
        FMasks = {};
        FLower = {};
        FUpper = {};
        return QByteArray();
    });
    // The rows before the last go out first; the rule's own reply is the last.
    AnswerWith(0x28, 0xB0, [this](const TRequest &) {
        // Rows 15 to 21 go out as separate reports, before the rule's reply for row 22.
        for (int row = 15; row < 22; ++row)
            Report(0xB0, SegmentData(row));
        return SegmentData(22);
    });
    AnswerWith(0x29, 0xB1, [this](const TRequest &r) {
        // Lower is read from bytes 1 and 2, upper from bytes 3 and 4.
        if (r.Data.size() >= 5 && r.Data[0] >= 15 && r.Data[0] <= 22) {
            Lower(r.Data[0]) = std::uint16_t(Word(r.Data, 1));
            Upper(r.Data[0]) = std::uint16_t(Word(r.Data, 3));
        }
        return QByteArray();
    });
}

QByteArray TConfigRelayDriver::SegmentData(int row)
{
    // row, lower high, lower low, upper high, upper low.
    return Payload({row, Lower(row) >> 8, Lower(row), Upper(row) >> 8, Upper(row)});
}

} // namespace DevSim
