// Rows of a list taken out when a view rebuilds it: before the first event loop (a window opened
// at launch) and from the click of a button inside a row.
#include "App/Style/LayoutRows.h"
#include "support/WhileTheLoopRuns.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace {

/// A list as the pages build theirs: one widget per row and a nested layout at the end holding a
/// button (the rules card's footer).
class RowList : public QWidget
{
public:
    RowList()
    {
        m_rows = new QVBoxLayout(this);
        resize(300, 300);
    }

    void rebuild(const QStringList &names)
    {
        LayoutRows::clear(m_rows);
        for (const QString &name : names) {
            auto *row = new QLabel(name, this);
            row->setObjectName(QStringLiteral("row"));
            m_rows->addWidget(row);
        }
        auto *footer = new QHBoxLayout;
        footer->addStretch(1);
        auto *add = new QPushButton(QStringLiteral("Add App"), this);
        add->setObjectName(QStringLiteral("add"));
        footer->addWidget(add);
        m_rows->addLayout(footer);
    }

    QStringList rows() const
    {
        QStringList names;
        for (const QLabel *row : findChildren<QLabel *>(QStringLiteral("row"))) {
            if (!row->isHidden())
                names.append(row->text());
        }
        return names;
    }
    int widgets() const { return int(findChildren<QWidget *>().size()); }
    int itemsInLayout() const { return m_rows->count(); }

private:
    QVBoxLayout *m_rows;
};

/// Runs `work` while an event is being delivered and no event loop runs, as the launch does when
/// it shows a window before the application's loop starts.
class DuringAnEvent : public QObject
{
public:
    explicit DuringAnEvent(std::function<void()> work)
        : m_work(std::move(work))
    {
    }
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        m_work();
        return true;
    }

private:
    std::function<void()> m_work;
};

} // namespace

class TestLayoutRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aRebuildLeavesOneSetOfRows_data()
    {
        QTest::addColumn<bool>("duringAnEvent");
        QTest::newRow("called directly") << false;
        QTest::newRow("while an event is delivered, before any loop") << true;
    }

    // Rebuilt twice before any event loop ran: once the loop runs, only the last rows exist, in
    // the layout and as widgets, and none of the earlier ones is left behind (to be drawn under
    // the new ones). A deferred delete asked for inside an event before the loop starts would wait
    // until the loop ends, that is for the whole run.
    void aRebuildLeavesOneSetOfRows()
    {
        QFETCH(bool, duringAnEvent);
        RowList list;
        list.rebuild({QStringLiteral("No rules yet.")});
        list.show();
        const auto rebuild = [&list] {
            list.rebuild({QStringLiteral("Code"), QStringLiteral("Firefox")});
            list.rebuild({QStringLiteral("Code"), QStringLiteral("Firefox"), QStringLiteral("Terminal")});
        };
        if (duringAnEvent) {
            DuringAnEvent receiver(rebuild);
            QEvent event(QEvent::User);
            QCoreApplication::sendEvent(&receiver, &event);
        } else {
            rebuild();
        }
        int labels = -1;
        int buttons = -1;
        int widgets = -1;
        whileTheLoopRuns([&] {
            labels = int(list.findChildren<QLabel *>(QStringLiteral("row")).size());
            buttons = int(list.findChildren<QPushButton *>(QStringLiteral("add")).size());
            widgets = list.widgets();
        });
        QCOMPARE(labels, 3);
        QCOMPARE(buttons, 1);
        QCOMPARE(widgets, 4); // three rows and the button
        QCOMPARE(list.rows(), (QStringList{"Code", "Firefox", "Terminal"}));
        QCOMPARE(list.itemsInLayout(), 4); // three rows and the footer
    }

    // With the loop running, a row may hold the button whose click rebuilds the list: it goes out
    // of sight at once and is deleted once the click is over.
    void aRowWhoseButtonRebuildsGoesOnceTheClickIsOver()
    {
        RowList list;
        list.rebuild({QStringLiteral("Zanzibar")});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QPointer<QPushButton> add = list.findChild<QPushButton *>(QStringLiteral("add"));
        bool hiddenInTheClick = false;
        connect(add, &QPushButton::clicked, &list, [&] {
            list.rebuild({});
            hiddenInTheClick = add && add->isHidden();
        });
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            QTest::mouseClick(add, Qt::LeftButton);
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        });
        loop.exec();
        QVERIFY(hiddenInTheClick);
        QTRY_VERIFY(!add);
        QCOMPARE(list.rows(), QStringList{});
        QCOMPARE(list.findChildren<QPushButton *>(QStringLiteral("add")).size(), 1);
    }

    // One control replaced in a nested slot (the onboarding rows' trailing control).
    void oneWidgetTakenOutOfANestedLayout()
    {
        QWidget panel;
        auto *outer = new QHBoxLayout(&panel);
        auto *slot = new QHBoxLayout;
        outer->addLayout(slot);
        QPointer<QPushButton> open = new QPushButton(QStringLiteral("Open Sound Settings"), &panel);
        slot->addWidget(open);
        panel.show();
        DuringAnEvent receiver([&] { LayoutRows::remove(slot, open); });
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &event);
        QCOMPARE(slot->count(), 0);
        bool gone = false;
        whileTheLoopRuns([&] { gone = !open; });
        QVERIFY(gone);
    }
};

QTEST_MAIN(TestLayoutRows)
#include "tst_layout_rows.moc"
