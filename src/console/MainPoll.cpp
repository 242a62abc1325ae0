// The main timer: poll cycle, device requests and time-outs. One call of
// Timer1Timer is one 60 ms tick; nothing sent from a tick waits for a reply,
// so a tick never pumps the event queue and never delays the next one.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "link/Comm.h"
#include "setup/present.h"
#include "shared/BitHelpers.h"
#include "ui_TfmMain.h"

namespace {
constexpr int LastPollStep = 12;    // the cycle restarts once PollSeq passes this
constexpr int CyclePause = 30;      // ticks of pause after a restart
constexpr int PresentLedsStep = 15; // inside the pause
constexpr std::uint8_t CmdSwitchSelection = 17;
constexpr std::uint8_t CmdRadioSelection = 53;
constexpr std::uint8_t CmdBroadcastRadios12 = 20;
constexpr std::uint8_t CmdBroadcastRadios34 = 21;

void Send(std::uint8_t address, std::uint8_t command, const QByteArray &data, std::uint8_t awaitReply)
{
    if (fmComm)
        fmComm->SendCommand(address, command, data, awaitReply);
}

// The address is a base plus a stored number; the settings may hold any
// number, and the bus address is its low byte.
std::uint8_t Address(int base, int number)
{
    return std::uint8_t(base + number);
}

// Radio number and one selection byte. (A braced QByteArray of two chars
// would pick the count-and-fill constructor.)
QByteArray RadioData(int radio, std::uint8_t selection)
{
    QByteArray data;
    data.append(char(radio));
    data.append(char(selection));
    return data;
}
} // namespace

void TfmMain::Timer1Timer()
{
    if (!AppReady)
        return;

    ++PollSeq;
    if (PollPause > 0) {
        --PollPause;
    } else if (PollSeq > LastPollStep) {
        PollSeq = 0;
        PollPause = CyclePause;
    }

    switch (PollSeq) {
    case 0:
    case 1:
        if (MacroMode)
            BroadcastMacroState();
        else
            PollRadioDevice(PollSeq + 1, 0);
        break;
    case 2:
    case 3:
        if (!MacroMode)
            PollRadioDevice(PollSeq + 1, 0);
        break;
    case PresentLedsStep:
        if (fmPresent)
            fmPresent->UpdateLeds();
        break;
    default:
        break;
    }

    CountDownHold();

    for (int s = 1; s <= 4; ++s) {
        if (SwitchTimeout[s] > 0 && --SwitchTimeout[s] == 1) {
            SwitchStatus[s].Fill(0);
            ShowSwitchStatus(MonitorSwitch);
            // A silent switch that is the current radio's but not the
            // monitored one would otherwise leave its last selection on the
            // antenna tiles.
            if (s != MonitorSwitch)
                ShowSwitchStatus(s);
            SwitchPresent[s] = false;
        }
    }

    for (int u = 1; u <= 4; ++u) {
        if (RelayTimeout[u] > 0 && --RelayTimeout[u] == 1) {
            RelayState[u] = 0;
            ShowRelayLeds();
        }
    }

    // Radio-side presence falls on the first tick that finds the counter
    // run out, and again on every tick after it.
    auto runDown = [](TArray<std::int32_t, 1, 4> &timeout, TDevicePresent &present) {
        for (int r = 1; r <= 4; ++r) {
            if (timeout[r] <= 0)
                present[r] = false;
            else
                --timeout[r];
        }
    };
    runDown(HW8Timeout, HW8Present);
    runDown(ZN8Timeout, ZN8Present);
    runDown(YG8Timeout, YG8Present);

    RunControllerSteps();

    for (int r = 1; r <= 4; ++r) {
        if (BandTimeout[r] <= 0 || --BandTimeout[r] != 1)
            continue;
        TRadioState &R = Radios[r];
        R.RadioBand = 0;
        if (R.Auto) {
            R.CurAntenna = 0;
            R.AntennaMask = 0;
            R.Band = 0;
        }
        if (r == CurRadio)
            ClearBandButtons();
    }
}

void TfmMain::PollRadioDevice(int radio, std::uint8_t awaitReply)
{
    if (!Devices.InRange(radio))
        return;
    const TDevice &d = Devices[radio];
    const auto mask = std::uint8_t(Radios[radio].AntennaMask);

    switch (d.Type) {
    case 1: {
        // Presence is kept for switches 1 to 4; a radio on any other switch
        // number has never been heard and is not sent to.
        if (!SwitchPresent.InRange(d.Switch) || !SwitchPresent[d.Switch])
            return;
        QByteArray data(4, '\0');
        data[radio - 1] = char(mask);
        Send(Address(0x20, d.Switch), CmdSwitchSelection, data, awaitReply);
        break;
    }
    case 2:
        if (HW8Present[radio])
            Send(Address(0x10, d.Switch), CmdRadioSelection, RadioData(radio, mask), awaitReply);
        break;
    case 3:
        if (ZN8Present[radio])
            Send(Address(0xE8, d.UnitId), CmdRadioSelection, RadioData(radio, mask), awaitReply);
        break;
    case 5:
        if (YG8Present[radio])
            Send(Address(0x18, d.UnitId), CmdRadioSelection, RadioData(radio, MaskToNum(mask)), awaitReply);
        break;
    default:
        break;
    }
}

void TfmMain::BroadcastMacroState()
{
    if (!MacroMode || (PollSeq != 0 && PollSeq != 1))
        return;
    const int radioA = PollSeq == 0 ? 1 : 3;
    QByteArray data(10, '\0');
    // Band and selection of A in bytes 0 and 1, of B in 2 and 3; receive
    // antennas in 4 and 5, presets in 8 and 9; 6 and 7 stay 0.
    for (int k = 0; k < 2; ++k) {
        const int r = radioA + k;
        if (!VisibleRadios[r])
            continue;
        const TRadioState &R = Radios[r];
        const bool hasRx = R.Controller1 == ckRxAntennas || R.Controller2 == ckRxAntennas;
        data[2 * k] = char((R.Band >= 1 && R.Band <= 12) ? R.Band : 0);
        data[2 * k + 1] = char(std::uint8_t(R.AntennaMask));
        data[4 + k] = char(hasRx ? std::uint8_t(R.RxAntenna) : 0);
        data[8 + k] = char(std::uint8_t(R.PresetMask));
    }
    Send(BroadcastAddress, PollSeq == 0 ? CmdBroadcastRadios12 : CmdBroadcastRadios34, data, 0);
}

void TfmMain::SendSelectionNow()
{
    if (!Devices.InRange(CurRadio))
        return;
    switch (Devices[CurRadio].Type) {
    case 2:
        PollRadioDevice(CurRadio, 0xC6);
        break;
    case 3:
        PollRadioDevice(CurRadio, 0xCD);
        break;
    case 5:
        PollRadioDevice(CurRadio, 0xC3);
        break;
    default:
        // A switch gets the selection at the radio's next poll step.
        break;
    }
}

void TfmMain::CountDownHold()
{
    if (HoldCounter > 0)
        --HoldCounter;
}
