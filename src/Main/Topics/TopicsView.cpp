#include "Main/Topics/TopicsView.h"

#include "Main/Widgets/PageHeader.h"

#include <QVBoxLayout>

TopicsView::TopicsView(PageContext &context, QWidget *parent)
    : Page(MainSection::topics, context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(contentMargins());
    layout->setSpacing(sectionSpacing);
    layout->addWidget(new PageHeader(MainSections::title(section()), QString(), this));
    layout->addStretch(1);
}

void TopicsView::reload()
{
}
