#include "Main/SettingsPage/AppRulesView.h"

#include "App/Style/LayoutRows.h"
#include "App/Style/LimeButtonStyle.h"
#include "App/Style/QuietButtonStyle.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Data/Store/AppRuleStore.h"
#include "Main/SettingsPage/RunningAppPicker.h"
#include "Main/Widgets/ElidedLabel.h"
#include "Main/Widgets/RoundedPanel.h"
#include "Main/Widgets/SymbolLabel.h"
#include "Transcription/SupportedLanguages.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString defaultValue = QStringLiteral("default");
/// The least room the name keeps before the pickers may join its line.
constexpr int nameRoomOnOneLine = 160;

/// A picker of a rule: the chosen text ends in "…" when the face is too narrow for it (a style's
/// name may be a sentence), with the whole text in the tooltip.
class RulePicker : public QComboBox
{
public:
    explicit RulePicker(QWidget *parent)
        : QComboBox(parent)
    {
        setFont(Typography::font(TextStyle::subheadline));
        // The row gives the width; the longest item does not ask for it.
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        setMinimumContentsLength(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QComboBox::currentIndexChanged, this, [this] {
            updateToolTip();
            updateGeometry();
        });
    }

    /// Wide enough for the chosen text, so a row with room shows it whole.
    QSize sizeHint() const override { return {widthFor(currentText()), QComboBox::sizeHint().height()}; }

    /// The width at which the face shows `text` whole.
    int widthFor(const QString &text) const
    {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QSize content(fontMetrics().horizontalAdvance(text) + 2, fontMetrics().height());
        return style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, this).width();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, faceWidth());
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QComboBox::resizeEvent(event);
        updateToolTip();
    }

private:
    /// Room for the chosen text: the style draws it a pixel in from each side of its field.
    int faceWidth() const
    {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 2;
    }

    void updateToolTip()
    {
        const QString text = currentText();
        setToolTip(fontMetrics().horizontalAdvance(text) > faceWidth() ? text : QString());
    }
};

/// One rule: its application's icon and name, the three pickers and the trash button. The
/// pickers stand on the name's line, at their own widths, where the row leaves the name room
/// beside them; elsewhere they share a line of their own under the name.
class RuleRow : public RoundedPanel
{
public:
    struct Picker
    {
        RulePicker *box;
        int width; ///< its width on the name's line
    };

    explicit RuleRow(QWidget *parent)
        : RoundedPanel(Theme::subtleFill(), 10, parent)
    {
        setObjectName(QStringLiteral("ruleRow"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(10, 8, 10, 8);
        column->setSpacing(8);
        m_top = new QHBoxLayout;
        m_top->setSpacing(spacing);
        column->addLayout(m_top);
        m_lower = new QWidget(this);
        m_lowerLayout = new QHBoxLayout(m_lower);
        m_lowerLayout->setContentsMargins(0, 0, 0, 0);
        m_lowerLayout->setSpacing(0);
        column->addWidget(m_lower);
        m_pickerBox = new QWidget(this);
        m_pickerBox->setObjectName(QStringLiteral("rulePickers"));
        m_pickerLayout = new QHBoxLayout(m_pickerBox);
        m_pickerLayout->setContentsMargins(0, 0, 0, 0);
        m_pickerLayout->setSpacing(spacing);
    }

    void setParts(QWidget *icon, ElidedLabel *name, const QList<Picker> &pickers, QWidget *trash)
    {
        if (icon) {
            m_lead = icon->sizeHint().width() + spacing;
            m_top->addWidget(icon, 0, Qt::AlignVCenter);
        }
        m_name = name;
        m_top->addWidget(name, 1);
        m_trash = trash;
        m_top->addWidget(trash, 0, Qt::AlignVCenter);
        m_lowerLayout->addSpacing(m_lead);
        m_pickers = pickers;
        // Under the name the pickers share the line by what their chosen texts need.
        for (const Picker &picker : pickers)
            m_pickerLayout->addWidget(picker.box);
        place(false);
    }

    /// The narrowest the row can be: pickers on their own line, each still showing its
    /// "default" item whole.
    QSize minimumSizeHint() const override
    {
        const QMargins margins = layout()->contentsMargins();
        int pickers = spacing * std::max(0, int(m_pickers.size()) - 1);
        for (const Picker &picker : m_pickers)
            pickers += least(picker);
        const int nameLine = m_lead + m_name->minimumSizeHint().width() + spacing + m_trash->sizeHint().width();
        return {margins.left() + margins.right() + std::max(nameLine, m_lead + pickers),
                RoundedPanel::minimumSizeHint().height()};
    }

    bool pickersOnNameLine() const { return m_oneLine; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        RoundedPanel::resizeEvent(event);
        place(width() >= oneLineWidth());
    }

private:
    static constexpr int spacing = 10;

    static int least(const Picker &picker) { return picker.box->widthFor(picker.box->itemText(0)); }
    /// Its width on the name's line: its own, or more where the chosen text needs it.
    static int wanted(const Picker &picker)
    {
        return std::max({picker.width, least(picker), picker.box->sizeHint().width()});
    }

    int oneLineWidth() const
    {
        const QMargins margins = layout()->contentsMargins();
        int width =
            margins.left() + margins.right() + m_lead + nameRoomOnOneLine + spacing + m_trash->sizeHint().width();
        for (const Picker &picker : m_pickers)
            width += wanted(picker) + spacing;
        return width;
    }

    void place(bool oneLine)
    {
        if (m_placed && oneLine == m_oneLine)
            return;
        m_placed = true;
        m_oneLine = oneLine;
        if (oneLine) {
            m_lowerLayout->removeWidget(m_pickerBox);
            m_top->insertWidget(m_top->indexOf(m_trash), m_pickerBox);
        } else {
            m_top->removeWidget(m_pickerBox);
            m_lowerLayout->addWidget(m_pickerBox, 1);
        }
        m_lower->setVisible(!oneLine);
        for (const Picker &picker : std::as_const(m_pickers)) {
            if (oneLine) {
                picker.box->setFixedWidth(wanted(picker));
            } else {
                picker.box->setMinimumWidth(least(picker));
                picker.box->setMaximumWidth(QWIDGETSIZE_MAX);
            }
        }
    }

    QHBoxLayout *m_top = nullptr;
    QWidget *m_lower = nullptr;
    QHBoxLayout *m_lowerLayout = nullptr;
    QWidget *m_pickerBox = nullptr;
    QHBoxLayout *m_pickerLayout = nullptr;
    ElidedLabel *m_name = nullptr;
    QWidget *m_trash = nullptr;
    QList<Picker> m_pickers;
    int m_lead = 0;
    bool m_placed = false;
    bool m_oneLine = false;
};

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

QWidget *AppRulesView::ruleRow(const AppRule &rule)
{
    auto *row = new RuleRow(this);
    row->setAccessibleName(rule.appName);
    row->setProperty("bundleId", rule.bundleId);
    QWidget *icon = m_services.iconView ? m_services.iconView(rule.bundleId, row) : nullptr;
    auto *name = new ElidedLabel(rule.appName, row);
    name->setObjectName(QStringLiteral("ruleAppName"));
    name->setFont(Typography::font(TextStyle::callout, QFont::Medium));
    // Right-to-left names too start beside their icon, not over against the pickers.
    name->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    Typography::setTextColor(name, Typography::primaryText());

    auto *cleanup = new RulePicker(row);
    cleanup->setObjectName(QStringLiteral("ruleCleanup"));
    fillPicker(cleanup,
               {{QStringLiteral("Cleanup default"), defaultValue},
                {QStringLiteral("Cleanup on"), QStringLiteral("on")},
                {QStringLiteral("Cleanup off"), QStringLiteral("off")}},
               cleanupValue(rule.cleanupOverride));
    auto *language = new RulePicker(row);
    language->setObjectName(QStringLiteral("ruleLanguage"));
    QList<QPair<QString, QString>> languageItems{{QStringLiteral("Language default"), defaultValue}};
    for (const LanguageOption &option : std::as_const(m_languages))
        languageItems.append({option.label, option.id});
    const QString languageValue = textValue(rule.languageOverride);
    // A language the list does not hold (not loaded yet, or no longer offered) is still the
    // rule's language: shown by its name, and stored unchanged until the user picks another.
    const bool listed = std::any_of(languageItems.cbegin(), languageItems.cend(),
                                    [&languageValue](const auto &item) { return item.second == languageValue; });
    if (!listed)
        languageItems.append({SupportedLanguages::label(languageValue), languageValue});
    fillPicker(language, languageItems, languageValue);
    auto *style = new RulePicker(row);
    style->setObjectName(QStringLiteral("ruleStyle"));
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

    auto *trash = new QToolButton(row);
    trash->setObjectName(QStringLiteral("removeRule"));
    trash->setAccessibleName(QStringLiteral("Remove ") + rule.appName);
    trash->setAutoRaise(true);
    trash->setCursor(Qt::PointingHandCursor);
    trash->setFixedSize(20, 20);
    // Drawn by a symbol that follows the window between light and dark.
    auto *symbol = new SymbolLabel(QStringLiteral("trash"), 11, Typography::secondaryText(), trash);
    symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    symbol->move(4, 4);
    connect(trash, &QToolButton::clicked, this, [store, rule] { store->remove(rule); });
    row->setParts(icon, name, {{cleanup, 110}, {language, 120}, {style, 110}}, trash);
    return row;
}

void AppRulesView::fillPicker(QComboBox *box, const QList<QPair<QString, QString>> &items, const QString &value)
{
    for (const auto &[text, data] : items)
        box->addItem(text, data);
    // A stored value that no item carries selects nothing; it stays stored until the user picks.
    box->setCurrentIndex(box->findData(value));
}
