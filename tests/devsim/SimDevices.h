#pragma once
#include "devsim/PtyBus.h"
#include <QMap>
#include <array>
#include <functional>

// Station devices on the simulated bus. Each has one address, keeps the
// requests sent to it, answers requests by rules (request command -> reply
// command and data) and sends its family's reports when a test asks.
namespace DevSim {

// Bytes of a payload, as written.
QByteArray Payload(std::initializer_list<int> bytes);

class TSimDevice : public QObject
{
    Q_OBJECT
public:
    // Attaches itself to the bus, which owns it.
    TSimDevice(TPtyBus *bus, std::uint8_t address);

    std::uint8_t Address() const { return FAddress; }
    // Requests addressed to this device (or broadcast), in order.
    QList<TRequest> Received;
    // Off: the device records requests but answers none.
    bool Answering = true;

    using TReplyData = std::function<QByteArray(const TRequest &)>;
    // A request with requestCmd is answered with replyCmd and the data that
    // data() returns for it.
    void AnswerWith(std::uint8_t requestCmd, std::uint8_t replyCmd, TReplyData data);
    void StopAnswering(std::uint8_t requestCmd) { FRules.remove(requestCmd); }

    // A line from this device to the console (Dest 0).
    void Report(std::uint8_t cmd, const QByteArray &data);

    void Receive(const TRequest &request);

protected:
    TPtyBus *FBus;

private:
    struct TRule {
        std::uint8_t ReplyCmd;
        TReplyData Data;
    };
    std::uint8_t FAddress;
    QMap<std::uint8_t, TRule> FRules;
};

// Antenna switch 0x20 + unit: status 24 (selections and conflicts of four
// radios), poll 0x03 answered by 0x82.
class TAntennaSwitch : public TSimDevice
{
    Q_OBJECT
public:
    TAntennaSwitch(TPtyBus *bus, int unit);
    // Radios 1 to 4 (index 0 to 3): the antennas each one holds, and those
    // it asked for that another radio holds. Tests may also set them
    // directly to make the switch report anything.
    std::array<std::uint8_t, 4> Selection{};
    std::array<std::uint8_t, 4> Conflict{};
    // Command 24: sel1 sel2 conf1 conf2 sel3 sel4 conf3 conf4.
    QByteArray StatusData() const;
    void SendStatus() { Report(24, StatusData()); }

    // Radio 1 to 4 asks for the antennas of mask (bit n-1 antenna n), in
    // place of what it asked for before. It lets go of the antennas it no
    // longer asks for and is given each asked-for antenna that no other
    // radio holds; the others are its conflict until their holder lets go
    // of them, when they are given to it. True when the status changed.
    bool Request(int radio, std::uint8_t mask);
    // Takes the console's selection requests (command 17, one byte per radio,
    // the radio's own byte non-zero) and answers each with its status.
    void TakeSelections();

private:
    void Grant();
    std::array<std::uint8_t, 4> FAsked{};
};

// Radio-side devices. Each reports the band of a radio (command 19) and
// answers a selection (command 53) with its family's reply.
class TRadioDevice : public TSimDevice
{
    Q_OBJECT
public:
    enum TFamily { HW8, ZN8, YG8 };
    TRadioDevice(TPtyBus *bus, TFamily family, int unit);
    static std::uint8_t BaseOf(TFamily family);
    static std::uint8_t SelectionReplyOf(TFamily family);
    // Command 19: radio number, band (0 none, 1 to 12).
    void SendBand(int radio, int band) { Report(19, Payload({radio, band})); }
    // The device sets its radio's antennas on a switch: a selection (53:
    // radio, then the antenna number for a YG-8 and the antenna mask for the
    // others) becomes that radio's request there, and the switch reports its
    // status after the device's own reply when that changed it.
    void Drive(TAntennaSwitch *antennaSwitch);

private:
    TFamily FFamily;
};

// Relay driver 0x30 + unit: status 193 (relays 16..9, relays 8..1), poll
// 0x03 answered by 0x9B.
class TRelayDriver : public TSimDevice
{
    Q_OBJECT
public:
    TRelayDriver(TPtyBus *bus, int unit);
    void SendStatus(std::uint16_t relays) { Report(193, Payload({relays >> 8, relays & 0xFF})); }
};

// Antenna-array controllers: a request with one position byte is answered by
// the family's report carrying that position.
class TArrayController : public TSimDevice
{
    Q_OBJECT
public:
    enum TFamily { FourSquare, ThreeStack, TwoStack, ComTekFourSquare, ComTekStack, DualVerticals };
    TArrayController(TPtyBus *bus, TFamily family, int unit);
    static std::uint8_t BaseOf(TFamily family);
    static std::uint8_t RequestOf(TFamily family);
    static std::uint8_t ReportOf(TFamily family);
    std::uint8_t Position = 0;
    void SendStatus() { Report(ReportOf(FFamily), QByteArray(1, char(Position))); }

private:
    TFamily FFamily;
};

// The shared apex loop at an address whose bits 0x98 are set: request 74 is
// not answered, status 75 carries mode and direction.
class TApexLoop : public TSimDevice
{
    Q_OBJECT
public:
    TApexLoop(TPtyBus *bus, std::uint8_t address);
    std::uint8_t Mode = 1;
    std::uint8_t Direction = 0;
    void SendStatus() { Report(75, Payload({Mode, Direction})); }
};

// Universal controller 0xD0 + unit: poll 0x03 answered by 0xA0.
class TUniversalController : public TSimDevice
{
    Q_OBJECT
public:
    TUniversalController(TPtyBus *bus, int unit);
};

} // namespace DevSim
