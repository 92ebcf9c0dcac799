#include "Platform/Qt/QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>

#include <algorithm>

namespace {

/// What a title bar keeps beside its title: about 32 pixels for each of the close, maximise and
/// minimise buttons, and as much again on the other side, as most window managers centre the
/// title between the two ends.
constexpr int titleBarButtonsPx = 2 * 3 * 32;
/// The smallest title-bar font in common use: GNOME sets its titles in 11-point bold; Xfce and
/// KDE use bold or regular text of about the same size.
constexpr double titleBarPointSize = 11;

/// How wide a window must be for a title bar to show all of `title`.
int titleBarWidth(const QString &title)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    if (font.pointSizeF() < titleBarPointSize)
        font.setPointSizeF(titleBarPointSize);
    return QFontMetrics(font).horizontalAdvance(title) + titleBarButtonsPx;
}

/// Widens `box` to what its title needs. A message box sizes itself to its text and leaves its
/// title 50 pixels of room, which the title bar's buttons take, so the window manager cuts the
/// title short. A spacer across the bottom row holds the width without taking height.
void fitTitle(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    int width = titleBarWidth(box.windowTitle());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    const QMargins margins = grid->contentsMargins();
    const int spacer = width - margins.left() - margins.right();
    if (spacer <= 0)
        return;
    grid->addItem(new QSpacerItem(spacer, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  std::max(0, grid->rowCount() - 1), 0, 1, std::max(1, grid->columnCount()));
}

} // namespace

QString QtDialogs::openFile(const QString &title, const QString &folder, const QString &filters)
{
    // Never the working folder, which means nothing to someone who started Quillet from a menu.
    const QString start = folder.isEmpty() ? QDir::homePath() : folder;
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, start, filters);
}

QString QtDialogs::saveFile(const QString &title, const QString &suggestedPath, const QString &filters)
{
    const QString start = suggestedPath.isEmpty() || QFileInfo(suggestedPath).isRelative()
                              ? QDir::home().filePath(suggestedPath)
                              : suggestedPath;
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, start, filters);
}

bool QtDialogs::confirm(const QString &title, const QString &text, const QString &confirmText, bool destructive,
                        const QString &cancelText)
{
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::NoButton, QApplication::activeWindow());
    // The question heads the body: many window managers show no title bar.
    box.setInformativeText(text);
    QPushButton *confirmButton =
        box.addButton(confirmText, destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(cancelText, QMessageBox::RejectRole);
    // A stray Return must not delete anything.
    box.setDefaultButton(destructive ? cancel : confirmButton);
    box.setEscapeButton(cancel);
    fitTitle(box);
    box.exec();
    return box.clickedButton() == confirmButton;
}

void QtDialogs::inform(const QString &title, const QString &text)
{
    // Not modal, and a window of its own: whoever tells the user something carries on at once, and
    // the message stays when the window that was active closes.
    auto *box = new QMessageBox(QMessageBox::Information, title, title, QMessageBox::Ok);
    box->setInformativeText(text);
    box->setAttribute(Qt::WA_DeleteOnClose);
    fitTitle(*box);
    box->show();
    box->raise();
    box->activateWindow();
}
