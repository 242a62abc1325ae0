#include "setup/UnitLink.h"
#include "app/Forms.h"
#include "link/Comm.h"
#include "platform/TLed.h"
#include "setup/Macros.h"
#include "shared/LinkLeds.h"
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>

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

void SelectRow(QListWidget *list, int row)
{
    if (!list)
        return;
    const QSignalBlocker quiet(list);
    list->setCurrentRow(row);
}

void StepList(QListWidget *list, TUDBtnType button)
{
    if (!list)
        return;
    const QSignalBlocker quiet(list);
    ListBoxStep(list, button);
}

int SelectedNumber(const QListWidget *list)
{
    if (!list)
        return 0;
    const int row = list->currentRow();
    return row >= 0 && row < list->count() ? row + 1 : 0;
}

void FillMacroNames(QListWidget *list, int page)
{
    if (!list)
        return;
    const TMacroNames names = TfmMacros::GetMacroNames(page);
    const QSignalBlocker quiet(list);
    list->clear();
    for (int m = 1; m <= 8; ++m)
        list->addItem(names[m].isEmpty() ? "Macro " + QString::number(m) : names[m]);
    list->setCurrentRow(0);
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
