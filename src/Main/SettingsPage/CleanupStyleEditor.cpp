/*
 * Builds the cleanup-style sheet: a header, a fixed-height scrolling list of styles, a form to add
 * a style, and a Done button. The list shows the built-in styles first, each marked "built in",
 * then the custom styles held in m_customs, each with a trash button. add and remove change
 * m_customs, write the whole list through CleanupStyle::saveCustoms and then rebuild the list from
 * scratch. Every edit of either field runs updateAddButton, which enables Add only when both
 * trimmed texts hold something and resizes the instruction field.
 */
#include "Main/SettingsPage/CleanupStyleEditor.h"

#include "App/Style/LayoutRows.h"
#include "App/Style/LimeButtonStyle.h"
#include "App/Style/QuietButtonStyle.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Main/Widgets/ElidedLabel.h"
#include "Main/Widgets/RoundedPanel.h"
#include "Main/Widgets/ScrollColumn.h"
#include "Main/Widgets/SheetHeader.h"
#include "Main/Widgets/SymbolLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// The style list's fixed height in pixels; a longer list scrolls inside it.
constexpr int listHeight = 170;

bool isTrimmable(QChar c)
{
    // Separator_Space covers the ordinary space and the no-break spaces; a tab is a control
    // character, hence its own test.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

int documentLines(const QPlainTextEdit *edit)
{
    int lines = 0;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return lines;
}

} // namespace

CleanupStyleEditor::CleanupStyleEditor(std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_onClose(std::move(onClose))
    , m_customs(CleanupStyle::customs())
{
    setObjectName(QStringLiteral("cleanupStyleEditor"));
    setFixedWidth(sheetWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    column->addWidget(new SheetHeader(QStringLiteral("Cleanup styles"),
                                      QStringLiteral("A style tells the on-device model how to shape your dictation. "
                                                     "Your words never leave this computer."),
                                      this));

    auto *scroll = new ScrollColumn({}, 6, this);
    scroll->setObjectName(QStringLiteral("styleList"));
    scroll->setFixedHeight(listHeight);
    // m_list is the column inside the scroll area; rebuildList fills it, and styleRow parents each
    // row to its widget.
    m_list = scroll->column();
    column->addWidget(scroll);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);
    Typography::setTextColor(divider, Theme::gridLine());
    column->addWidget(divider);

    auto *form = new QVBoxLayout;
    form->setSpacing(8);
    auto *formTitle = new QLabel(QStringLiteral("Add your own"), this);
    formTitle->setFont(Typography::font(TextStyle::callout, QFont::DemiBold));
    Typography::setTextColor(formTitle, Typography::primaryText());
    form->addWidget(formTitle);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("styleName"));
    m_name->setPlaceholderText(QStringLiteral("Name, for example Friendly Slack"));
    form->addWidget(m_name);
    m_instruction = new QPlainTextEdit(this);
    m_instruction->setObjectName(QStringLiteral("styleInstruction"));
    m_instruction->setPlaceholderText(
        QStringLiteral("Instruction, for example Rewrite as a short, friendly chat message"));
    // Tab moves focus on instead of typing a tab into the instruction.
    m_instruction->setTabChangesFocus(true);
    form->addWidget(m_instruction);
    auto *addRow = new QHBoxLayout;
    addRow->addStretch(1);
    m_add = new QPushButton(QStringLiteral("Add Style"), this);
    QuietButtonStyle::apply(m_add);
    addRow->addWidget(m_add);
    form->addLayout(addRow);
    column->addLayout(form);

    auto *doneRow = new QHBoxLayout;
    doneRow->addStretch(1);
    auto *done = new QPushButton(QStringLiteral("Done"), this);
    LimeButtonStyle::apply(done);
    doneRow->addWidget(done);
    column->addLayout(doneRow);

    // Both fields re-check Add and the instruction's height on every keystroke.
    connect(m_name, &QLineEdit::textChanged, this, &CleanupStyleEditor::updateAddButton);
    connect(m_instruction, &QPlainTextEdit::textChanged, this, &CleanupStyleEditor::updateAddButton);
    connect(m_add, &QPushButton::clicked, this, &CleanupStyleEditor::add);
    connect(done, &QPushButton::clicked, this, &CleanupStyleEditor::leave);
    // Run once here so the list and the disabled Add button match the empty form before any edit.
    rebuildList();
    updateAddButton();
}

QString CleanupStyleEditor::trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text.at(begin)))
        ++begin;
    // "\t Note \n " gives "Note \n": the front loses the tab and the space, and the back loses
    // only the last space, because the line break stops it.
    while (end > begin && isTrimmable(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

void CleanupStyleEditor::leave()
{
    if (m_onClose)
        m_onClose();
}

void CleanupStyleEditor::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves as "Done" does: what was added or deleted is stored already, and a form not
    // added is dropped with the sheet.
    if (event->matches(QKeySequence::Cancel)) {
        leave();
        return;
    }
    // Other keys go to QWidget, which ignores them, so they travel on to the parent.
    QWidget::keyPressEvent(event);
}

void CleanupStyleEditor::updateAddButton()
{
    // Text made only of spaces or tabs in either field keeps Add disabled.
    m_add->setEnabled(!trimmed(m_name->text()).isEmpty() && !trimmed(m_instruction->toPlainText()).isEmpty());
    // The instruction field grows from two to four lines with its text.
    const int lines = std::clamp(documentLines(m_instruction), 2, 4);
    const int lineHeight = QFontMetrics(m_instruction->font()).lineSpacing();
    // With a line spacing of 16 and a document margin of 4, three lines give 3 × 16 + 8 + 4 = 60
    // pixels.
    m_instruction->setFixedHeight(lines * lineHeight + 2 * int(m_instruction->document()->documentMargin()) + 4);
}

void CleanupStyleEditor::add()
{
    CleanupStyle style;
    // A new UUID, without braces and upper-cased, gives the style its id; remove finds the style
    // by this id.
    style.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    style.name = trimmed(m_name->text());
    style.instruction = trimmed(m_instruction->toPlainText());
    style.isBuiltIn = false;
    m_customs.append(style);
    // The whole custom list is written, not the new style alone.
    CleanupStyle::saveCustoms(m_customs);
    // Clearing fires textChanged, which disables Add again and shrinks the instruction back to two
    // lines.
    m_name->clear();
    m_instruction->clear();
    rebuildList();
}

void CleanupStyleEditor::remove(const QString &id)
{
    // Every custom style with this id is dropped; an id that is no longer present changes nothing,
    // but the list is still saved and rebuilt.
    m_customs.removeIf([&id](const CleanupStyle &style) { return style.id == id; });
    CleanupStyle::saveCustoms(m_customs);
    rebuildList();
}

void CleanupStyleEditor::rebuildList()
{
    // The list is rebuilt whole on each change rather than patched row by row.
    LayoutRows::clear(m_list);
    for (const CleanupStyle &style : CleanupStyle::builtIns())
        m_list->addWidget(styleRow(style, false));
    for (const CleanupStyle &style : std::as_const(m_customs))
        m_list->addWidget(styleRow(style, true));
    // The trailing stretch keeps a short list at the top of its fixed height.
    m_list->addStretch(1);
}

QWidget *CleanupStyleEditor::styleRow(const CleanupStyle &style, bool deletable)
{
    auto *row = new RoundedPanel(Theme::subtleFill(), 9, m_list->parentWidget());
    row->setObjectName(QStringLiteral("styleRow"));
    row->setAccessibleName(style.name);
    row->setProperty("styleId", style.id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 7, 10, 7);
    layout->setSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    // Both texts keep to the sheet's width, however long the style's name and instruction.
    auto *name = new ElidedLabel(style.name, row);
    name->setObjectName(QStringLiteral("styleRowName"));
    name->setFont(Typography::font(TextStyle::callout, QFont::Medium));
    Typography::setTextColor(name, Typography::primaryText());
    texts->addWidget(name);
    // An empty instruction shows a stock line instead of a blank second line.
    const QString instruction =
        style.instruction.isEmpty() ? QStringLiteral("Keeps your own words, only tidies.") : style.instruction;
    auto *detail = new ElidedLabel(instruction, row);
    detail->setObjectName(QStringLiteral("styleRowInstruction"));
    detail->setFont(Typography::font(TextStyle::caption2));
    // The instruction may wrap to two lines before it is cut short.
    detail->setMaximumLines(2);
    Typography::setTextColor(detail, Typography::secondaryText());
    texts->addWidget(detail);
    layout->addLayout(texts, 1);
    if (deletable) {
        auto *trash = new QToolButton(row);
        trash->setObjectName(QStringLiteral("deleteStyle"));
        trash->setAccessibleName(QStringLiteral("Delete ") + style.name);
        trash->setAutoRaise(true);
        trash->setCursor(Qt::PointingHandCursor);
        auto *symbol = new SymbolLabel(QStringLiteral("trash"), 11, Typography::secondaryText(), trash);
        symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
        trash->setFixedSize(20, 20);
        symbol->move(4, 4);
        // The lambda keeps its own copy of the id, so it does not depend on the `style` reference
        // outliving this call.
        const QString id = style.id;
        connect(trash, &QToolButton::clicked, this, [this, id] { remove(id); });
        layout->addWidget(trash, 0, Qt::AlignVCenter);
    } else {
        // A built-in style gets a label instead of a trash button, so it cannot be deleted here.
        auto *builtIn = new QLabel(QStringLiteral("built in"), row);
        builtIn->setObjectName(QStringLiteral("builtInMark"));
        builtIn->setFont(Typography::font(TextStyle::caption2));
        Typography::setTextColor(builtIn, Typography::secondaryText());
        layout->addWidget(builtIn, 0, Qt::AlignVCenter);
    }
    return row;
}
