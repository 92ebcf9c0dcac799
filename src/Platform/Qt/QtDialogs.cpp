#include "Platform/Qt/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

QString QtDialogs::openFile(const QString &title, const QString &folder, const QString &filters)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, folder, filters);
}

QString QtDialogs::saveFile(const QString &title, const QString &suggestedPath, const QString &filters)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggestedPath, filters);
}

bool QtDialogs::confirm(const QString &title, const QString &text, const QString &confirmText, bool destructive)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton *confirmButton =
        box.addButton(confirmText, destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    // A stray Return must not delete anything.
    box.setDefaultButton(destructive ? cancel : confirmButton);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == confirmButton;
}

void QtDialogs::inform(const QString &title, const QString &text)
{
    // Not modal, and a window of its own: whoever tells the user something carries on at once, and
    // the message stays when the window that was active closes.
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    box->raise();
    box->activateWindow();
}
