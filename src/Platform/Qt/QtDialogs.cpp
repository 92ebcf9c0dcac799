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
    box->show();
    box->raise();
    box->activateWindow();
}
