#include "prompts/Notifier.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "ui_TfmNotifier.h"

namespace {
constexpr TColor WindowColour = 0xA0E0A0;
constexpr std::int32_t TicksBeforeClose = 6;
} // namespace

TfmNotifier::TfmNotifier(QWidget *parent) : TForm(parent), ui(std::make_unique<Ui::TfmNotifier>())
{
    ui->setupUi(this);
    // No button and no close box: only the timer closes the notice.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    EscapeCloses = false;
    setColor(WindowColour);
    QPalette p = ui->Label1->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    ui->Label1->setPalette(p);
    Timer1.setInterval(250);
    Timer1.setTimerType(Qt::PreciseTimer);
    connect(&Timer1, &QTimer::timeout, this, &TfmNotifier::Timer1Timer);
}

TfmNotifier::~TfmNotifier() = default;

void TfmNotifier::FormCreate()
{
    ScaleBy(ScalePercent);
    StyleForm(this);
}

void TfmNotifier::Notify(const QString &message)
{
    if (ui->Label1->text() != message)
        ui->Label1->setText(message);
    CloseCountdown = TicksBeforeClose;
    // Started again, so the seventh tick comes 1.75 s after this call even
    // when the notice is already shown.
    Timer1.start();
    if (isVisible()) {
        // Asked for again while shown (a device repeating its reply, read
        // inside the notice's own loop): the one window takes the new text
        // and its countdown starts again, and the first call's loop waits
        // for it. Waiting here as well would nest one more loop per reply.
        return;
    }
    ShowModal();
}

void TfmNotifier::FormShow()
{
    if (fmMain)
        CentreOver(fmMain);
}

void TfmNotifier::FormCloseQuery(bool &canClose)
{
    // Only the countdown closes the notice.
    canClose = false;
}

void TfmNotifier::Timer1Timer()
{
    if (CloseCountdown > 0) {
        --CloseCountdown;
        return;
    }
    Timer1.stop();
    if (isVisible())
        CloseWith(mrCancel);
}
