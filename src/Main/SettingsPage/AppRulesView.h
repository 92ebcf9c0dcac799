#pragma once

#include "Data/Records/AppRule.h"
#include "Refine/CleanupStyle.h"
#include "Transcription/LanguageOption.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class AppCatalog;
class AppRuleStore;
class QComboBox;
class QVBoxLayout;

/// The body of the per-application rules card: one row per rule with its application's icon and
/// name, three pickers for its cleanup, language and style overrides ("default" clears one), and a
/// button that removes it; "Add App" offers the running applications in a sheet. Every change is
/// saved at once through the rule store, and the rows follow the store's rules.
class AppRulesView : public QWidget
{
    Q_OBJECT
public:
    /// What the card works with; every member may be empty.
    struct Services
    {
        AppRuleStore *store = nullptr; ///< null: no rules, and none can be added
        AppCatalog *catalog = nullptr; ///< the running applications
        /// Makes the icon view of an application.
        std::function<QWidget *(const std::optional<QString> &bundleId, QWidget *parent)> iconView;
        /// Shows a sheet over the window (taking it over) and closes it again.
        std::function<void(QWidget *sheet)> presentSheet;
        std::function<void()> closeSheet;
    };

    explicit AppRulesView(Services services, QWidget *parent = nullptr);

    /// Re-reads the styles (the style editor may have changed them).
    void refresh();
    /// The language pickers' items; an empty list leaves them as they are. The settings page loads
    /// the list once for its own picker and this card.
    void setLanguages(const QList<LanguageOption> &languages);
    /// Opens the running-application sheet ("Add App").
    void showPicker();

    /// The value a picker shows for an override, and the override a chosen value stores.
    static QString cleanupValue(const std::optional<bool> &override);
    static std::optional<bool> cleanupOverride(const QString &value);
    static QString textValue(const std::optional<QString> &override);
    static std::optional<QString> textOverride(const QString &value);

private:
    void rebuild();
    QWidget *ruleRow(const AppRule &rule);
    void fillPicker(QComboBox *box, const QList<QPair<QString, QString>> &items, const QString &value);

    Services m_services;
    QList<LanguageOption> m_languages;
    QList<CleanupStyle> m_styles;
    QVBoxLayout *m_layout = nullptr;
};
