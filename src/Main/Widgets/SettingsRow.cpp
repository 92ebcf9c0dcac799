/*
 * Builds one settings row: a stretching column of the label and an optional wrapping caption, a
 * fixed gap, then the control at the right end, vertically centred.
 */
#include "Main/Widgets/SettingsRow.h"

#include "App/Style/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SettingsRow::SettingsRow(const QString &label, const QString &caption, QWidget *control, QWidget *parent)
    : QWidget(parent)
    , m_control(control)
{
    setObjectName(QStringLiteral("settingsRow"));
    setAccessibleName(label);
    auto *row = new QHBoxLayout(this);
    // 3 pixels above and below; no spacing is set between the texts and the control beyond the gap
    // added below.
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(0);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_label = new QLabel(label, this);
    m_label->setObjectName(QStringLiteral("settingsRowLabel"));
    m_label->setFont(Typography::font(TextStyle::callout));
    Typography::setTextColor(m_label, Typography::primaryText());
    texts->addWidget(m_label);
    // Only created when there is a caption, so `m_caption` stays null otherwise and takes no room.
    if (!caption.isEmpty()) {
        m_caption = new QLabel(caption, this);
        m_caption->setObjectName(QStringLiteral("settingsRowCaption"));
        m_caption->setFont(Typography::font(TextStyle::caption2));
        m_caption->setWordWrap(true);
        Typography::setTextColor(m_caption, Typography::secondaryText());
        texts->addWidget(m_caption);
    }
    // The texts take the width the control leaves, so a long caption wraps instead of pushing it.
    row->addLayout(texts, 1);
    // The gap stays even when the texts are squeezed, and also when there is no control.
    row->addSpacing(minimumGap);
    if (control) {
        // Reparenting makes the row own the control, so it is deleted with the row.
        control->setParent(this);
        // A name the control already has wins; otherwise it takes the row's label, so assistive
        // tools announce the setting's name.
        control->setAccessibleName(control->accessibleName().isEmpty() ? label : control->accessibleName());
        row->addWidget(control, 0, Qt::AlignVCenter | Qt::AlignRight);
    }
}
