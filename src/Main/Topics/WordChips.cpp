/*
 * Lays out words as rows of capsule chips. setWords deletes every row built before, then cuts the
 * words into groups of perRow. Each group gets its own row widget with a FlowLayout, so a row too
 * narrow for its chips wraps. The words and tint are kept for the getters.
 */
#include "Main/Topics/WordChips.h"

#include "App/Style/Typography.h"
#include "Main/Widgets/CapsuleLabel.h"
#include "Main/Widgets/FlowLayout.h"

#include <QVBoxLayout>

namespace {
constexpr qreal tintOpacity = 0.22;
} // namespace

WordChips::WordChips(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("wordChips"));
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
}

void WordChips::setWords(const QStringList &words, const QColor &tint)
{
    m_words = words;
    m_tint = tint;
    auto *rows = static_cast<QVBoxLayout *>(layout());
    // Deleting each row widget also deletes its chips, which are that row's children.
    while (QLayoutItem *item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // With perRow 4 and ten words, start takes 0, 4 and 8, giving rows of 4, 4 and 2 chips. An
    // empty list leaves no rows.
    for (qsizetype start = 0; start < words.size(); start += perRow) {
        auto *row = new QWidget(this);
        row->setObjectName(QStringLiteral("chipRow"));
        auto *flow = new FlowLayout(row, 6, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString &word : words.mid(start, perRow)) {
            auto *chip = new CapsuleLabel(row);
            chip->setObjectName(QStringLiteral("wordChip"));
            chip->setText(word);
            chip->setFont(Typography::font(TextStyle::caption, QFont::Medium));
            chip->setContentsMargins(9, 4, 9, 4);
            chip->setFill(DynamicColor{tint, tint}, tintOpacity);
            Typography::setTextColor(chip, Typography::primaryText());
            flow->addWidget(chip);
        }
        rows->addWidget(row);
    }
}
