/*
 * Builds the fixed-width acknowledgements sheet: a header, a scrolling list of components, and a
 * row with a Done button. The list holds one ComponentBlock per given component, followed by the
 * closing note. ComponentList asks for as much height as its content needs, never less than
 * `listHeight`, so the sheet grows to show whole entries. The view never closes itself; Done and
 * Escape only call `onClose`, when one was given, and the owner decides what closing means.
 */
#include "Main/SettingsPage/AcknowledgementsView.h"

#include "App/Style/LimeButtonStyle.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/Widgets/ScrollColumn.h"
#include "Main/Widgets/SheetHeader.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

/// The least height of the list; it grows to its blocks where the window has room.
constexpr int listHeight = 220;
// Applied on all four sides of the sheet and taken twice off its width for the list: 420 - 2 * 20
// = 380.
constexpr int sheetInset = 20;

/// The components, scrolling: at least `listHeight` high and otherwise as tall as they are, so
/// the sheet shows as many whole entries as the window has room for instead of a narrow slot.
class ComponentList : public ScrollColumn
{
public:
    ComponentList(int width, QWidget *parent)
        : ScrollColumn({}, 12, parent)
        , m_width(width)
    {
        // Below this height the list does not shrink; a short window gets a scrolling list, not a
        // squeezed one.
        setMinimumHeight(listHeight);
    }

    QSize sizeHint() const override
    {
        // Measured as if the scroll bar took its room, so the entries never need more.
        const int room = m_width - verticalScrollBar()->sizeHint().width();
        // The labels wrap, so the body's height depends on its width. `heightForWidth` gives that
        // height when the body supports it; otherwise the body's own size hint is used.
        const int height = body()->hasHeightForWidth() ? body()->heightForWidth(room) : body()->sizeHint().height();
        // Content measuring 150 still asks for 220; content measuring 900 asks for 900.
        return {m_width, std::max(listHeight, height)};
    }

private:
    // The width fixed at construction, not the current width, so the hint does not change as the
    // list is laid out.
    int m_width;
};

/// One component's block on the subtle fill.
class ComponentBlock : public QWidget
{
public:
    ComponentBlock(const Acknowledgement &component, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("acknowledgement"));
        setAccessibleName(component.name);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(4);
        auto *name = new QLabel(component.name, this);
        name->setObjectName(QStringLiteral("acknowledgementName"));
        name->setFont(Typography::font(TextStyle::callout, QFont::DemiBold));
        Typography::setTextColor(name, Typography::primaryText());
        column->addWidget(name);
        auto *use = new QLabel(component.use, this);
        use->setFont(Typography::font(TextStyle::caption));
        use->setWordWrap(true);
        Typography::setTextColor(use, Typography::secondaryText());
        column->addWidget(use);
        auto *licence = new QLabel(component.licenceLine(), this);
        licence->setObjectName(QStringLiteral("acknowledgementLicence"));
        licence->setFont(Typography::font(TextStyle::caption2));
        licence->setWordWrap(true);
        // Adds 2 above the licence line on top of the column's spacing of 4, setting it slightly
        // apart from the use.
        licence->setContentsMargins(0, 2, 0, 0);
        Typography::setTextColor(licence, Typography::secondaryText());
        column->addWidget(licence);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::subtleFill().resolve(palette()));
        // Covers the whole widget with corners of radius 10. The fill is resolved from the palette
        // at paint time, like the waveform's idle colour.
        painter.drawRoundedRect(rect(), 10, 10);
    }
};

} // namespace

AcknowledgementsView::AcknowledgementsView(std::function<void()> onClose, const QList<Acknowledgement> &components,
                                           QWidget *parent)
    : QWidget(parent)
    , m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("acknowledgementsView"));
    setFixedWidth(sheetWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(sheetInset, sheetInset, sheetInset, sheetInset);
    column->setSpacing(14);

    column->addWidget(new SheetHeader(QStringLiteral("Acknowledgements"),
                                      QStringLiteral("Quillet is built with the help of these open-source projects."),
                                      this));

    // The list gets the sheet's inner width, here 380, which ComponentList uses for its height
    // measure.
    auto *scroll = new ComponentList(sheetWidth - 2 * sheetInset, this);
    scroll->setObjectName(QStringLiteral("acknowledgementList"));
    // The blocks are parented to the scroll body and added to its column, so they scroll inside
    // the list.
    QWidget *list = scroll->body();
    QVBoxLayout *blocks = scroll->column();
    for (const Acknowledgement &component : components)
        blocks->addWidget(new ComponentBlock(component, list));
    auto *closing = new QLabel(QStringLiteral("Quillet itself, its transcription, cleanup, and coaching, run on your "
                                              "computer using on-device speech and language models. Your voice and "
                                              "text never leave your machine."),
                               list);
    closing->setObjectName(QStringLiteral("acknowledgementsClosing"));
    closing->setFont(Typography::font(TextStyle::caption2));
    closing->setWordWrap(true);
    Typography::setTextColor(closing, Typography::secondaryText());
    blocks->addWidget(closing);
    // When the list is taller than its content, as at the 220 minimum, the stretch keeps the
    // entries at the top.
    blocks->addStretch(1);
    column->addWidget(scroll);

    auto *doneRow = new QHBoxLayout;
    doneRow->addStretch(1);
    auto *done = new QPushButton(QStringLiteral("Done"), this);
    LimeButtonStyle::apply(done);
    connect(done, &QPushButton::clicked, this, [this] {
        // `onClose` may be an empty std::function, and calling an empty one throws
        // `std::bad_function_call`.
        if (m_onClose)
            m_onClose();
    });
    doneRow->addWidget(done);
    column->addLayout(doneRow);
}

void AcknowledgementsView::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves as "Done" does.
    if (event->matches(QKeySequence::Cancel)) {
        // Same check as the Done button, for the same reason.
        if (m_onClose)
            m_onClose();
        return;
    }
    // Other keys go to the base class, which ignores them so they pass on to the parent widget.
    QWidget::keyPressEvent(event);
}
