#pragma once

#include "Platform/Dialogs.h"

/// Dialogs as Qt draws them: QFileDialog and QMessageBox. Choosers and confirmations sit over the
/// window that is active when asked; alerts are windows of their own.
class QtDialogs : public Dialogs
{
public:
    QString openFile(const QString &title, const QString &folder, const QString &filters) override;
    QString saveFile(const QString &title, const QString &suggestedPath, const QString &filters) override;
    bool confirm(const QString &title, const QString &text, const QString &confirmText, bool destructive,
                 const QString &cancelText = QStringLiteral("Cancel")) override;
    void inform(const QString &title, const QString &text) override;
};
