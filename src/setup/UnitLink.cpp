#include "setup/UnitLink.h"
#include "app/Forms.h"
#include "link/Comm.h"
#include "platform/TLed.h"
#include "shared/LinkLeds.h"
#include <QPlainTextEdit>

TColor TUnitLink::ColourOf(TLinkState state)
{
    return LinkLeds::Colour(state, ColourUpdating).value_or(ColourDisconnected);
}

TUnitLink::TUnitLink(TLed *led, int pollReload) : FLed(led), FPollReload(pollReload) {}

bool TUnitLink::SetState(TLinkState state)
{
    const bool entered = state == lsConnected && LinkState != lsConnected;
    if (FLed)
        FLed->setColor(ColourOf(state));
    LinkState = state;
    if (state != lsDisconnected)
        LinkTimeout = TimeoutTicks;
    return entered;
}

void TUnitLink::Tick(std::uint8_t address)
{
    if (HoldTicks > 0)
        --HoldTicks;
    if (LinkTimeout > 0)
        --LinkTimeout;
    else
        SetState(lsDisconnected);
    if (PollCountdown > 0) {
        --PollCountdown;
    } else {
        PollCountdown = FPollReload;
        UnitLink::SendPoll(address);
    }
}

namespace UnitLink {

void SendPoll(std::uint8_t address)
{
    if (fmComm)
        fmComm->SendCommand(address, TUnitLink::PollCommand, QByteArray(1, '\0'), 0);
}

bool StepUnit(std::int32_t &unit, TUDBtnType button)
{
    const std::int32_t was = unit;
    if (button == btNext && unit < 5)
        ++unit;
    else if (button == btPrev && unit > 1)
        --unit;
    return unit != was;
}

QString UnitCaption(std::int32_t unit)
{
    return unit == 5 ? QStringLiteral("RX") : QString::number(unit);
}

void Log(QPlainTextEdit *memo, const QString &line)
{
    if (!memo)
        return;
    // A unit that repeats its reply all evening must not fill the memory:
    // the memo drops its oldest line beyond the limit. The limit also turns
    // the document's undo stack off, which would otherwise keep every line.
    if (memo->maximumBlockCount() != LogLines)
        memo->setMaximumBlockCount(LogLines);
    memo->appendPlainText(line);
}

} // namespace UnitLink
