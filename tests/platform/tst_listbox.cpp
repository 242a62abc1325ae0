// The list box of every window, driven by real mouse and key events: one
// OnClick for each choice the operator makes and none for anything else, one
// notion of the chosen entry (the selection and the current row alike),
// the arrow step, and rows drawn whole with long entries elided.
#include "platform/TListBox.h"
#include "support/ListFit.h"
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// A shown window with a list of `entries` rows, room for `rowsShown` rows.
struct TFixture {
    std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
    TListBox *List = new TListBox(Window.get());
    // Keys the list does not take end here.
    QList<int> KeysBeyond;

    explicit TFixture(int entries = 6, qreal rowsShown = 10)
    {
        QStringList texts;
        for (int i = 0; i < entries; ++i)
            texts << "Entry " + QString::number(i + 1);
        List->SetItems(texts);
        List->setObjectName("lbFixture");
        const int row = std::max(1, List->sizeHintForRow(0));
        List->setGeometry(10, 10, 160, 2 * List->frameWidth() + int(rowsShown * row));
        Window->resize(200, List->height() + 20);
        Window->installEventFilter(&Beyond);
        Beyond.Keys = &KeysBeyond;
        Window->show();
        Window->activateWindow();
    }

    QPoint RowCentre(int row) const { return List->visualItemRect(List->item(row)).center(); }
    // A point of the rows area under the last entry.
    QPoint Blank() const
    {
        const QRect last = List->visualItemRect(List->item(List->count() - 1));
        return {last.center().x(), (last.bottom() + List->viewport()->height()) / 2};
    }

    struct TBeyond : QObject {
        QList<int> *Keys = nullptr;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::KeyPress)
                Keys->append(static_cast<QKeyEvent *>(e)->key());
            return false;
        }
    } Beyond;
};

// The one notion: what is drawn selected is the current row, or nothing is
// both.
bool OneNotion(const TListBox *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    if (selected.size() > 1)
        return false;
    const int row = selected.isEmpty() ? -1 : list->row(selected.first());
    return row == list->currentRow() && row == list->ItemIndex();
}

} // namespace

class TestListBox : public QObject
{
    Q_OBJECT
private slots:
    // Each act, from entry 3 chosen (or none): the OnClick signals it raises
    // and the entry chosen after it.
    void oneSignalPerChoice_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("act");
        QTest::addColumn<int>("raised");
        QTest::addColumn<int>("chosen");
        QTest::newRow("tap an entry") << 2 << "tap4" << 1 << 4;
        QTest::newRow("tap the chosen entry") << 2 << "tap2" << 1 << 2;
        QTest::newRow("tap with none chosen") << -1 << "tap0" << 1 << 0;
        QTest::newRow("double tap") << 2 << "double4" << 2 << 4;
        QTest::newRow("tap under the entries") << 2 << "blank" << 0 << 2;
        QTest::newRow("double tap under the entries") << 2 << "doubleblank" << 0 << 2;
        QTest::newRow("right button") << 2 << "right4" << 0 << 2;
        QTest::newRow("Ctrl-tap on the chosen entry") << 2 << "ctrltap2" << 1 << 2;
        QTest::newRow("a drag chooses where it starts") << 2 << "drag1to4" << 1 << 1;
        QTest::newRow("Down") << 2 << "Down" << 1 << 3;
        QTest::newRow("Up") << 2 << "Up" << 1 << 1;
        QTest::newRow("Up at the first entry") << 0 << "Up" << 0 << 0;
        QTest::newRow("Down at the last entry") << 5 << "Down" << 0 << 5;
        QTest::newRow("End") << 2 << "End" << 1 << 5;
        QTest::newRow("Home") << 2 << "Home" << 1 << 0;
        QTest::newRow("a letter finds its entry") << 4 << "E" << 1 << 5;
        QTest::newRow("Down with none chosen takes the first") << -1 << "Down" << 1 << 0;
        QTest::newRow("End with none chosen takes the last") << -1 << "End" << 1 << 5;
        QTest::newRow("Up with none chosen leads nowhere") << -1 << "Up" << 0 << -1;
        QTest::newRow("Ctrl+Space keeps the choice") << 2 << "CtrlSpace" << 0 << 2;
        QTest::newRow("Space keeps the choice") << 2 << "Space" << 0 << 2;
        QTest::newRow("Enter chooses nothing") << 2 << "Return" << 0 << 2;
        QTest::newRow("the view's setter") << 2 << "setCurrentRow4" << 1 << 4;
        QTest::newRow("the view's setter, blocked") << 2 << "blockedsetCurrentRow4" << 0 << 4;
        QTest::newRow("the view's clearing") << 2 << "clearSelection" << 1 << -1;
        QTest::newRow("SetItemIndex") << 2 << "SetItemIndex4" << 0 << 4;
        QTest::newRow("SetItemIndex out of range chooses none") << 2 << "SetItemIndex9" << 0 << -1;
        QTest::newRow("arrow down") << 2 << "Stepdown" << 0 << 3;
        QTest::newRow("arrow up") << 2 << "Stepup" << 0 << 1;
        QTest::newRow("SetItems") << 2 << "SetItems" << 0 << 1;
    }
    void oneSignalPerChoice()
    {
        QFETCH(int, from);
        QFETCH(QString, act);
        QFETCH(int, raised);
        QFETCH(int, chosen);
        TFixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.Window.get()));
        f.List->SetItemIndex(from);
        f.List->setFocus();
        QTRY_VERIFY(f.List->hasFocus());
        QVERIFY(OneNotion(f.List));
        QSignalSpy clicks(f.List, &TListBox::OnClick);
        QWidget *vp = f.List->viewport();
        const auto row = [&](const QString &prefix) { return act.mid(prefix.size()).toInt(); };

        if (act.startsWith("tap")) {
            QTest::mouseClick(vp, Qt::LeftButton, {}, f.RowCentre(row("tap")));
        } else if (act == "doubleblank") {
            QTest::mouseDClick(vp, Qt::LeftButton, {}, f.Blank());
        } else if (act.startsWith("double")) {
            QTest::mouseClick(vp, Qt::LeftButton, {}, f.RowCentre(row("double")));
            QTest::mouseDClick(vp, Qt::LeftButton, {}, f.RowCentre(row("double")));
        } else if (act == "blank") {
            QTest::mouseClick(vp, Qt::LeftButton, {}, f.Blank());
        } else if (act.startsWith("right")) {
            QTest::mouseClick(vp, Qt::RightButton, {}, f.RowCentre(row("right")));
        } else if (act.startsWith("ctrltap")) {
            QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, f.RowCentre(row("ctrltap")));
        } else if (act == "drag1to4") {
            QTest::mousePress(vp, Qt::LeftButton, {}, f.RowCentre(1));
            for (int r = 2; r <= 4; ++r) {
                QMouseEvent move(QEvent::MouseMove, f.RowCentre(r), vp->mapToGlobal(f.RowCentre(r)), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(vp, &move);
            }
            QTest::mouseRelease(vp, Qt::LeftButton, {}, f.RowCentre(4));
        } else if (act == "CtrlSpace") {
            QTest::keyClick(f.List, Qt::Key_Space, Qt::ControlModifier);
        } else if (act == "E") {
            QTest::keyClick(f.List, Qt::Key_E);
        } else if (act == "Down" || act == "Up" || act == "End" || act == "Home" || act == "Space" || act == "Return") {
            const QMap<QString, Qt::Key> keys = {{"Down", Qt::Key_Down},   {"Up", Qt::Key_Up},
                                                 {"End", Qt::Key_End},     {"Home", Qt::Key_Home},
                                                 {"Space", Qt::Key_Space}, {"Return", Qt::Key_Return}};
            QTest::keyClick(f.List, keys[act]);
        } else if (act.startsWith("setCurrentRow")) {
            f.List->setCurrentRow(row("setCurrentRow"));
        } else if (act.startsWith("blockedsetCurrentRow")) {
            const QSignalBlocker quiet(f.List);
            f.List->setCurrentRow(row("blockedsetCurrentRow"));
        } else if (act == "clearSelection") {
            f.List->clearSelection();
        } else if (act.startsWith("SetItemIndex")) {
            f.List->SetItemIndex(row("SetItemIndex"));
        } else if (act == "Stepdown" || act == "Stepup") {
            f.List->Step(act == "Stepup" ? btNext : btPrev);
        } else if (act == "SetItems") {
            f.List->SetItems({"a", "b", "c"}, 1);
        } else {
            QFAIL(qPrintable("no act " + act));
        }
        QCOMPARE(clicks.size(), raised);
        for (const QList<QVariant> &c : clicks)
            QCOMPARE(c.first().value<TListBox *>(), f.List);
        QCOMPARE(f.List->ItemIndex(), chosen);
        QVERIFY(OneNotion(f.List));
        // Enter goes on to the window (its default button); a key that
        // moved the choice does not.
        QCOMPARE(f.KeysBeyond.contains(Qt::Key_Return), act == "Return");
        if (act == "Down" && raised)
            QVERIFY(!f.KeysBeyond.contains(Qt::Key_Down));
    }

    // The view would keep a second notion of the chosen entry: a current row
    // it makes by itself as the list takes the focus, an entry deselected
    // but left current, the neighbour of a removed entry.
    void oneNotionOfTheChosenEntry()
    {
        TFixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.Window.get()));
        f.List->setFocus();
        QTRY_VERIFY(f.List->hasFocus());
        QCOMPARE(f.List->currentRow(), -1);
        QVERIFY(OneNotion(f.List));

        f.List->SetItemIndex(3);
        f.List->item(3)->setSelected(false);
        QCOMPARE(f.List->currentRow(), -1);
        QVERIFY(OneNotion(f.List));

        f.List->SetItemIndex(2);
        QCOMPARE(f.List->ChosenText(), QString("Entry 3"));
        delete f.List->takeItem(2);
        QCOMPARE(f.List->ItemIndex(), -1);
        QVERIFY(OneNotion(f.List));
        QCOMPARE(f.List->ChosenText(), QString());

        // An entry removed before the chosen one leaves the same entry chosen.
        f.List->SetItemIndex(3);
        delete f.List->takeItem(0);
        QCOMPARE(f.List->ChosenText(), QString("Entry 5"));
        QVERIFY(OneNotion(f.List));
    }

    // The arrows: up one entry, not above the first; down one, not below the
    // last; down with none chosen takes the first, up does nothing.
    void step_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("to");
        QTest::newRow("up") << 3 << 2 << int(btNext) << 1;
        QTest::newRow("up at the first") << 3 << 0 << int(btNext) << 0;
        QTest::newRow("up with none") << 3 << -1 << int(btNext) << -1;
        QTest::newRow("down") << 3 << 0 << int(btPrev) << 1;
        QTest::newRow("down at the last") << 3 << 2 << int(btPrev) << 2;
        QTest::newRow("down with none") << 3 << -1 << int(btPrev) << 0;
        QTest::newRow("down on an empty list") << 0 << -1 << int(btPrev) << -1;
        QTest::newRow("up on an empty list") << 0 << -1 << int(btNext) << -1;
    }
    void step()
    {
        QFETCH(int, count);
        QFETCH(int, from);
        QFETCH(int, button);
        QFETCH(int, to);
        QCOMPARE(TListBox::StepRow(from, count, TUDBtnType(button)), to);
        TListBox list;
        QStringList texts;
        for (int i = 0; i < count; ++i)
            texts << QString::number(i);
        list.SetItems(texts, from);
        QSignalSpy clicks(&list, &TListBox::OnClick);
        QSignalSpy rows(&list, &QListWidget::currentRowChanged);
        list.Step(TUDBtnType(button));
        QCOMPARE(list.ItemIndex(), to);
        QVERIFY(OneNotion(&list));
        QCOMPARE(clicks.size(), 0);
        QCOMPARE(rows.size(), 0);
    }

    // The arrows step from what the operator sees chosen: a list that takes
    // the focus, or whose chosen entry is deselected from outside, has none
    // chosen, and steps as a list with none does.
    void stepFollowsTheChoice_data()
    {
        QTest::addColumn<int>("select");
        QTest::addColumn<bool>("deselect");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("expected");
        QTest::newRow("focused, down") << -1 << false << int(btPrev) << 0;
        QTest::newRow("focused, up") << -1 << false << int(btNext) << -1;
        QTest::newRow("deselected, down") << 1 << true << int(btPrev) << 0;
        QTest::newRow("deselected, up") << 1 << true << int(btNext) << -1;
        QTest::newRow("chosen, down") << 1 << false << int(btPrev) << 2;
        QTest::newRow("chosen, up") << 1 << false << int(btNext) << 0;
    }
    void stepFollowsTheChoice()
    {
        QFETCH(int, select);
        QFETCH(bool, deselect);
        QFETCH(int, button);
        QFETCH(int, expected);
        TFixture f(3);
        QVERIFY(QTest::qWaitForWindowActive(f.Window.get()));
        f.List->setFocus();
        QTRY_VERIFY(f.List->hasFocus());
        if (select >= 0)
            f.List->SetItemIndex(select);
        if (deselect)
            f.List->item(select)->setSelected(false);
        // The situation the arrows meet: the list focused, maybe deselected.
        QCOMPARE(f.List->ItemIndex(), deselect || select < 0 ? -1 : select);
        QVERIFY(OneNotion(f.List));
        f.List->Step(TUDBtnType(button));
        QCOMPARE(f.List->ItemIndex(), expected);
        QVERIFY(OneNotion(f.List));
    }

    // Rows are drawn whole whatever room the list has and whatever its font:
    // the rows area is a whole number of rows high once there are more
    // entries than fit, and a list that shows all its entries keeps the blank
    // area under them for taps.
    void wholeRows_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<qreal>("rowsShown");
        QTest::addColumn<int>("pointSize");
        QTest::newRow("22 entries in 9.5 rows") << 22 << 9.5 << 0;
        QTest::newRow("8 entries in 5.3 rows") << 8 << 5.3 << 0;
        QTest::newRow("8 entries in 5.9 rows, 14 pt") << 8 << 5.9 << 14;
        QTest::newRow("12 entries in 2.2 rows, 7 pt") << 12 << 2.2 << 7;
        QTest::newRow("4 entries in 4.6 rows") << 4 << 4.6 << 0;
        QTest::newRow("a whole number of rows") << 8 << 5.0 << 0;
    }
    void wholeRows()
    {
        QFETCH(int, entries);
        QFETCH(qreal, rowsShown);
        QFETCH(int, pointSize);
        TFixture f(entries, rowsShown);
        QVERIFY(QTest::qWaitForWindowExposed(f.Window.get()));
        if (pointSize) {
            // The size class sets the font after the layout.
            QFont font = f.List->font();
            font.setPointSize(pointSize);
            f.List->setFont(font);
        }
        const int row = f.List->sizeHintForRow(0);
        const int room = f.List->contentsRect().height();
        const int shown = f.List->viewport()->height();
        if (entries * row > room)
            QCOMPARE(shown, room / row * row);
        else
            QCOMPARE(shown, room);
        f.List->scrollToBottom();
        const QStringList cut = ListFit::CutRows(f.Window.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
        // Scrolled to the end, the last entry is drawn whole at the bottom.
        if (entries * row > room)
            QCOMPARE(f.List->visualItemRect(f.List->item(entries - 1)).bottom(), shown - 1);
        // The room left blank under the rows is no entry: a tap there
        // chooses nothing.
        if (shown < room) {
            QSignalSpy clicks(f.List, &TListBox::OnClick);
            const QRect rows = f.List->viewport()->geometry();
            QTest::mouseClick(f.List, Qt::LeftButton, {},
                              QPoint(rows.center().x(), rows.bottom() + 1 + (room - shown) / 2));
            QCOMPARE(clicks.size(), 0);
            QCOMPARE(f.List->ItemIndex(), -1);
        }
    }

    // Filling and emptying the list fits its rows again.
    void refillFitsTheRows()
    {
        TFixture f(3, 4.5);
        QVERIFY(QTest::qWaitForWindowExposed(f.Window.get()));
        const int room = f.List->contentsRect().height();
        const int row = f.List->sizeHintForRow(0);
        QCOMPARE(f.List->viewport()->height(), room);
        f.List->SetItems({"1", "2", "3", "4", "5", "6"});
        QCOMPARE(f.List->viewport()->height(), 4 * row);
        for (int i = 0; i < 3; ++i)
            delete f.List->takeItem(0);
        QCOMPARE(f.List->viewport()->height(), room);
        f.List->addItems({"7", "8"});
        QCOMPARE(f.List->viewport()->height(), 4 * row);
        f.List->clear();
        QCOMPARE(f.List->viewport()->height(), room);
    }

    // The same entries again change nothing: no refill, no scrolling, only
    // the choice asked for.
    void sameEntriesKeepTheList()
    {
        TFixture f(12, 4.5);
        QVERIFY(QTest::qWaitForWindowExposed(f.Window.get()));
        QStringList texts;
        for (int i = 0; i < 12; ++i)
            texts << f.List->item(i)->text();
        f.List->SetItemIndex(10);
        f.List->scrollToBottom();
        const int scrolled = f.List->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        QSignalSpy reset(f.List->model(), &QAbstractItemModel::modelReset);
        QSignalSpy rows(f.List, &QListWidget::currentRowChanged);
        f.List->SetItems(texts, 10);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(rows.size(), 0);
        QCOMPARE(f.List->verticalScrollBar()->value(), scrolled);
        f.List->SetItems(texts, 11);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(f.List->ItemIndex(), 11);
        texts[3] = "Another";
        f.List->SetItems(texts, 11);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(f.List->item(3)->text(), QString("Another"));
        QCOMPARE(f.List->ItemIndex(), 11);
    }

    // An entry too long for the list is drawn elided in the room the list
    // shows, with no horizontal scroll bar.
    void longEntryElided()
    {
        TFixture f(4, 6);
        f.List->addItem("LOGPERIODICBEAM40M20 and a good deal more");
        QVERIFY(QTest::qWaitForWindowExposed(f.Window.get()));
        QVERIFY(QFontMetrics(f.List->font()).horizontalAdvance(f.List->item(4)->text()) > f.List->viewport()->width());
        QVERIFY(!f.List->horizontalScrollBar()->isVisible());
        const QStringList cut = ListFit::CutRows(f.Window.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
        QCOMPARE(ListFit::Elided(f.Window.get()), 1);
    }

    // A list taken down with its window, an entry chosen and the focus on
    // it, tells no choice on the way.
    void destroyedQuietly()
    {
        auto f = std::make_unique<TFixture>();
        QVERIFY(QTest::qWaitForWindowActive(f->Window.get()));
        QTest::mouseClick(f->List->viewport(), Qt::LeftButton, {}, f->RowCentre(2));
        QCOMPARE(f->List->ItemIndex(), 2);
        int clicks = 0;
        QObject::connect(f->List, &TListBox::OnClick, [&clicks]() { ++clicks; });
        f.reset();
        QCOMPARE(clicks, 0);
    }
};

QTEST_MAIN(TestListBox)
#include "tst_listbox.moc"
