// Confirmations, alerts and file choosers as Qt draws them: the heading in the message itself (a
// title bar is not always shown) and a window wide enough for its title where one is, the buttons
// named by the caller, the answer each way of leaving gives, and where a chooser starts.
#include "Platform/Qt/QtDialogs.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

template <typename Window = QMessageBox>
Window *shownBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<Window *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

/// Waits (inside the dialog's own loop) for the window to show, notes it, then answers it.
template <typename Window = QMessageBox, typename Answer>
void whenShown(Answer answer)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (Window *box = shownBox<Window>()) {
            poll->deleteLater();
            poll->stop();
            answer(box);
        }
    });
    poll->start();
}

/// The width a window needs for a common title bar to show all of `title`: GNOME's, which sets
/// it centred in 11-point bold between the buttons' room at both ends (a close, a maximise and a
/// minimise button of at least 24 pixels each).
int titleBarNeed(const QString &title)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    font.setPointSizeF(std::max(11.0, font.pointSizeF()));
    return QFontMetrics(font).horizontalAdvance(title) + 2 * 3 * 24;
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

    // Every title the application asks with fits on the title bar, in full.
    void windowIsWideEnoughForItsTitle_data()
    {
        QTest::addColumn<bool>("confirmation"); // false: an alert
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("delete one") << true << QStringLiteral("Delete this dictation?")
                                    << QStringLiteral("It removes the text and its recording from your history. It "
                                                      "cannot be undone.");
        QTest::newRow("delete all") << true << QStringLiteral("Delete all dictation data?")
                                    << QStringLiteral("Every stored dictation and recording is removed from this "
                                                      "computer. Your dictionary and app rules stay. This cannot be "
                                                      "undone.");
        QTest::newRow("restore") << true << QStringLiteral("Replace all current data?")
                                 << QStringLiteral("This replaces your dictations and recordings with the backup, "
                                                   "then Quillet restarts. Your current data is overwritten and "
                                                   "cannot be recovered.");
        QTest::newRow("failure") << false << QStringLiteral("Something went wrong")
                                 << QStringLiteral("The backup file could not be opened.");
        QTest::newRow("update check") << false << QStringLiteral("Check for Updates")
                                      << QStringLiteral("You're up to date.");
    }

    void windowIsWideEnoughForItsTitle()
    {
        QFETCH(bool, confirmation);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QtDialogs dialogs;
        int width = 0;
        QString windowTitle;
        if (confirmation) {
            whenShown([&](QMessageBox *box) {
                width = box->width();
                windowTitle = box->windowTitle();
                box->reject();
            });
            QVERIFY(!dialogs.confirm(title, text, QStringLiteral("Go on"), true));
        } else {
            dialogs.inform(title, text);
            QMessageBox *box = shownBox();
            QVERIFY(box);
            width = box->width();
            windowTitle = box->windowTitle();
            box->close();
            QTRY_VERIFY(!shownBox());
        }
        QCOMPARE(windowTitle, title);
        QVERIFY2(width >= titleBarNeed(title),
                 qPrintable(QStringLiteral("%1 wide, the title needs %2").arg(width).arg(titleBarNeed(title))));
        // Still a message box, not a banner across the screen.
        QVERIFY(width <= 800);
    }

    // A chooser starts in the folder it is given, with the proposed name in it; never in the
    // working folder.
    void choosersStartWhereTheyAreAsked_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name"); // proposed in the name field; empty for an open chooser
        const QString backups = TestSupport::testHome() + QStringLiteral("/Backups");
        QTest::newRow("open in a folder") << false << backups << backups << QString();
        QTest::newRow("open, no folder") << false << QString() << QDir::homePath() << QString();
        QTest::newRow("save in a folder") << true << backups + QStringLiteral("/Quillet Backup.zip") << backups
                                          << QStringLiteral("Quillet Backup.zip");
        QTest::newRow("save, a bare name")
            << true << QStringLiteral("Quillet History.md") << QDir::homePath() << QStringLiteral("Quillet History.md");
    }

    void choosersStartWhereTheyAreAsked()
    {
        QFETCH(bool, save);
        QFETCH(QString, given);
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QVERIFY(QDir().mkpath(TestSupport::testHome() + QStringLiteral("/Backups")));
        // Started from elsewhere, as from a terminal in another folder.
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        QString shownFolder;
        QString shownName;
        whenShown<QFileDialog>([&](QFileDialog *chooser) {
            shownFolder = chooser->directory().absolutePath();
            if (auto *field = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                shownName = field->text();
            chooser->reject();
        });
        QtDialogs dialogs;
        const QString chosen = save ? dialogs.saveFile(QStringLiteral("Save"), given, QString())
                                    : dialogs.openFile(QStringLiteral("Open"), given, QString());
        QCOMPARE(chosen, QString());
        QCOMPARE(shownFolder, folder);
        if (save)
            QCOMPARE(shownName, name);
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
