#pragma once
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

// Counts the paint events that widgets receive, all of them or those of one
// window (the window and everything inside it), while it exists.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(const QWidget *root = nullptr) : FRoot(root) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    PaintCounter(const PaintCounter &) = delete;
    PaintCounter &operator=(const PaintCounter &) = delete;

    int Count = 0;

    // Lets every repaint asked for so far run now: they wait as posted
    // events for the next pass of the event loop otherwise.
    static void Flush() { QCoreApplication::sendPostedEvents(); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            const auto *w = static_cast<const QWidget *>(o);
            if (!FRoot || w == FRoot || FRoot->isAncestorOf(w))
                ++Count;
        }
        return false;
    }

private:
    const QWidget *FRoot;
};
