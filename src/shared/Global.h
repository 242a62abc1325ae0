#pragma once
#include "platform/Colour.h"
#include "shared/TArray.h"
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <initializer_list>

class TBCPanel;
class TLed;
class QGroupBox;
class QPlainTextEdit;
class QWidget;

// One message of the device bus.
struct TNetPacket {
    std::uint8_t Cmd = 0;
    std::uint8_t Dest = 0;
    std::uint8_t Source = 0;
    std::uint8_t Chan = 0;
    QByteArray Data; // one char per data byte, 0..255
};

struct TMacro {
    QString Name;
    std::int32_t Controller1 = 0;
    std::int32_t Controller2 = 0;
    std::int32_t Address1 = 0;
    std::int32_t Address2 = 0;
};

using TBandMacros = TArray<TMacro, 1, 8>;
using TMacroNames = TArray<QString, 1, 8>;

struct TDevice {
    std::int32_t Type = 0;
    std::int32_t UnitId = 0;
    std::int32_t Switch = 0;
};

using TDevicePresent = TArray<bool, 1, 4>;
using TPresentLeds = TArray<TLed *, 1, 4>;

struct TGradient {
    TColor First;
    TColor Second;
};

enum TLinkState : std::uint8_t {
    lsDisconnected = 0,
    lsConnecting = 1,
    lsUpdating = 2,
    lsConnected = 3,
};

// Controller kinds of a macro entry.
enum TControllerKind : std::int32_t {
    ckNone = 0,
    ckSal = 1,
    ckFourSquare = 2,
    ckJT3 = 3,
    ckJT2 = 4,
    ckCTFourSquare = 5,
    ckCTJT2 = 6,
    ckDualVerticals = 7,
    ckRxAntennas = 8,
    ckPreamp = 9,
    ckRotator = 10,
};

namespace Global {

inline const TArray<QString, 0, 14> BandNames = {
    {"Direct", "160", "80", "75", "60", "40", "30", "20", "17", "15", "12", "10", "6", "Rx Ants", "Presets"}};
inline const TArray<QString, 0, 5> DeviceTypeNames = {{"None", "Switch", "HW-8", "ZN-8", "JT-28", "YG-8"}};

// The most of a name (radio, antenna, relay, macro) that is read from the
// settings file: far more than a tile shows or the name prompt takes (20),
// so that any name an operator gave reads whole, while a hand-edited name
// of megabytes costs no more than this. Names are read and written back
// with this limit, so that one not changed keeps all it has in the file.
constexpr qsizetype NameChars = 64;

constexpr int PageRxAnts = 13;
constexpr int PagePresets = 14;
constexpr std::uint8_t BroadcastAddress = 250;

inline constexpr TGradient SchemeNormal{0xBBBBBB, 0x666666};
inline constexpr TGradient SchemeSkyBlue{0xF0CAA6, 0xA06040};
inline constexpr TGradient SchemeWhiteBlue{0xFFFFFF, 0xF0CAA6};
inline constexpr TGradient SchemeGreen{0xC0DCC0, 0x008000};
inline constexpr TGradient SchemeRed{0xCCCCFF, 0x0000FF};
inline constexpr TGradient SchemeOrange{0x38A0E0, 0xA8D0E0};
inline constexpr TGradient SchemeYellow{0x00FFFF, 0x808080};
inline constexpr TGradient SchemeBlue{0xFFFFFF, 0xFF0000};
inline constexpr TGradient SchemeRadioSelected{0x00FFFF, 0x38A0E0};
inline constexpr TGradient SchemeMacroOn{0x38A0E0, 0xA8D0E0};
inline constexpr TGradient SchemePresetOn{0x38A0E0, 0xA8D0E0};

// Shared state. Everything starts at zero, false or empty.
inline QString IniFileName;
inline std::int32_t ScalePercent = 0;
inline bool AppReady = false;
inline std::int32_t AppWidth = 0;
inline bool MacroMode = false;
inline bool Touchscreen = false;
inline TArray<TBandMacros, 0, 14> MacroTable;
inline TArray<TArray<QString, 1, 8>, 1, 5> AntennaNames;
inline std::int32_t CurRadio = 0;
inline std::int32_t CurrentSwitch = 0;
inline TDevicePresent SwitchPresent;
inline bool SalPresent = false;
inline TDevicePresent YG8Present;
inline TDevicePresent ZN8Present;
inline TDevicePresent HW8Present;
inline TDevicePresent FourSquarePresent;
inline TDevicePresent JT3Present;
inline TDevicePresent JT2Present;

// Puts every shared variable back to its start value (tests build several
// stations in one process).
void ResetSharedState();

// The settings file of this program: beside the executable, with its name
// and the extension ".ini" (in place of any extension it has).
QString DefaultSettingsPath();

// ScalePercent for a window size class.
int ScaleForWidth(int appWidth);

// A tile or group box whose layout carries "smallerAt" (size-class widths
// separated by blanks) gets its text one step smaller at those classes, where
// its box is too small for the class's font.
void SetScheme(TBCPanel *tile, const TGradient &scheme);
// The same scheme for a row of tiles (a control table or a list).
template <typename Tiles> void SetSchemeAll(const Tiles &tiles, const TGradient &scheme)
{
    for (TBCPanel *t : tiles)
        SetScheme(t, scheme);
}
inline void SetSchemeAll(std::initializer_list<TBCPanel *> tiles, const TGradient &scheme)
{
    for (TBCPanel *t : tiles)
        SetScheme(t, scheme);
}
void StyleGroupBox(QGroupBox *box);
void StyleMemo(QPlainTextEdit *memo);
void StyleForm(QWidget *form);
void PressEffect(TBCPanel *tile);
bool IsInteger(const QString &text);

} // namespace Global

using namespace Global;
