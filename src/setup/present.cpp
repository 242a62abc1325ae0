/*
 * Builds the window that shows which devices are present. FormCreate gathers each device kind's
 * four LEDs into a table. UpdateLeds then paints every table from the matching shared presence
 * flags, and paints the single SAL LED from its own flag. The close button sets the modal result
 * before closing.
 */
#include "setup/present.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "platform/TLed.h"
#include "ui_TfmPresent.h"
#include <QPushButton>

TfmPresent::TfmPresent(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmPresent>())
{
    ui->setupUi(this);
    connect(ui->BitBtn1, &QPushButton::clicked, this, [this]() {
        // The result is set first, so Close ends the window with mrClose.
        setModalResult(mrClose);
        Close();
    });
}

TfmPresent::~TfmPresent() = default;

void TfmPresent::FormCreate()
{
    // This view keeps its design size at every window size class.
    JT2Leds = {{ui->ledJT2_1, ui->ledJT2_2, ui->ledJT2_3, ui->ledJT2_4}};
    JT3Leds = {{ui->ledJT3_1, ui->ledJT3_2, ui->ledJT3_3, ui->ledJT3_4}};
    FourSquareLeds = {{ui->led4SQ_1, ui->led4SQ_2, ui->led4SQ_3, ui->led4SQ_4}};
    HW8Leds = {{ui->ledHW8_1, ui->ledHW8_2, ui->ledHW8_3, ui->ledHW8_4}};
    ZN8Leds = {{ui->ledZN8_1, ui->ledZN8_2, ui->ledZN8_3, ui->ledZN8_4}};
    YG8Leds = {{ui->ledYG8_1, ui->ledYG8_2, ui->ledYG8_3, ui->ledYG8_4}};
    SwitchLeds = {{ui->ledSW_1, ui->ledSW_2, ui->ledSW_3, ui->ledSW_4}};
}

void TfmPresent::FormActivate()
{
    // Runs on every activation, so the window is placed over the main window each time it comes
    // up.
    CentreOver(fmMain);
}

void TfmPresent::ShowGroup(TDevicePresent Flags, TPresentLeds Leds)
{
    // A null slot is skipped, so groups still empty before FormCreate paint nothing.
    for (int i = 1; i <= 4; ++i)
        if (Leds[i])
            Leds[i]->setColor(Flags[i] ? PresentColour : AbsentColour);
}

void TfmPresent::UpdateLeds()
{
    ShowGroup(JT2Present, JT2Leds);
    ShowGroup(JT3Present, JT3Leds);
    ShowGroup(FourSquarePresent, FourSquareLeds);
    ShowGroup(HW8Present, HW8Leds);
    ShowGroup(ZN8Present, ZN8Leds);
    ShowGroup(YG8Present, YG8Leds);
    ShowGroup(SwitchPresent, SwitchLeds);
    ui->ledSAL->setColor(SalPresent ? PresentColour : AbsentColour);
}
