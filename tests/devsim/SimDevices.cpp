/*
 * Implements the simulated station devices on the bus. Each device attaches itself to the bus when
 * built, records every request the bus hands to Receive, and, while Answering, looks up a rule by
 * the request's command and sends that rule's reply from its own address to Dest 0. Subclasses
 * install their rules in their constructors. A later AnswerWith for the same command takes the
 * rule's place. The antenna switch keeps, per radio, what was asked for, what is held and what is
 * in conflict. A radio device can drive that switch, which then reports its status after the
 * radio's own reply.
 */
#include "devsim/SimDevices.h"

namespace DevSim {

// Only the low byte of each value is kept, so 0x1FF and -1 both become 0xFF.
QByteArray Payload(std::initializer_list<int> bytes)
{
    QByteArray b;
    for (int v : bytes)
        b.append(char(v & 0xFF));
    return b;
}

namespace {
// A reply rule shared by the poll answers: one zero byte, whatever the request holds.
const TSimDevice::TReplyData OneZeroByte = [](const TRequest &) { return QByteArray(1, '\0'); };
}

TSimDevice::TSimDevice(TPtyBus *bus, std::uint8_t address) : FBus(bus), FAddress(address)
{
    bus->Attach(this);
}

void TSimDevice::AnswerWith(std::uint8_t requestCmd, std::uint8_t replyCmd, TReplyData data)
{
    // QMap::insert replaces any rule already kept for requestCmd; Drive relies on this to take
    // over command 53.
    FRules.insert(requestCmd, TRule{replyCmd, std::move(data)});
}

void TSimDevice::Report(std::uint8_t cmd, const QByteArray &data)
{
    FBus->SendPacket(cmd, FAddress, data);
}

void TSimDevice::Receive(const TRequest &request)
{
    // Recorded before any check, so requests stay visible to tests even when nothing answers them.
    Received.append(request);
    if (!Answering)
        return;
    const auto rule = FRules.constFind(request.Command);
    if (rule == FRules.constEnd())
        return;
    // A rule with an empty function replies with no data.
    Report(rule->ReplyCmd, rule->Data ? rule->Data(request) : QByteArray());
}

// The unit is added to the base, so unit 1 answers at 0x21.
TAntennaSwitch::TAntennaSwitch(TPtyBus *bus, int unit) : TSimDevice(bus, std::uint8_t(0x20 + unit))
{
    AnswerWith(0x03, 0x82, OneZeroByte);
}

QByteArray TAntennaSwitch::StatusData() const
{
    QByteArray d;
    d.append(char(Selection[0]));
    d.append(char(Selection[1]));
    d.append(char(Conflict[0]));
    d.append(char(Conflict[1]));
    d.append(char(Selection[2]));
    d.append(char(Selection[3]));
    d.append(char(Conflict[2]));
    d.append(char(Conflict[3]));
    return d;
}

bool TAntennaSwitch::Request(int radio, std::uint8_t mask)
{
    if (radio < 1 || radio > 4)
        return false;
    // The two status snapshots are compared, so asking again for the same mask returns false.
    const QByteArray before = StatusData();
    FAsked[radio - 1] = mask;
    // Antennas that are no longer asked for are let go here; Grant then adds the free ones.
    Selection[radio - 1] &= mask;
    Grant();
    return StatusData() != before;
}

void TAntennaSwitch::Grant()
{
    // In radio order: of antennas freed at once, the lowest radio waiting
    // for one gets it.
    for (int radio = 0; radio < 4; ++radio) {
        std::uint8_t heldByOthers = 0;
        for (int other = 0; other < 4; ++other)
            if (other != radio)
                heldByOthers |= Selection[other];
        // Radio 1 holds 0x01 and radio 2 asks for 0x03: heldByOthers is 0x01, radio 2 gets 0x02
        // and its conflict is 0x01.
        Selection[radio] |= std::uint8_t(FAsked[radio] & ~heldByOthers);
        Conflict[radio] = std::uint8_t(FAsked[radio] & ~Selection[radio]);
    }
}

void TAntennaSwitch::TakeSelections()
{
    // A request of zeros cannot say which radio it is for and changes
    // nothing; the status is reported all the same.
    AnswerWith(17, 24, [this](const TRequest &r) {
        // Data byte i is radio i's mask; shorter data covers fewer radios.
        for (int radio = 1; radio <= 4 && radio <= r.Data.size(); ++radio)
            if (r.Data[radio - 1] != 0)
                Request(radio, std::uint8_t(r.Data[radio - 1]));
        return StatusData();
    });
}

// The unit is added to the base, so YG8 unit 1 is 0x19.
std::uint8_t TRadioDevice::BaseOf(TFamily family)
{
    switch (family) {
    case HW8:
        return 0x10;
    case ZN8:
        return 0xE8;
    case YG8:
        return 0x18;
    }
    return 0;
}

std::uint8_t TRadioDevice::SelectionReplyOf(TFamily family)
{
    switch (family) {
    case HW8:
        return 198;
    case ZN8:
        return 205;
    case YG8:
        return 195;
    }
    return 0;
}

TRadioDevice::TRadioDevice(TPtyBus *bus, TFamily family, int unit)
    : TSimDevice(bus, std::uint8_t(BaseOf(family) + unit)), FFamily(family)
{
    // The selection is echoed back: radio number, unused byte, antenna.
    AnswerWith(53, SelectionReplyOf(family), [](const TRequest &r) {
        // The reply is always three bytes: shorter data is padded with zeros and longer data is
        // cut.
        QByteArray d = r.Data.left(3);
        while (d.size() < 3)
            d.append('\0');
        return d;
    });
}

void TRadioDevice::Drive(TAntennaSwitch *antennaSwitch)
{
    AnswerWith(53, SelectionReplyOf(FFamily), [this, antennaSwitch](const TRequest &r) {
        QByteArray d = r.Data.left(3);
        while (d.size() < 3)
            d.append('\0');
        // Radios outside 1 to 4 make Request return false, so no status follows.
        const int radio = std::uint8_t(d[0]);
        const auto selection = std::uint8_t(d[1]);
        std::uint8_t mask = selection;
        if (FFamily == YG8)
            mask = selection >= 1 && selection <= 8 ? std::uint8_t(1u << (selection - 1)) : 0;
        // Queued so that the status line follows the reply this rule returns.
        if (antennaSwitch->Request(radio, mask))
            QMetaObject::invokeMethod(antennaSwitch, [antennaSwitch]() { antennaSwitch->SendStatus(); },
                                      Qt::QueuedConnection);
        return d;
    });
}

TRelayDriver::TRelayDriver(TPtyBus *bus, int unit) : TSimDevice(bus, std::uint8_t(0x30 + unit))
{
    AnswerWith(0x03, 0x9B, OneZeroByte);
}

std::uint8_t TArrayController::BaseOf(TFamily family)
{
    switch (family) {
    case FourSquare:
        return 0x70;
    case ThreeStack:
        return 0x78;
    case TwoStack:
        return 0xB0;
    case ComTekFourSquare:
        return 0xC8;
    case ComTekStack:
        return 0xE0;
    case DualVerticals:
        return 0x80;
    }
    return 0;
}

std::uint8_t TArrayController::RequestOf(TFamily family)
{
    switch (family) {
    case FourSquare:
    case ComTekFourSquare:
        return 64;
    case DualVerticals:
        return 72;
    default:
        // ThreeStack, TwoStack and ComTekStack share request 68 and report 69.
        return 68;
    }
}

std::uint8_t TArrayController::ReportOf(TFamily family)
{
    return std::uint8_t(RequestOf(family) + 1);
}

TArrayController::TArrayController(TPtyBus *bus, TFamily family, int unit)
    : TSimDevice(bus, std::uint8_t(BaseOf(family) + unit)), FFamily(family)
{
    AnswerWith(RequestOf(family), ReportOf(family), [this](const TRequest &r) {
        // An empty request leaves Position as it is and reports it.
        if (!r.Data.isEmpty())
            Position = std::uint8_t(r.Data[0]);
        return QByteArray(1, char(Position));
    });
}

// No rules are installed, so requests are only recorded; reports go out through SendStatus.
TApexLoop::TApexLoop(TPtyBus *bus, std::uint8_t address) : TSimDevice(bus, address) {}

TUniversalController::TUniversalController(TPtyBus *bus, int unit) : TSimDevice(bus, std::uint8_t(0xD0 + unit))
{
    AnswerWith(0x03, 0xA0, OneZeroByte);
}

} // namespace DevSim
