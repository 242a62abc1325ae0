// The antenna-controller panels: taps, status reports, show and reset, and
// their share of the main timer's tick.
//
// The per-unit tables hold units 1 to 4. A macro may name another unit: its
// panel then shows nothing stored and stores nothing, but taps still go out
// to base + unit, so a unit the tables do not know can still be driven.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "link/Comm.h"
#include "platform/TBCPanel.h"
#include "ui_TfmMain.h"
#include <initializer_list>

namespace {
using TUnitStatus = TArray<std::uint16_t, 1, 4>;
using TUnitCounts = TArray<std::int32_t, 1, 4>;

constexpr std::int32_t UnitReload = 300;
constexpr int JT2RefreshReload = 48; // a refresh every 49 ticks
constexpr int JT3RefreshReload = 52; // a refresh every 53 ticks

constexpr int JT2Base = 0xB0, JT3Base = 0x78, FourSquareBase = 0x70, CTJT2Base = 0xE0, CTFourSquareBase = 0xC8,
              DVBase = 0x80;
constexpr std::uint8_t CmdStack = 68, ReplyStack = 69;
constexpr std::uint8_t CmdFourSquare = 64, ReplyFourSquare = 65;
constexpr std::uint8_t CmdDV = 72, ReplyDV = 73;
constexpr std::uint8_t CmdSal = 74;

// Aux and Phase tiles send a different byte depending on what the unit
// reports, so a tap asks for the opposite state.
constexpr int AuxOnTag = 48, AuxOffTag = 49;
constexpr int PhaseOnTag = 50, PhaseOffTag = 51;

void Send(std::uint8_t address, std::uint8_t command, std::uint8_t byte, std::uint8_t awaitReply)
{
    if (fmComm)
        fmComm->SendCommand(address, command, QByteArray(1, char(byte)), awaitReply);
}

// The request of a tap on a unit-addressed panel. It is stored before it is
// sent: a refresh that runs during the reply wait already re-sends it.
void SendUnitRequest(TBCPanel *tile, int unit, TUnitCounts &requests, int base, std::uint8_t command,
                     std::uint8_t reply)
{
    if (requests.InRange(unit))
        requests[unit] = tile->Tag();
    Send(std::uint8_t(base + unit), command, std::uint8_t(tile->Tag()), reply);
}

std::uint16_t StoredStatus(const TUnitStatus &status, int unit)
{
    return status.InRange(unit) ? status[unit] : 0;
}

// A report for unit u (1 to 4): reloads its time-out and stores a changed
// value. True when the panel shows u and must be redrawn.
bool TakeStatus(int u, std::uint8_t value, TUnitStatus &status, TUnitCounts &timeout, int shownUnit)
{
    timeout[u] = UnitReload;
    if (status[u] == value)
        return false;
    status[u] = value;
    return u == shownUnit;
}

// One tick of a family's time-outs. A unit times out on the tick that
// brings its counter to 1.
template <typename Reset>
void RunDownUnits(TUnitCounts &timeout, TUnitStatus &status, TDevicePresent *present, int shownUnit, const bool &lit,
                  Reset reset)
{
    for (int u = 1; u <= 4; ++u) {
        if (timeout[u] <= 0 || --timeout[u] != 1)
            continue;
        if (present)
            (*present)[u] = false;
        status[u] = 0;
        if (u == shownUnit && lit)
            reset();
    }
}

// One tick of a stacking family's refresh: every present unit that has been
// asked for a position gets it again.
void RefreshUnits(int &countdown, int reload, const TUnitCounts &requests, const TDevicePresent &present, int base)
{
    if (countdown > 0) {
        --countdown;
        return;
    }
    for (int u = 1; u <= 4; ++u)
        if (requests[u] != 0 && present[u])
            Send(std::uint8_t(base + u), CmdStack, std::uint8_t(requests[u]), 0);
    countdown = reload;
}

// Lights the one tile whose value (1, 2, ...) equals the status.
void LightValue(std::initializer_list<TBCPanel *> byValue, std::uint16_t status)
{
    int value = 1;
    for (TBCPanel *t : byValue) {
        if (value == status)
            SetScheme(t, SchemeBlue);
        ++value;
    }
}
} // namespace

// ---------------------------------------------------------------------------
// Taps

void TfmMain::btnJT2TopClick(QObject *sender)
{
    auto *tile = qobject_cast<TBCPanel *>(sender);
    if (!tile)
        return;
    SendUnitRequest(tile, JT2Unit, JT2Request, JT2Base, CmdStack, ReplyStack);
    JT2RefreshCountdown = JT2RefreshReload;
}

void TfmMain::btnJT3TopClick(QObject *sender)
{
    auto *tile = qobject_cast<TBCPanel *>(sender);
    if (!tile)
        return;
    SendUnitRequest(tile, JT3Unit, JT3Request, JT3Base, CmdStack, ReplyStack);
    JT3RefreshCountdown = JT3RefreshReload;
}

void TfmMain::btn4sqNWClick(QObject *sender)
{
    if (auto *tile = qobject_cast<TBCPanel *>(sender))
        SendUnitRequest(tile, FourSquareUnit, FourSquareRequest, FourSquareBase, CmdFourSquare, ReplyFourSquare);
}

void TfmMain::btnCT4sqNWClick(QObject *sender)
{
    if (auto *tile = qobject_cast<TBCPanel *>(sender))
        SendUnitRequest(tile, CTFourSquareUnit, CTFourSquareRequest, CTFourSquareBase, CmdFourSquare, ReplyFourSquare);
}

void TfmMain::btnCTJT2TopClick(QObject *sender)
{
    if (auto *tile = qobject_cast<TBCPanel *>(sender))
        SendUnitRequest(tile, CTJT2Unit, CTJT2Request, CTJT2Base, CmdStack, ReplyStack);
}

void TfmMain::btnDVWestClick(QObject *sender)
{
    if (auto *tile = qobject_cast<TBCPanel *>(sender))
        SendUnitRequest(tile, DVUnit, DVRequest, DVBase, CmdDV, ReplyDV);
}

void TfmMain::btnSAalLeftClick(QObject *sender)
{
    // The loop answers with its regular reports; nothing is awaited.
    if (auto *tile = qobject_cast<TBCPanel *>(sender))
        Send(std::uint8_t(SalAddress), CmdSal, std::uint8_t(tile->Tag()), 0);
}

// ---------------------------------------------------------------------------
// Status reports

void TfmMain::HandleStackStatus(TNetPacket packet)
{
    if (packet.Data.isEmpty())
        return;
    const int u = packet.Source & 7;
    if (u < 1 || u > 4)
        return;
    const auto value = std::uint8_t(packet.Data[0]);
    switch (packet.Source & 0xF8) {
    case JT3Base:
        JT3Present[u] = true;
        if (TakeStatus(u, value, JT3Status, JT3Timeout, JT3Unit))
            ShowJT3Status(std::uint16_t(u));
        break;
    case JT2Base:
        JT2Present[u] = true;
        if (TakeStatus(u, value, JT2Status, JT2Timeout, JT2Unit))
            ShowJT2Status(std::uint16_t(u));
        break;
    default:
        break; // the ComTek stack's handler looks at it next
    }
}

void TfmMain::HandleCTJT2Status(TNetPacket packet)
{
    const int u = packet.Source & 7;
    if (packet.Data.isEmpty() || u < 1 || u > 4 || (packet.Source & 0xF8) != CTJT2Base)
        return;
    if (TakeStatus(u, std::uint8_t(packet.Data[0]), CTJT2Status, CTJT2Timeout, CTJT2Unit))
        ShowCTJT2Status(std::uint16_t(u));
}

void TfmMain::HandleDVStatus(TNetPacket packet)
{
    const int u = packet.Source & 7;
    if (packet.Data.isEmpty() || u < 1 || u > 4 || (packet.Source & 0xF8) != DVBase)
        return;
    if (TakeStatus(u, std::uint8_t(packet.Data[0]), DVStatus, DVTimeout, DVUnit))
        ShowDVStatus(std::uint16_t(u));
}

void TfmMain::HandleFourSquareStatus(TNetPacket packet)
{
    if (packet.Data.isEmpty() || packet.Source < 0x71 || packet.Source > 0x74)
        return;
    const int u = packet.Source & 7;
    FourSquarePresent[u] = true;

    // Either the unit's own direction alone, or one byte per unit of which
    // the reporting unit's is at its position.
    std::uint8_t value;
    if (packet.Data.size() == 1) {
        value = std::uint8_t(packet.Data[0]);
    } else if (packet.Data.size() >= 4) {
        value = std::uint8_t(packet.Data[u - 1]);
        if (value < 1 || value > 5)
            return;
    } else {
        return;
    }
    if (TakeStatus(u, value, FourSquareStatus, FourSquareTimeout, FourSquareUnit))
        ShowFourSquareStatus(std::uint16_t(u));
}

void TfmMain::HandleCTFourSquareStatus(TNetPacket packet)
{
    if (packet.Data.isEmpty() || packet.Source < 0xC9 || packet.Source > 0xCF)
        return;
    const int u = packet.Source & 7;
    if (u < 1 || u > 4)
        return;

    std::uint8_t value;
    if (packet.Data.size() == 1) {
        value = std::uint8_t(packet.Data[0]);
    } else if (packet.Data.size() >= 4) {
        value = std::uint8_t(packet.Data[u - 1]);
        if (value < 1 || value > 5)
            return;
    } else {
        return;
    }
    if (TakeStatus(u, value, CTFourSquareStatus, CTFourSquareTimeout, CTFourSquareUnit))
        ShowCTFourSquareStatus(std::uint16_t(u));
}

void TfmMain::HandleSalStatus(TNetPacket packet)
{
    if (packet.Data.size() < 2)
        return;
    // Only a report from the loop's own address family tells where it is;
    // others still count as a sign of life.
    if ((packet.Source & 0x98) == 0x98)
        SalAddress = packet.Source;
    SalPresent = true;
    SalTimeout = UnitReload;
    SalMode = std::uint8_t(packet.Data[0]);
    SalDirection = std::uint8_t(packet.Data[1]);

    if (SalMode == 1) {
        SetScheme(ui->btnSalUni, SchemeBlue);
        SetScheme(ui->btnSalBi, SchemeNormal);
    } else if (SalMode == 2) {
        SetScheme(ui->btnSalUni, SchemeNormal);
        SetScheme(ui->btnSalBi, SchemeBlue);
    }
    if (SalDirBtn.InRange(SalDirection)) {
        ResetSalButtons();
        SetScheme(SalDirBtn[SalDirection], SchemeGreen);
    }
}

// ---------------------------------------------------------------------------
// Show

void TfmMain::ShowJT2Status(std::uint16_t unit)
{
    ResetJT2Panel();
    JT2Lit = true;
    const std::uint16_t s = StoredStatus(JT2Status, unit);
    if (s & 0x01)
        SetScheme(ui->btnJT2Top, SchemeBlue);
    if (s & 0x04)
        SetScheme(ui->btnJT2Bot, SchemeBlue);
    if (s & 0x08)
        SetScheme(ui->btnJT2Aux, SchemeYellow);
    ui->btnJT2Aux->setTag((s & 0x08) ? AuxOnTag : AuxOffTag);
    if (s & 0x10)
        SetScheme(ui->btnJT2Phase, SchemeYellow);
    ui->btnJT2Phase->setTag((s & 0x10) ? PhaseOnTag : PhaseOffTag);
}

void TfmMain::ShowJT3Status(std::uint16_t unit)
{
    ResetJT3Panel();
    JT3Lit = true;
    const std::uint16_t s = StoredStatus(JT3Status, unit);
    if (s & 0x01)
        SetScheme(ui->btnJT3Top, SchemeBlue);
    if (s & 0x02)
        SetScheme(ui->btnJT3Mid, SchemeBlue);
    if (s & 0x04)
        SetScheme(ui->btnJT3Bot, SchemeBlue);
    if (s & 0x08)
        SetScheme(ui->btnJT3Aux, SchemeYellow);
    ui->btnJT3Aux->setTag((s & 0x08) ? AuxOnTag : AuxOffTag);
}

void TfmMain::ShowFourSquareStatus(std::uint16_t unit)
{
    ResetFourSquarePanel();
    FourSquareLit = true;
    LightValue({ui->btn4sqSW, ui->btn4sqNW, ui->btn4sqNE, ui->btn4sqSE, ui->btn4sqOmni},
               StoredStatus(FourSquareStatus, unit));
}

void TfmMain::ShowCTJT2Status(std::uint16_t unit)
{
    if (!AppReady)
        return;
    ResetCTJT2Panel();
    CTJT2Lit = true;
    const std::uint16_t s = StoredStatus(CTJT2Status, unit);
    if (s & 0x01)
        SetScheme(ui->btnCTJT2Top, SchemeBlue);
    if (s & 0x04)
        SetScheme(ui->btnCTJT2Bot, SchemeBlue);
}

void TfmMain::ShowCTFourSquareStatus(std::uint16_t unit)
{
    ResetCTFourSquarePanel();
    CTFourSquareLit = true;
    LightValue({ui->btnCT4sqSW, ui->btnCT4sqNW, ui->btnCT4sqNE, ui->btnCT4sqSE},
               StoredStatus(CTFourSquareStatus, unit));
}

void TfmMain::ShowDVStatus(std::uint16_t unit)
{
    if (!AppReady)
        return;
    ResetDVPanel();
    DVLit = true;
    LightValue({ui->btnDVEast, ui->btnDVWest, ui->btnDVBroad}, StoredStatus(DVStatus, unit));
}

// ---------------------------------------------------------------------------
// Reset. The Aux and Phase tags stay as the last shown status left them.

void TfmMain::ResetJT2Panel()
{
    SetSchemeAll({ui->btnJT2Top, ui->btnJT2Bot, ui->btnJT2All, ui->btnJT2Aux, ui->btnJT2Phase}, SchemeNormal);
    JT2Lit = false;
}

void TfmMain::ResetJT3Panel()
{
    SetSchemeAll({ui->btnJT3Top, ui->btnJT3Mid, ui->btnJT3Bot, ui->btnJT3TopMid, ui->btnJT3TopBot, ui->btnJT3MidBot,
                  ui->btnJT3All, ui->btnJT3Aux},
                 SchemeNormal);
    JT3Lit = false;
}

void TfmMain::ResetFourSquarePanel()
{
    SetSchemeAll({ui->btn4sqSW, ui->btn4sqNW, ui->btn4sqNE, ui->btn4sqSE, ui->btn4sqOmni}, SchemeNormal);
    FourSquareLit = false;
}

void TfmMain::ResetCTJT2Panel()
{
    SetSchemeAll({ui->btnCTJT2Top, ui->btnCTJT2Bot, ui->btnCTJT2All}, SchemeNormal);
    CTJT2Lit = false;
}

void TfmMain::ResetCTFourSquarePanel()
{
    SetSchemeAll({ui->btnCT4sqSW, ui->btnCT4sqNW, ui->btnCT4sqNE, ui->btnCT4sqSE}, SchemeNormal);
    CTFourSquareLit = false;
}

void TfmMain::ResetDVPanel()
{
    SetSchemeAll({ui->btnDVEast, ui->btnDVWest, ui->btnDVBroad}, SchemeNormal);
    DVLit = false;
}

void TfmMain::ResetSalButtons()
{
    SetSchemeAll(SalDirBtn, SchemeNormal);
}

// ---------------------------------------------------------------------------
// The tick

void TfmMain::RunControllerSteps()
{
    RunDownUnits(JT2Timeout, JT2Status, &JT2Present, JT2Unit, JT2Lit, [this] { ResetJT2Panel(); });

    // The loop's presence falls on the first tick that finds its counter run
    // out; its tiles and address stay for later taps.
    if (SalTimeout <= 0)
        SalPresent = false;
    else
        --SalTimeout;

    RefreshUnits(JT2RefreshCountdown, JT2RefreshReload, JT2Request, JT2Present, JT2Base);
    RunDownUnits(JT3Timeout, JT3Status, &JT3Present, JT3Unit, JT3Lit, [this] { ResetJT3Panel(); });
    RefreshUnits(JT3RefreshCountdown, JT3RefreshReload, JT3Request, JT3Present, JT3Base);
    RunDownUnits(FourSquareTimeout, FourSquareStatus, &FourSquarePresent, FourSquareUnit, FourSquareLit,
                 [this] { ResetFourSquarePanel(); });
    RunDownUnits(CTJT2Timeout, CTJT2Status, nullptr, CTJT2Unit, CTJT2Lit, [this] { ResetCTJT2Panel(); });
    RunDownUnits(CTFourSquareTimeout, CTFourSquareStatus, nullptr, CTFourSquareUnit, CTFourSquareLit,
                 [this] { ResetCTFourSquarePanel(); });
    RunDownUnits(DVTimeout, DVStatus, nullptr, DVUnit, DVLit, [this] { ResetDVPanel(); });
}
