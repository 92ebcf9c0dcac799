#include "Main/SettingsPage/AppRulesView.h"

#include "App/Style/LayoutRows.h"
#include "App/Style/LimeButtonStyle.h"
#include "App/Style/QuietButtonStyle.h"
#include "App/Style/Symbols.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Data/Store/AppRuleStore.h"
#include "Main/SettingsPage/RunningAppPicker.h"
#include "Main/Widgets/RoundedPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString defaultValue = QStringLiteral("default");

} // namespace

AppRulesView::AppRulesView(Services services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_styles(CleanupStyle::builtIns() + CleanupStyle::customs())
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    if (m_services.store)
        connect(m_services.store, &AppRuleStore::rulesChanged, this, &AppRulesView::rebuild);
    rebuild();
}

QString AppRulesView::cleanupValue(const std::optional<bool> &override)
{
    if (!override)
        return defaultValue;
    return *override ? QStringLiteral("on") : QStringLiteral("off");
}

std::optional<bool> AppRulesView::cleanupOverride(const QString &value)
{
    if (value == defaultValue)
        return std::nullopt;
    return value == QStringLiteral("on");
}

QString AppRulesView::textValue(const std::optional<QString> &override)
{
    return override.value_or(defaultValue);
}

std::optional<QString> AppRulesView::textOverride(const QString &value)
{
    if (value == defaultValue)
        return std::nullopt;
    return value;
}

void AppRulesView::refresh()
{
    m_styles = CleanupStyle::builtIns() + CleanupStyle::customs();
    rebuild();
}

void AppRulesView::setLanguages(const QList<LanguageOption> &languages)
{
    if (languages.isEmpty())
        return;
    m_languages = languages;
    rebuild();
}

void AppRulesView::showPicker()
{
    auto *picker = new RunningAppPicker(
        RunningAppPicker::apps(m_services.catalog),
        [this](const RunningAppPicker::RunningApp &app) {
            if (m_services.store)
                m_services.store->add(app.bundleId, app.name);
            if (m_services.closeSheet)
                m_services.closeSheet();
        },
        [this] {
            if (m_services.closeSheet)
                m_services.closeSheet();
        });
    if (m_services.presentSheet) {
        m_services.presentSheet(picker);
    } else {
        // With no window to lay it over, the sheet is a window of its own.
        picker->setParent(this, Qt::Dialog);
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->show();
    }
}

void AppRulesView::rebuild()
{
    LayoutRows::clear(m_layout);
    const QList<AppRule> rules = m_services.store ? m_services.store->rules() : QList<AppRule>();
    auto *footer = new QHBoxLayout;
    footer->setSpacing(10);
    auto *add = new QPushButton(QStringLiteral("Add App"), this);
    add->setObjectName(QStringLiteral("addApp"));
    add->setEnabled(m_services.store != nullptr);
    connect(add, &QPushButton::clicked, this, &AppRulesView::showPicker);
    if (rules.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("No rules yet. Give an app its own cleanup or language, a code editor "
                                                "can receive raw text while mail stays polished."),
                                 this);
        empty->setObjectName(QStringLiteral("noRules"));
        empty->setWordWrap(true);
        empty->setFont(Typography::font(TextStyle::caption));
        Typography::setTextColor(empty, Typography::secondaryText());
        footer->addWidget(empty, 1, Qt::AlignTop);
        LimeButtonStyle::apply(add);
        footer->addWidget(add, 0, Qt::AlignTop);
    } else {
        for (const AppRule &rule : rules)
            m_layout->addWidget(ruleRow(rule));
        footer->addStretch(1);
        QuietButtonStyle::apply(add);
        footer->addWidget(add);
    }
    m_layout->addLayout(footer);
}

void AppRulesView::fillPicker(QComboBox *box, const QList<QPair<QString, QString>> &items, const QString &value)
{
    // Small enough that "Language default" fits the narrow picker.
    box->setFont(Typography::font(TextStyle::subheadline));
    for (const auto &[text, data] : items)
        box->addItem(text, data);
    // A stored value that no item carries selects nothing; it stays stored until the user picks.
    box->setCurrentIndex(box->findData(value));
}

QWidget *AppRulesView::ruleRow(const AppRule &rule)
{
    auto *row = new RoundedPanel(Theme::subtleFill(), 10, this);
    row->setObjectName(QStringLiteral("ruleRow"));
    row->setAccessibleName(rule.appName);
    row->setProperty("bundleId", rule.bundleId);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(10);
    if (m_services.iconView)
        layout->addWidget(m_services.iconView(rule.bundleId, row), 0, Qt::AlignVCenter);
    auto *name = new QLabel(row);
    name->setObjectName(QStringLiteral("ruleAppName"));
    // Names come from other programs' windows: plain text, never markup.
    name->setTextFormat(Qt::PlainText);
    name->setText(rule.appName);
    name->setFont(Typography::font(TextStyle::callout, QFont::Medium));
    name->setMinimumWidth(40);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Typography::setTextColor(name, Typography::primaryText());
    layout->addWidget(name, 1);
    layout->addSpacing(8);

    auto *cleanup = new QComboBox(row);
    cleanup->setObjectName(QStringLiteral("ruleCleanup"));
    cleanup->setFixedWidth(110);
    fillPicker(cleanup,
               {{QStringLiteral("Cleanup default"), defaultValue},
                {QStringLiteral("Cleanup on"), QStringLiteral("on")},
                {QStringLiteral("Cleanup off"), QStringLiteral("off")}},
               cleanupValue(rule.cleanupOverride));
    auto *language = new QComboBox(row);
    language->setObjectName(QStringLiteral("ruleLanguage"));
    language->setFixedWidth(120);
    QList<QPair<QString, QString>> languageItems{{QStringLiteral("Language default"), defaultValue}};
    for (const LanguageOption &option : std::as_const(m_languages))
        languageItems.append({option.label, option.id});
    fillPicker(language, languageItems, textValue(rule.languageOverride));
    auto *style = new QComboBox(row);
    style->setObjectName(QStringLiteral("ruleStyle"));
    style->setFixedWidth(110);
    QList<QPair<QString, QString>> styleItems{{QStringLiteral("Style default"), defaultValue}};
    for (const CleanupStyle &option : std::as_const(m_styles))
        styleItems.append({option.name, option.id});
    fillPicker(style, styleItems, textValue(rule.styleOverride));

    // Each write starts from the rule as this row was built and changes one override.
    AppRuleStore *store = m_services.store;
    connect(cleanup, &QComboBox::activated, this, [store, rule, cleanup](int index) {
        AppRule changed = rule;
        changed.cleanupOverride = cleanupOverride(cleanup->itemData(index).toString());
        store->save(changed);
    });
    connect(language, &QComboBox::activated, this, [store, rule, language](int index) {
        AppRule changed = rule;
        changed.languageOverride = textOverride(language->itemData(index).toString());
        store->save(changed);
    });
    connect(style, &QComboBox::activated, this, [store, rule, style](int index) {
        AppRule changed = rule;
        changed.styleOverride = textOverride(style->itemData(index).toString());
        store->save(changed);
    });
    layout->addWidget(cleanup);
    layout->addWidget(language);
    layout->addWidget(style);

    auto *trash = new QToolButton(row);
    trash->setObjectName(QStringLiteral("removeRule"));
    trash->setAccessibleName(QStringLiteral("Remove ") + rule.appName);
    trash->setAutoRaise(true);
    trash->setCursor(Qt::PointingHandCursor);
    trash->setIcon(QIcon(Symbols::pixmap(QStringLiteral("trash"), 11, Typography::secondaryText().resolve(palette()),
                                         devicePixelRatioF())));
    trash->setIconSize(QSize(11, 11));
    connect(trash, &QToolButton::clicked, this, [store, rule] { store->remove(rule); });
    layout->addWidget(trash);
    return row;
}
