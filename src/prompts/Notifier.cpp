#include "prompts/Notifier.h"
#include "app/Forms.h"
#include "console/MainForm.h"
#include "ui_TfmNotifier.h"
#include <QEventLoop>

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
    ui->Label1->setText(message);
    CloseCountdown = TicksBeforeClose;
    Timer1.start();
    if (isVisible()) {
        // A notice asked for while one is shown (from a packet handler inside
        // the first one's loop, say) restarts the one window's countdown.
        // This call waits for that window to close; it opens no second modal
        // loop that could outlive the first.
        QEventLoop wait;
        connect(this, &QDialog::finished, &wait, &QEventLoop::quit);
        wait.exec();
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
