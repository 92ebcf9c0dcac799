#include "Main/Window/PagePlaceholder.h"

#include "Main/Window/MainWindowState.h"

#include <QLabel>
#include <QVBoxLayout>

PagePlaceholder::PagePlaceholder(MainSection section, QWidget *parent)
    : QWidget(parent)
    , m_section(section)
{
    setObjectName(QStringLiteral("page-") + MainSections::rawValue(section));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 30, 28, 28);
    auto *title = new QLabel(MainSections::title(section), this);
    QFont font = title->font();
    font.setPixelSize(22);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    layout->addStretch(1);
    connect(&MainWindowState::shared(), &MainWindowState::contentAppeared, this, [this] { ++m_appearCount; });
}
