#include "platform/SerialPort.h"

// Stand-in until the serial layer lands: a port that never opens.
namespace {
class TNullPort : public TSerialPort
{
public:
    using TSerialPort::TSerialPort;
    bool Open() override { return false; }
    void Close() override {}
    bool Active() const override { return false; }
    bool WriteData(const QByteArray &) override { return false; }
    QByteArray ReadData() override { return {}; }
    bool WaitForData(int) override { return false; }
    QString ErrorString() const override { return "not available"; }
};
} // namespace

QStringList ListSerialPorts()
{
    return {};
}

TSerialPort *CreateSystemSerialPort(QObject *parent)
{
    return new TNullPort(parent);
}
