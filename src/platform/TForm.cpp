#include "platform/TForm.h"
#include "platform/Colour.h"
#include "platform/TBCPanel.h"
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QVector>
#include <QWindow>
#include <algorithm>

namespace {
// The top-left corner nearest to outer's at which it lies within area; its
// top-left corner first when it is the larger.
QPoint Within(const QRect &outer, const QRect &area)
{
    return {std::max(area.left(), std::min(outer.x(), area.right() + 1 - outer.width())),
            std::max(area.top(), std::min(outer.y(), area.bottom() + 1 - outer.height()))};
}

int Scaled(int v, int percent)
{
    return qRound(v * percent / 100.0);
}

// The font a widget should have after scaling, or nothing when its size is
// inherited from its parent (scaling it as well would scale it twice).
bool ScaledFont(const QWidget *w, int percent, bool always, QFont &out)
{
    if (!always && !(w->testAttribute(Qt::WA_SetFont) && (w->font().resolveMask() & QFont::SizeResolved)))
        return false;
    out = w->font();
    if (out.pixelSize() > 0)
        out.setPixelSize(std::max(1, Scaled(out.pixelSize(), percent)));
    else if (out.pointSizeF() > 0)
        out.setPointSizeF(out.pointSizeF() * percent / 100.0);
    return true;
}
} // namespace

void ScaleWidget(QWidget *w, int percent)
{
    const QRect g = w->geometry();
    w->setGeometry(Scaled(g.x(), percent), Scaled(g.y(), percent), Scaled(g.width(), percent),
                   Scaled(g.height(), percent));
    if (auto tile = qobject_cast<TBCPanel *>(w))
        tile->setFontHeight(std::max(1, Scaled(tile->FontHeight(), percent)));
}

TForm::TForm(QWidget *parent) : QDialog(parent)
{
    // Windows are laid out by hand in design units; no size grip, no help
    // button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

int TForm::ShowModal()
{
    FModalResult = mrNone;
    exec();
    return FModalResult;
}

void TForm::Show()
{
    show();
    raise();
    activateWindow();
}

void TForm::Close()
{
    close();
}

void TForm::CloseWith(int result)
{
    FModalResult = result;
    QDialog::done(result);
}

void TForm::ScaleBy(int percent)
{
    if (percent == 100 || percent <= 0)
        return;
    // Fonts first, from the untouched tree, so that inherited sizes are not
    // scaled twice.
    const QList<QWidget *> children = findChildren<QWidget *>();
    QVector<std::pair<QWidget *, QFont>> fonts;
    QFont f;
    if (ScaledFont(this, percent, true, f))
        fonts.append({this, f});
    for (QWidget *c : children)
        if (ScaledFont(c, percent, false, f))
            fonts.append({c, f});
    for (auto &[w, font] : fonts)
        w->setFont(font);

    for (QWidget *c : children)
        if (!c->isWindow())
            ScaleWidget(c, percent);
    const QSize s = size();
    const QSize mn = minimumSize();
    const QSize mx = maximumSize();
    if (mn == mx && !mn.isEmpty())
        setFixedSize(Scaled(s.width(), percent), Scaled(s.height(), percent));
    else
        resize(Scaled(s.width(), percent), Scaled(s.height(), percent));
}

void TForm::CentreOver(const QWidget *over)
{
    if (!over)
        return;
    const QRect o = over->geometry();
    const QPoint centred(o.x() + o.width() / 2 - width() / 2, o.y() + o.height() / 2 - height() / 2);
    // With its frame, once the window system has given it one.
    const QRect outer(centred, frameGeometry().size().expandedTo(size()));
    std::optional<QPoint> at = OntoScreen(outer);
    if (!at && over->screen())
        at = Within(outer, over->screen()->availableGeometry());
    move(at.value_or(centred));
}

std::optional<QPoint> OntoScreen(const QRect &outer)
{
    const QScreen *most = nullptr;
    qint64 held = 0;
    for (const QScreen *s : QGuiApplication::screens()) {
        const QRect part = s->availableGeometry().intersected(outer);
        const qint64 area = qint64(part.width()) * part.height();
        if (!part.isEmpty() && area > held) {
            held = area;
            most = s;
        }
    }
    if (!most)
        return std::nullopt;
    return Within(outer, most->availableGeometry());
}

QPoint OnScreenPosition(const QRect &shown, const QPoint &fallback)
{
    if (const std::optional<QPoint> at = OntoScreen(shown))
        return *at;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return fallback;
    // Held to the same rule: a window nearly the screen's size (the 7-inch
    // touch screen's 1024 x 600 holds a 1024 x 550 one) would run past its
    // edge from there.
    return Within(QRect(primary->geometry().topLeft() + fallback, shown.size()), primary->availableGeometry());
}

QSize OuterSize(QWidget *window)
{
    // The frame is the window system's, known once a native window exists:
    // asked of a stand-in of the same kind, so that the window itself is made
    // only when shown, where it has been placed by then.
    QMargins frame;
    if (const QWindow *native = window->windowHandle()) {
        frame = native->frameMargins();
    } else {
        QWindow probe(window->screen());
        probe.setFlags(window->windowFlags());
        probe.resize(window->size());
        probe.create();
        frame = probe.frameMargins();
    }
    // Some window systems tell the frame only once the window is mapped;
    // until then a title row of the style's height is reserved, so that a
    // window placed at an edge does not lose its title row past it.
    if (frame.isNull() && !window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        const int edge = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, window);
        const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        frame = QMargins(edge, title + edge, edge, edge);
    }
    return window->size().grownBy(frame);
}

void TForm::setColor(unsigned colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(colour));
    setPalette(pal);
    setAutoFillBackground(true);
}

void TForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

bool TForm::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

void TForm::closeEvent(QCloseEvent *e)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        e->ignore();
        return;
    }
    FClosing = true;
    QDialog::closeEvent(e);
    FClosing = false;
}

void TForm::reject()
{
    // Every way of closing (close box, Escape, a Cancel button) goes through
    // the close query, as the windows expect.
    if (!FClosing) {
        close();
        return;
    }
    if (FModalResult == mrNone)
        FModalResult = mrCancel;
    QDialog::reject();
}

void TForm::done(int r)
{
    if (FModalResult == mrNone)
        FModalResult = (r == QDialog::Accepted) ? int(mrOk) : (r == QDialog::Rejected ? int(mrCancel) : r);
    QDialog::done(r);
}

void TForm::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && !EscapeCloses) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}
