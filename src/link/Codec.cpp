#include "link/Codec.h"

// Interim: only the request text, until the full codec lands.
namespace Codec {
QByteArray BuildFrame(std::uint8_t address, std::uint8_t command, const QByteArray &data)
{
    QByteArray f = "[R" + QByteArray::number(address, 16).rightJustified(2, '0').toUpper() + "T" +
                   QByteArray::number(command, 16).rightJustified(2, '0').toUpper() + "H" + data.toHex().toUpper() +
                   "]\r";
    return f;
}
} // namespace Codec
