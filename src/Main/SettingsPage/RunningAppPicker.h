#pragma once

#include "Platform/AppCatalog.h"

#include <QList>
#include <QWidget>

#include <functional>

class QKeyEvent;

/// The sheet of the per-application rules card that lists the applications running now, each a
/// row that picks it; "Cancel" or Escape leads out without a pick. With none to offer, the list
/// says why.
class RunningAppPicker : public QWidget
{
    Q_OBJECT
public:
    struct RunningApp
    {
        QString bundleId; ///< also the row's identity
        QString name;
        QString iconPath; ///< an existing image file, or empty
    };

    RunningAppPicker(const QList<RunningApp> &apps, std::function<void(const RunningApp &)> onPick,
                     std::function<void()> onCancel, QWidget *parent = nullptr);

    /// The applications to offer, from the catalog's running ones: each with a well-formed
    /// identifier and a name, never Quillet itself, each identifier once, by name (localized, case
    /// ignored; equal names keep the catalog's order). A null catalog offers none.
    static QList<RunningApp> apps(AppCatalog *catalog);
    /// True for an identifier that may name a file or an icon: 1-255 letters, digits, ".", "_",
    /// "-" and "+", not starting with "." or "-" (the rule the desktop-entry index applies).
    static bool isWellFormedId(const QString &id);

    static constexpr int sheetWidth = 340;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onCancel;
};
