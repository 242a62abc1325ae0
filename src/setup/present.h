#pragma once
#include "platform/TForm.h"
#include "shared/Global.h"
#include <memory>

namespace Ui {
class TfmPresent;
}

// Which devices the console has heard lately, as rows of LEDs. It reads the
// shared presence flags only; the main timer refreshes it once a poll cycle,
// shown or not.
class TfmPresent : public TForm
{
    Q_OBJECT
public:
    explicit TfmPresent(QWidget *parent = nullptr);
    ~TfmPresent() override;

    static constexpr TColor PresentColour = 0xB5E4FF;
    static constexpr TColor AbsentColour = 0x808080;

    void FormCreate() override;
    void FormActivate() override;

    // Recolours every LED from the presence flags.
    void UpdateLeds();
    // LED i shows flag i.
    void ShowGroup(TDevicePresent Flags, TPresentLeds Leds);

    std::unique_ptr<Ui::TfmPresent> ui;

    TPresentLeds JT2Leds{};
    TPresentLeds JT3Leds{};
    TPresentLeds FourSquareLeds{};
    TPresentLeds HW8Leds{};
    TPresentLeds ZN8Leds{};
    TPresentLeds YG8Leds{};
    TPresentLeds SwitchLeds{};
};
