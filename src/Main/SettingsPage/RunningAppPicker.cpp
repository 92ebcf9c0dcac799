/*
 * Builds the sheet that lists running applications for a per-application rule. The static apps()
 * turns the catalog's running applications into the entries to offer, and the constructor turns
 * each entry into an AppRowButton whose click passes that entry to onPick. Escape and the Cancel
 * button both call the stored m_onCancel. Nothing here hides or deletes the sheet; that is left to
 * whoever supplied the two callbacks.
 */
#include "Main/SettingsPage/RunningAppPicker.h"

#include "App/Style/QuietButtonStyle.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/Widgets/ElidedLabel.h"
#include "Main/Widgets/RoundedPanel.h"
#include "Main/Widgets/SymbolLabel.h"

#include <QAbstractButton>
#include <QCollator>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The scroll area's fixed height, so a long list scrolls inside the sheet instead of making the
// sheet taller.
constexpr int listHeight = 280;

/// One application of the list: the whole row takes the click.
class AppRowButton : public QAbstractButton
{
public:
    // Lays out an optional 22×22 icon, the name, which takes all spare width through its stretch
    // of 1, and a trailing plus mark, all inside 10 by 7 pixel margins.
    AppRowButton(const RunningAppPicker::RunningApp &app, QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("runningApp"));
        // The name is the label's to draw; the button carries it for assistive tools.
        setAccessibleName(app.name);
        setCursor(Qt::PointingHandCursor);
        // A button will not go below its wish; a row must, to its list's width.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 7, 10, 7);
        row->setSpacing(10);
        // An empty path, or one whose image yields a null pixmap, leaves the icon label out
        // entirely, so the name starts at the row's left margin.
        if (!app.iconPath.isEmpty()) {
            // Rendered at the widget's device pixel ratio so the 22-point icon stays sharp on
            // high-density screens.
            const QPixmap pixmap = QIcon(app.iconPath).pixmap(QSize(22, 22), devicePixelRatioF());
            if (!pixmap.isNull()) {
                auto *icon = new QLabel(this);
                icon->setFixedSize(22, 22);
                icon->setPixmap(pixmap);
                row->addWidget(icon);
            }
        }
        // Names come from other programs: plain text, as long as they like, in the list's width;
        // right-to-left ones start beside the icon like the others.
        m_name = new ElidedLabel(app.name, this);
        m_name->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        m_name->setFont(Typography::font(TextStyle::callout));
        Typography::setTextColor(m_name, Typography::primaryText());
        row->addWidget(m_name, 1);
        // The mark says the row adds: lime in dark, the accent's darker shade on the light row.
        row->addWidget(new SymbolLabel(QStringLiteral("plus.circle"), 12, Theme::accentText(), this));
        // Runs after the last child is added, so the icon, name and mark all get the attribute;
        // pointer events then go to the row itself, which presses, shows the hand cursor and
        // answers tooltips.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // The button has no content of its own to measure, so its wish is the layout's: margins plus
    // the tallest child.
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    // Tooltip events for a name that fits fall through to the base handling, so no tooltip repeats
    // a name already shown in full.
    bool event(QEvent *event) override
    {
        // The row takes the pointer for its label, so it shows the label's tooltip too.
        if (event->type() == QEvent::ToolTip && m_name->isElided()) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), m_name->fullText(), this);
            return true;
        }
        return QAbstractButton::event(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The pressed state is shown only by drawing the row's background at three-quarters
        // opacity.
        if (isDown())
            painter.setOpacity(0.75);
        // Only the rounded background is painted here; the icon, name and mark are child widgets
        // drawn over it.
        RoundedPanel::paint(painter, rect(), {Theme::subtleFill(), 1.0, std::nullopt, 1.0, 1.0, 9}, palette());
    }
    // Every point of the rectangle counts as a hit, margins included, so the row presses wherever
    // the pointer lands.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    ElidedLabel *m_name = nullptr;
};

// True when the entry is this process: a non-zero pid equal to its own, or an identifier matching,
// case ignored, either the fixed name or the application's name. A pid of zero never matches by
// pid.
bool isSelf(const RunningApplication &app)
{
    if (app.pid != 0 && app.pid == QCoreApplication::applicationPid())
        return true;
    const QString id = app.app.bundleId.value_or(QString());
    return id.compare(QStringLiteral("quillet"), Qt::CaseInsensitive) == 0
           || id.compare(QCoreApplication::applicationName(), Qt::CaseInsensitive) == 0;
}

} // namespace

// Checked in order: length and first character, then every character. For example,
// "org.example.Editor_2" passes, while ".hidden", "-x", "a b" (space) and any non-ASCII letter
// such as "é" fail.
bool RunningAppPicker::isWellFormedId(const QString &id)
{
    if (id.isEmpty() || id.size() > 255 || id.startsWith(u'.') || id.startsWith(u'-'))
        return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
               || c == u'_' || c == u'-' || c == u'+';
    });
}

// Filters in the catalog's order, so the first entry with a given identifier wins and later ones
// are dropped.
QList<RunningAppPicker::RunningApp> RunningAppPicker::apps(AppCatalog *catalog)
{
    QList<RunningApp> found;
    if (!catalog)
        return found;
    // An identifier is recorded only after every check passes, so an entry rejected for an empty
    // name does not block a later entry with the same identifier that has one.
    QSet<QString> taken;
    for (const RunningApplication &running : catalog->runningApplications()) {
        const QString id = running.app.bundleId.value_or(QString());
        const QString name = running.app.name.value_or(QString());
        if (!isWellFormedId(id) || isSelf(running) || taken.contains(id) || name.isEmpty())
            continue;
        taken.insert(id);
        found.append({id, name, running.app.iconPath});
    }
    // Compares names with the default locale's collation, case ignored, so "apple" sorts before
    // "Banana". The stable sort keeps catalog order among names the collator calls equal.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(found.begin(), found.end(), [&collator](const RunningApp &a, const RunningApp &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return found;
}

// onPick is copied into each row's click handler, while onCancel is kept as a member because
// keyPressEvent needs it as well.
RunningAppPicker::RunningAppPicker(const QList<RunningApp> &apps, std::function<void(const RunningApp &)> onPick,
                                   std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent)
    , m_onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("runningAppPicker"));
    setFixedWidth(sheetWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Choose an application"), this);
    title->setFont(Typography::font(TextStyle::headline));
    title->setAlignment(Qt::AlignCenter);
    Typography::setTextColor(title, Typography::primaryText());
    column->addWidget(title);
    auto *caption = new QLabel(QStringLiteral("The rule applies whenever you dictate into it."), this);
    caption->setFont(Typography::font(TextStyle::caption));
    caption->setAlignment(Qt::AlignCenter);
    Typography::setTextColor(caption, Typography::secondaryText());
    column->addWidget(caption);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("runningAppList"));
    scroll->setFixedHeight(listHeight);
    // The list takes the viewport's width, and with no horizontal bar a long name is elided in its
    // row rather than scrolled sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(4);
    for (const RunningApp &app : apps) {
        auto *row = new AppRowButton(app, list);
        // The entry is captured by value, so each row still reports its own application after the
        // apps argument is gone.
        connect(row, &QAbstractButton::clicked, this, [onPick, app] {
            if (onPick)
                onPick(app);
        });
        rows->addWidget(row);
    }
    // An empty list would look broken: say why there is nothing to pick.
    if (apps.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No other application with a window is running."), list);
        none->setObjectName(QStringLiteral("noRunningApps"));
        none->setWordWrap(true);
        none->setAlignment(Qt::AlignCenter);
        none->setFont(Typography::font(TextStyle::caption));
        Typography::setTextColor(none, Typography::secondaryText());
        rows->addWidget(none);
    }
    // The trailing stretch keeps the rows, or the note, at the top when they do not fill the
    // list's height.
    rows->addStretch(1);
    scroll->setWidget(list);
    // Neither the viewport nor the list fills a background, so the sheet's own backdrop shows
    // behind the rows.
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    column->addWidget(scroll);

    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    QuietButtonStyle::apply(cancel);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (m_onCancel)
            m_onCancel();
    });
    column->addWidget(cancel, 0, Qt::AlignHCenter);
}

// Every key except the platform's cancel sequence goes to QWidget's default handling, which passes
// it on to the parent.
void RunningAppPicker::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves as "Cancel" does, without a pick.
    if (event->matches(QKeySequence::Cancel)) {
        if (m_onCancel)
            m_onCancel();
        return;
    }
    QWidget::keyPressEvent(event);
}
