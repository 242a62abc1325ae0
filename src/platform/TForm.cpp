#include "platform/TForm.h"
#include "platform/Colour.h"
#include "platform/TBCPanel.h"
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>
#include <QVector>
#include <algorithm>

namespace {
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
    QPoint at(o.x() + o.width() / 2 - width() / 2, o.y() + o.height() / 2 - height() / 2);
    // With its frame, once the window system has given it one.
    const QSize outer = frameGeometry().size().expandedTo(size());
    QScreen *screen = QGuiApplication::screenAt(QRect(at, outer).center());
    if (!screen)
        screen = over->screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - outer.width())));
        at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - outer.height())));
    }
    move(at);
}

QPoint OnScreenPosition(const QPoint &saved, const QPoint &fallback)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *s : screens)
        if (s->availableGeometry().contains(saved))
            return saved;
    const QScreen *primary = QGuiApplication::primaryScreen();
    return (primary ? primary->geometry().topLeft() : QPoint()) + fallback;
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
