#include "setup/UnitLink.h"
#include "app/Forms.h"
#include "link/Comm.h"
#include "platform/TLed.h"
#include "setup/Macros.h"
#include "shared/LinkLeds.h"
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>

TColor TUnitLink::ColourOf(TLinkState state)
{
    return LinkLeds::Colour(state, ColourUpdating).value_or(ColourDisconnected);
}

TUnitLink::TUnitLink(TLed *led, int pollReload) : FLed(led), FPollReload(pollReload) {}

bool TUnitLink::SetState(TLinkState state)
{
    const bool entered = state == lsConnected && LinkState != lsConnected;
    if (FLed)
        FLed->setColor(ColourOf(state));
    LinkState = state;
    if (state != lsDisconnected)
        LinkTimeout = TimeoutTicks;
    return entered;
}

void TUnitLink::Tick(std::uint8_t address)
{
    if (HoldTicks > 0)
        --HoldTicks;
    if (LinkTimeout > 0)
        --LinkTimeout;
    else
        SetState(lsDisconnected);
    if (PollCountdown > 0) {
        --PollCountdown;
    } else {
        PollCountdown = FPollReload;
        UnitLink::SendPoll(address);
    }
}

namespace {

// The selected entry, -1 when none is.
int SelectedRow(const QListWidget *list)
{
    const QList<QListWidgetItem *> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}

// Takes the operator's mouse and keys on one list and turns each act into one
// call of the handler. The view's own handling would select at the press,
// run nothing for a tap on the selected entry, clear the selection on a tap
// under the entries and select again at every entry a held finger passes.
class TListActs : public QObject
{
public:
    TListActs(QListWidget *list, std::function<void()> handler)
        : QObject(list), FList(list), FViewport(list->viewport()), FHandler(std::move(handler))
    {
        connect(list, &QListWidget::itemSelectionChanged, this, [this]() {
            if (!FActing)
                FHandler();
        });
        list->installEventFilter(this);
        FViewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Compared with the viewport found at the start: while the list is
        // being destroyed its children still send events here, and the list
        // is no longer a list to be asked for its viewport.
        if (watched == FViewport)
            return Mouse(event);
        if (watched == FList && event->type() == QEvent::KeyPress)
            return Key(static_cast<QKeyEvent *>(event));
        return false;
    }

private:
    QListWidget *FList;
    QObject *FViewport;
    std::function<void()> FHandler;
    bool FActing = false;

    bool Mouse(QEvent *event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton)
                return true;
            const QModelIndex at = FList->indexAt(mouse->position().toPoint());
            if (!at.isValid())
                return true;
            FList->setFocus(Qt::MouseFocusReason);
            {
                const QScopedValueRollback acting(FActing, true);
                FList->setCurrentRow(at.row());
            }
            FHandler();
            return true;
        }
        case QEvent::MouseButtonRelease:
            return true;
        case QEvent::MouseMove:
            return static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton;
        default:
            return false;
        }
    }

    bool Key(QKeyEvent *key)
    {
        // Ctrl+Space would take the selection away.
        if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier))
            return true;
        const int before = SelectedRow(FList);
        {
            const QScopedValueRollback acting(FActing, true);
            // The view moves the selection; the handler runs after it, once.
            // A key the view does not take stays unaccepted and goes on to
            // the dialog (Enter, Escape).
            static_cast<QObject *>(FList)->event(key);
        }
        if (SelectedRow(FList) != before)
            FHandler();
        return true;
    }
};

} // namespace

namespace UnitLink {

void WireList(QListWidget *list, std::function<void()> handler)
{
    if (list && handler)
        new TListActs(list, std::move(handler));
}

void SendPoll(std::uint8_t address)
{
    if (fmComm)
        fmComm->SendCommand(address, TUnitLink::PollCommand, QByteArray(1, '\0'), 0);
}

bool StepUnit(std::int32_t &unit, TUDBtnType button)
{
    const std::int32_t was = unit;
    if (button == btNext && unit < 5)
        ++unit;
    else if (button == btPrev && unit > 1)
        --unit;
    return unit != was;
}

QString UnitCaption(std::int32_t unit)
{
    return unit == 5 ? QStringLiteral("RX") : QString::number(unit);
}

void SelectRow(QListWidget *list, int row)
{
    if (!list)
        return;
    const QSignalBlocker quiet(list);
    list->setCurrentRow(row);
}

void StepList(QListWidget *list, TUDBtnType button)
{
    if (!list)
        return;
    const QSignalBlocker quiet(list);
    ListBoxStep(list, button);
}

int SelectedNumber(const QListWidget *list)
{
    if (!list)
        return 0;
    const int row = list->currentRow();
    return row >= 0 && row < list->count() ? row + 1 : 0;
}

void FillMacroNames(QListWidget *list, int page)
{
    if (!list)
        return;
    const TMacroNames names = TfmMacros::GetMacroNames(page);
    const QSignalBlocker quiet(list);
    list->clear();
    for (int m = 1; m <= 8; ++m)
        list->addItem(names[m].isEmpty() ? "Macro " + QString::number(m) : names[m]);
    list->setCurrentRow(0);
}

void Log(QPlainTextEdit *memo, const QString &line)
{
    if (!memo)
        return;
    // A unit that repeats its reply all evening must not fill the memory:
    // the memo drops its oldest line beyond the limit. The limit also turns
    // the document's undo stack off, which would otherwise keep every line.
    if (memo->maximumBlockCount() != LogLines)
        memo->setMaximumBlockCount(LogLines);
    memo->appendPlainText(line);
}

} // namespace UnitLink
