#pragma once
// Small helpers shared by the main-window tests.
#include "app/Forms.h"
#include "console/MainForm.h"
#include "platform/TBCPanel.h"
#include "platform/TLed.h"
#include "shared/Global.h"
#include "support/TestSupport.h"
// Each test file includes "ui_TfmMain.h" itself: the header is generated
// per target, from the layout, only for files that name it.
#include <QByteArray>
#include <initializer_list>

namespace StationHelpers {

// Whether a tile carries a scheme, as SetScheme lays the two colours out.
inline bool HasScheme(const TBCPanel *t, const TGradient &s)
{
    return t->Gradient1.StartColor == s.Second && t->Gradient1.EndColor == s.First &&
           t->Gradient2.StartColor == s.First && t->Gradient2.EndColor == s.Second;
}

inline TNetPacket Packet(std::uint8_t cmd, std::uint8_t source, std::initializer_list<int> data)
{
    TNetPacket p;
    p.Cmd = cmd;
    p.Source = source;
    for (int b : data)
        p.Data.append(char(b));
    return p;
}

inline Ui::TfmMain *U()
{
    return fmMain->ui.get();
}
inline TRadioState &Cur()
{
    return fmMain->Radios[CurRadio];
}

// Starts the station from the given settings text; the timer is stopped so
// that nothing runs between the test's own steps.
inline void Start(const QString &ini)
{
    TestSupport::WriteIni(ini);
    TestSupport::CreateStation();
    fmMain->Timer1.stop();
}

// A tap as the operator makes it: the press, then the click at once.
inline void Tap(TBCPanel *t)
{
    emit t->OnMouseDown(t);
    emit t->OnClick(t);
}

} // namespace StationHelpers
