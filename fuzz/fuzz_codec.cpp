// The line parser and the hexadecimal helpers on any bytes: no read past a
// line's end, a packet exactly when the four markers stand in their places,
// every field decoded by the digit rule, and a reply built from any fields
// parsed back to the same fields.
#include "FuzzSupport.h"
#include "link/Codec.h"
#include "link/Comm.h"
#include <fuzzer/FuzzedDataProvider.h>

namespace {
const char UpperHex[] = "0123456789ABCDEF";

QByteArray Pair(std::uint8_t b)
{
    const char text[] = {UpperHex[b >> 4], UpperHex[b & 15]};
    return QByteArray(text, 2);
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

void AnyLine(const QByteArray &line)
{
    const qsizetype n = line.size();
    const auto packet = Codec::ParseLine(line);
    const bool markers = n >= 13 && line[1] == 'T' && line[4] == 'R' && line[9] == 'H' && line[12] == 'M';
    FUZZ_CHECK(packet.has_value() == markers);
    if (!packet)
        return;
    FUZZ_CHECK(packet->Cmd == Codec::HexPairToByte(line[2], line[3]));
    FUZZ_CHECK(packet->Dest == Codec::HexPairToByte(line[5], line[6]));
    FUZZ_CHECK(packet->Source == Codec::HexPairToByte(line[7], line[8]));
    FUZZ_CHECK(packet->Chan == Codec::HexPairToByte(line[10], line[11]));
    // Whole pairs from position 14 while each begins with a digit.
    FUZZ_CHECK(13 + 2 * packet->Data.size() <= n);
    for (qsizetype i = 0; i < packet->Data.size(); ++i) {
        const qsizetype at = 13 + 2 * i;
        FUZZ_CHECK(IsHexDigit(line[at]));
        FUZZ_CHECK(std::uint8_t(packet->Data[i]) == Codec::HexPairToByte(line[at], line[at + 1]));
    }
    const qsizetype next = 13 + 2 * packet->Data.size();
    FUZZ_CHECK(next + 1 >= n || !IsHexDigit(line[next]));
}

void Helpers(const QByteArray &text)
{
    const char c0 = text.size() > 0 ? text[0] : '\0';
    const char c1 = text.size() > 1 ? text[1] : '\0';
    for (char c : {c0, c1}) {
        const int v = Codec::HexDigitValue(c);
        FUZZ_CHECK(IsHexDigit(c) ? UpperHex[v] == c : v == 0);
    }
    FUZZ_CHECK(Codec::HexToByte(text) == Codec::HexPairToByte(c0, c1));
    FUZZ_CHECK(TfmComm::HexToByte(text) == Codec::HexToByte(text));
    FUZZ_CHECK(TfmComm::HexPairToByte(c0, c1) == Codec::HexPairToByte(c0, c1));
}

// Fields to text and back: a reply line and a request frame.
void RoundTrip(FuzzedDataProvider &in)
{
    const auto cmd = in.ConsumeIntegral<std::uint8_t>();
    const auto dest = in.ConsumeIntegral<std::uint8_t>();
    const auto source = in.ConsumeIntegral<std::uint8_t>();
    const auto chan = in.ConsumeIntegral<std::uint8_t>();
    const std::string bytes = in.ConsumeRandomLengthString(300);
    const QByteArray data(bytes.data(), qsizetype(bytes.size()));
    const char first = in.ConsumeIntegral<char>();

    QByteArray reply =
        QByteArray(1, first) + "T" + Pair(cmd) + "R" + Pair(dest) + Pair(source) + "H" + Pair(chan) + "M";
    for (char b : data)
        reply += Pair(std::uint8_t(b));
    const auto packet = Codec::ParseLine(reply);
    FUZZ_CHECK(packet.has_value());
    FUZZ_CHECK(packet->Cmd == cmd && packet->Dest == dest && packet->Source == source && packet->Chan == chan);
    FUZZ_CHECK(packet->Data == data);

    const QByteArray frame = Codec::BuildFrame(dest, cmd, data);
    FUZZ_CHECK(frame.size() == 10 + 2 * data.size());
    FUZZ_CHECK(frame.startsWith("[R") && frame[4] == 'T' && frame[7] == 'H' && frame.endsWith("]\r"));
    FUZZ_CHECK(Codec::HexPairToByte(frame[2], frame[3]) == dest);
    FUZZ_CHECK(Codec::HexPairToByte(frame[5], frame[6]) == cmd);
    for (qsizetype i = 0; i < data.size(); ++i) {
        FUZZ_CHECK(IsHexDigit(frame[8 + 2 * i]) && IsHexDigit(frame[9 + 2 * i]));
        FUZZ_CHECK(Codec::HexPairToByte(frame[8 + 2 * i], frame[9 + 2 * i]) == std::uint8_t(data[i]));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The fuzzer's own buffer, not a copy: it ends exactly at the line's end,
    // so a read past it is caught.
    const QByteArray line = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    AnyLine(line);
    Helpers(line);
    FuzzedDataProvider in(data, size);
    RoundTrip(in);
    return 0;
}
