// Confirmations and alerts as Qt draws them: the heading in the message itself (a title bar is not
// always shown), the buttons named by the caller, and the answer each way of leaving gives.
#include "Platform/Qt/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

QMessageBox *shownBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

/// Waits (inside the dialog's own loop) for the box to show, notes it, then answers it.
void whenShown(const std::function<void(QMessageBox *)> &answer)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (QMessageBox *box = shownBox()) {
            poll->deleteLater();
            poll->stop();
            answer(box);
        }
    });
    poll->start();
}

struct Seen
{
    QString heading;
    QString body;
    QString windowTitle;
    QStringList buttons;
    QString defaultButton;
};

Seen look(QMessageBox *box)
{
    Seen seen{box->text(), box->informativeText(), box->windowTitle(), {}, {}};
    for (QAbstractButton *button : box->buttons())
        seen.buttons.append(button->text());
    seen.buttons.sort();
    if (box->defaultButton())
        seen.defaultButton = box->defaultButton()->text();
    return seen;
}

QAbstractButton *buttonNamed(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

class TestQtDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void confirm_data()
    {
        QTest::addColumn<QString>("cancelText"); // empty: the caller names none
        QTest::addColumn<QString>("answer");     // a button's text, or "Escape"
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("Delete") << QStringLiteral("Keep it") << QStringLiteral("Delete") << true;
        QTest::newRow("Keep it") << QStringLiteral("Keep it") << QStringLiteral("Keep it") << false;
        QTest::newRow("Escape") << QStringLiteral("Keep it") << QStringLiteral("Escape") << false;
        QTest::newRow("Cancel, named by default") << QString() << QStringLiteral("Cancel") << false;
    }

    void confirm()
    {
        QFETCH(QString, cancelText);
        QFETCH(QString, answer);
        QFETCH(bool, confirmed);
        const QString title = QStringLiteral("Delete this dictation?");
        const QString text = QStringLiteral("It removes the text and its recording from your history.");
        Seen seen;
        whenShown([&](QMessageBox *box) {
            seen = look(box);
            if (answer == QLatin1String("Escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else if (QAbstractButton *button = buttonNamed(box, answer))
                button->click();
            else
                box->reject(); // the test fails below on the buttons seen
        });
        QtDialogs dialogs;
        const bool result = cancelText.isEmpty()
                                ? dialogs.confirm(title, text, QStringLiteral("Delete"), true)
                                : dialogs.confirm(title, text, QStringLiteral("Delete"), true, cancelText);
        QCOMPARE(result, confirmed);
        const QString cancel = cancelText.isEmpty() ? QStringLiteral("Cancel") : cancelText;
        QCOMPARE(seen.heading, title);
        QCOMPARE(seen.body, text);
        QCOMPARE(seen.windowTitle, title);
        QStringList expected{QStringLiteral("Delete"), cancel};
        expected.sort();
        QCOMPARE(seen.buttons, expected);
        // A stray Return must not delete.
        QCOMPARE(seen.defaultButton, cancel);
    }

    void informPutsItsHeadingIntoTheMessage()
    {
        QtDialogs dialogs;
        dialogs.inform(QStringLiteral("Something went wrong"), QStringLiteral("The backup could not be written."));
        QMessageBox *box = shownBox();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Something went wrong"));
        QCOMPARE(box->informativeText(), QStringLiteral("The backup could not be written."));
        QCOMPARE(box->buttons().size(), 1);
        box->close();
        QTRY_VERIFY(!shownBox());
    }
};

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
