// Band, switch, relay and radio-antenna reports folded into the station model.
// Every number in a report comes from a device; the tables hold units and
// radios 1 to 4 and bands 0 to 12, so anything else is dropped before it can
// index one of them.
#include "console/MainForm.h"
#include "platform/TBCPanel.h"
#include "shared/BitHelpers.h"
#include "ui_TfmMain.h"

namespace {
constexpr std::int32_t DeviceReload = 300;
constexpr std::int32_t BandReload = 200;
constexpr std::uint8_t SwitchNoDataLow = 0xEE;  // radios 1 and 2
constexpr std::uint8_t SwitchNoDataHigh = 0xFF; // radios 3 and 4

std::uint8_t Byte(const TNetPacket &p, int i)
{
    return std::uint8_t(p.Data[i]);
}
} // namespace

void TfmMain::HandleBandReport(TNetPacket packet)
{
    if (packet.Data.size() < 2)
        return;
    const int r = Byte(packet, 0);
    if (!VisibleRadios.InRange(r) || !VisibleRadios[r])
        return;

    switch (packet.Source & 0xF8) {
    case 0x18:
        YG8Present[r] = true;
        YG8Timeout[r] = DeviceReload;
        break;
    case 0xE8:
        ZN8Present[r] = true;
        ZN8Timeout[r] = DeviceReload;
        break;
    default:
        break;
    }

    const int b = Byte(packet, 1);
    // A band the model does not have is no band change; the device is still
    // heard.
    if (b > 12)
        return;
    if (b >= 1)
        BandTimeout[r] = BandReload;

    TRadioState &R = Radios[r];
    if (b == R.RadioBand)
        return;
    R.RadioBand = b;

    // Two radios that both report no band do not clash.
    if (b >= 1 && OtherRadioOnBand(r, b))
        SetScheme(RadioBtn[r], SchemeRed);
    else
        SetScheme(RadioBtn[r], r == CurRadio ? SchemeRadioSelected : SchemeNormal);

    if (AutoBandChange)
        R.Auto = true;
    if (R.Auto) {
        R.Band = b;
        if (b == 0) {
            R.CurAntenna = 0;
            R.AntennaMask = 0;
        } else if (MacroMode) {
            R.CurAntenna = R.BandAntenna[b];
            R.AntennaMask = R.BandMask[b];
        } else {
            R.CurAntenna = std::uint16_t(DefaultAntenna[b]);
            R.AntennaMask = NumToMask(std::uint8_t(R.CurAntenna));
        }
    }

    PollPause = 0;

    if (ShowBandChange)
        btnRadio1Click(RadioBtn[r]);
    ShowBand(Radios[CurRadio].RadioBand);
}

void TfmMain::HandleSwitchStatus(TNetPacket packet)
{
    if (packet.Data.size() < 4)
        return;
    const int u = packet.Source & 7;
    if (!SwitchStatus.InRange(u))
        return;

    SwitchPresent[u] = true;
    SwitchTimeout[u] = DeviceReload;

    TSwitchWords &w = SwitchStatus[u];
    // Words 0..3 are the selections of radios 1..4, words 4..7 their
    // conflicts.
    if (Byte(packet, 0) != SwitchNoDataLow) {
        w[0] = Byte(packet, 0);
        w[4] = Byte(packet, 2);
    }
    if (Byte(packet, 1) != SwitchNoDataLow) {
        w[1] = Byte(packet, 1);
        w[5] = Byte(packet, 3);
    }
    if (packet.Data.size() >= 8) {
        if (Byte(packet, 4) != SwitchNoDataHigh) {
            w[2] = Byte(packet, 4);
            w[6] = Byte(packet, 6);
        }
        if (Byte(packet, 5) != SwitchNoDataHigh) {
            w[3] = Byte(packet, 5);
            w[7] = Byte(packet, 7);
        }
    }

    ShowSwitchStatus(u);
}

void TfmMain::HandleRelayStatus(TNetPacket packet)
{
    if (packet.Data.size() < 2)
        return;
    const int u = packet.Source & 7;
    if (!RelayState.InRange(u))
        return;
    RelayState[u] = std::uint16_t(Byte(packet, 0) * 256 + Byte(packet, 1));
    ShowRelayLeds();
    RelayTimeout[u] = DeviceReload;
}

void TfmMain::HandleRadioSwitchReport(TNetPacket packet)
{
    if (MacroMode || packet.Data.size() < 3)
        return;
    const int r = Byte(packet, 0);
    if (!HW8Present.InRange(r))
        return;
    HW8Present[r] = true;
    HW8Timeout[r] = DeviceReload;

    // Only radios 3 and 4 take their antenna from this report; it is kept as
    // if switch 1 had reported it. The device reports the antenna's number;
    // anything but 1 to 8 is no antenna.
    if ((r == 3 || r == 4) && Devices[r].Type == 2) {
        const int antenna = Byte(packet, 2);
        const std::uint16_t mask = (antenna >= 1 && antenna <= 8) ? std::uint16_t(1u << (antenna - 1)) : 0;
        SwitchStatus[1][r - 1] = mask;
        SwitchStatus[1][4 + r - 1] = 0;
        ShowSwitchStatus(1);
    }
}
