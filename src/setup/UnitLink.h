#pragma once
#include "platform/TUpDown.h"
#include "shared/Global.h"
#include <QString>
#include <cstdint>

class QPlainTextEdit;
class TLed;

// The one bus unit that a device dialog (relay driver, antenna switch)
// configures, as the dialog's 100 ms timer sees it: the unit's link LED with
// its 30 s time-out, the poll countdown and the press-and-hold counter of the
// dialog's tiles. The dialog keeps its own handlers and calls Tick once per
// timer tick while its timer is meant to run.
class TUnitLink
{
public:
    static constexpr int TimeoutTicks = 300; // 30 s of silence turn the LED red
    static constexpr int HoldTicksOnPress = 10;
    static constexpr std::uint8_t PollCommand = 0x03;

    // LED colours, 0xBBGGRR, by link state.
    static constexpr TColor ColourDisconnected = 0x0000FF; // red
    static constexpr TColor ColourConnecting = 0x00FFFF;   // yellow
    static constexpr TColor ColourUpdating = 0xFFFF00;     // aqua
    static constexpr TColor ColourConnected = 0x00FF00;    // green
    static TColor ColourOf(TLinkState state);

    // After a poll the countdown is reloaded with pollReload, so a poll goes
    // out every pollReload + 1 ticks.
    TUnitLink(TLed *led, int pollReload);
    // The LED, for a dialog whose controls exist only after construction.
    void SetLed(TLed *led) { FLed = led; }

    // Colours the LED, stores the state and, for every state but
    // lsDisconnected, reloads the time-out. True when the state enters
    // lsConnected from another one (the dialogs read the unit then).
    bool SetState(TLinkState state);

    // One timer tick, in this order: the hold counter counts down; the
    // time-out counts down, and once it has run out every tick sets
    // lsDisconnected; the poll countdown counts down, and at 0 it is
    // reloaded and the poll (0x03, one byte 0x00) goes to `address`.
    void Tick(std::uint8_t address);

    // A tile was pressed: the hold starts.
    void Press() { HoldTicks = HoldTicksOnPress; }
    // Whether the press that ends now was held for the full count.
    bool HeldLong() const { return HoldTicks == 0; }
    // The next tick polls (a new unit is polled at once).
    void PollNow() { PollCountdown = 0; }

    TLinkState LinkState = lsDisconnected;
    std::int32_t LinkTimeout = 0;
    std::int32_t PollCountdown = 0;
    std::int32_t HoldTicks = 0;

private:
    TLed *FLed;
    int FPollReload;
};

namespace UnitLink {

// The poll of a device dialog, written once without waiting.
void SendPoll(std::uint8_t address);

// The unit arrows: next raises the unit up to 5, previous lowers it down to
// 1. True when the unit changed.
bool StepUnit(std::int32_t &unit, TUDBtnType button);
// A unit as its edit shows it: "RX" for the receive unit 5, else its number.
QString UnitCaption(std::int32_t unit);

// The lines a dialog's log keeps: the last ones.
constexpr int LogLines = 500;
// Appends one line to a dialog's log memo, which keeps its last LogLines.
void Log(QPlainTextEdit *memo, const QString &line);

} // namespace UnitLink
