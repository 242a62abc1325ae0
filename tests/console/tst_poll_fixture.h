#pragma once
// The station as the status, panel and poll tests drive it: built from a
// settings text, its timer stopped so that each tick is one call, and its
// link writing into a recording port.
//
// The test file includes "ui_TfmMain.h" itself, so that its own target
// generates the header from the layout.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "console/StationHelpers.h"
#include "link/Comm.h"
#include "platform/TBCPanel.h"
#include "platform/TLed.h"
#include "shared/Global.h"
#include "support/RecordingPort.h"
#include "support/TestSupport.h"
#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <initializer_list>

namespace PollFixture {

inline RecordingPort *Port = nullptr;

inline void Start(const QString &ini)
{
    TestSupport::WriteIni(ini);
    TestSupport::CreateStation();
    fmMain->Timer1.stop();
    Port = new RecordingPort;
    fmComm->SetSerialPort(Port);
}

inline void Stop()
{
    TestSupport::DestroyStation();
    TestSupport::RemoveIni();
    Port = nullptr;
}

using StationHelpers::HasScheme;
using StationHelpers::Packet;
using StationHelpers::U;

inline void Deliver(std::uint8_t cmd, std::uint8_t source, std::initializer_list<int> data)
{
    fmMain->HandlePacket(Packet(cmd, source, data));
}

// The device requests written since the last call. The link's own
// keep-alive is not something the console sends, so it is left out.
inline QByteArrayList Requests()
{
    QByteArrayList out;
    for (const QByteArray &f : Port->TakeWritten())
        if (f.startsWith("[R"))
            out.append(f);
    return out;
}

// Runs n ticks; entry k-1 holds the requests written by tick k.
inline QList<QByteArrayList> Ticks(int n)
{
    Requests();
    QList<QByteArrayList> perTick;
    for (int i = 0; i < n; ++i) {
        fmMain->Timer1Timer();
        perTick.append(Requests());
    }
    return perTick;
}

// The ticks (1-based, counted from the start of the run) at which a frame
// was written.
inline QList<int> TicksOf(const QList<QByteArrayList> &perTick, const QByteArray &frame)
{
    QList<int> at;
    for (int i = 0; i < perTick.size(); ++i)
        for (const QByteArray &f : perTick[i])
            if (f == frame)
                at.append(i + 1);
    return at;
}

// A reply line as a device writes it (command, destination 0, source,
// channel 0), for a reply wait to find on the port.
inline QByteArray ReplyLine(std::uint8_t cmd, std::uint8_t source, const QByteArray &dataHex)
{
    return "[T" + QByteArray::number(cmd, 16).rightJustified(2, '0').toUpper() + "R00" +
           QByteArray::number(source, 16).rightJustified(2, '0').toUpper() + "H00M" + dataHex + "]\r";
}

inline void Tap(TBCPanel *t)
{
    emit t->OnMouseDown(t);
    emit t->OnClick(t);
}

// Taps a tile and, from inside the reply wait that the tap starts, runs
// `during` and then puts the awaited reply (from `source`, with `dataHex`) on
// the line, so the wait ends at once whatever it waits for. Returns the
// command the link was waiting for, or -1 when the tap never waited. The
// guard drops the answer if no wait comes to run it.
inline int TapAnswering(TBCPanel *t, std::uint8_t source, const QByteArray &dataHex,
                        const std::function<void()> &during = {})
{
    int awaited = -1;
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        awaited = fmComm->PendingAck;
        if (during)
            during();
        Port->Queue(ReplyLine(std::uint8_t(awaited), source, dataHex));
    });
    Tap(t);
    return awaited;
}

// What a tile looks like: its colours, and the caption, rounding and border
// that a reset restyles for the window's size class, so that a tile never
// reset is told apart by the layout's own.
struct TLook {
    TBCPanel::TGradientPart Top, Bottom;
    int CaptionPixels = 0;
    bool CaptionBold = false;
    int Rounding = 0;
    int Border = 0;

    bool operator==(const TLook &o) const
    {
        return Top.StartColor == o.Top.StartColor && Top.EndColor == o.Top.EndColor &&
               Bottom.StartColor == o.Bottom.StartColor && Bottom.EndColor == o.Bottom.EndColor &&
               CaptionPixels == o.CaptionPixels && CaptionBold == o.CaptionBold && Rounding == o.Rounding &&
               Border == o.Border;
    }
};

inline TLook LookOf(const TBCPanel *t)
{
    return {t->Gradient1, t->Gradient2, t->FontHeight(), t->FontBold(), t->Rounding(), t->BorderWidth()};
}

// The LED row and the antenna tiles against one letter each: LEDs g green,
// r red, - grey; tiles G green, r red, O orange, - normal. Names the first
// one that differs.
inline bool SwitchRowShows(const QString &leds, const QString &tiles, QString *wrong)
{
    for (int i = 1; i <= 8; ++i) {
        const QChar l = leds[i - 1];
        const TColor led = l == 'g' ? 0x008000 : l == 'r' ? 0x0000FF : 0x808080;
        if (fmMain->LedAnt[i]->Color() != led) {
            *wrong = QString("LED %1").arg(i);
            return false;
        }
        const QChar t = tiles[i - 1];
        const TGradient &scheme = t == 'G'   ? SchemeGreen
                                  : t == 'r' ? SchemeRed
                                  : t == 'O' ? SchemeOrange
                                             : SchemeNormal;
        if (!HasScheme(fmMain->AntBtn[i], scheme)) {
            *wrong = QString("tile %1").arg(i);
            return false;
        }
    }
    return true;
}

} // namespace PollFixture
