/*
 * Builds a page's title row: a column of title and subtitle labels that takes the row's spare
 * width, then any controls appended at the right through `addTrailing`, each in the order it was
 * added.
 */
#include "Main/Widgets/PageHeader.h"

#include "App/Style/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int titlePixelSize = 26;
} // namespace

PageHeader::PageHeader(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pageHeader"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(10);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setFont(Typography::font(titlePixelSize, QFont::Bold));
    texts->addWidget(m_title);
    m_subtitle = new QLabel(subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_subtitle->setFont(Typography::font(TextStyle::caption));
    m_subtitle->setWordWrap(true);
    Typography::setTextColor(m_subtitle, Typography::secondaryText());
    // A hidden subtitle takes no room, so the title alone fills the column.
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_subtitle);

    // Stretch 1 gives the texts all spare width, which pushes the trailing controls to the right
    // end.
    m_row->addLayout(texts, 1);
}

void PageHeader::addTrailing(QWidget *control)
{
    // Reparenting makes the header own the control, so it is deleted with the header.
    control->setParent(this);
    // Stretch 0 keeps the control at its own width.
    m_row->addWidget(control, 0, Qt::AlignVCenter);
}
