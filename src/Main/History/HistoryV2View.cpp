#include "Main/History/HistoryV2View.h"

#include "Main/Widgets/PageHeader.h"

#include <QVBoxLayout>

HistoryV2View::HistoryV2View(PageContext &context, QWidget *parent)
    : Page(MainSection::history, context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(contentMargins());
    layout->setSpacing(sectionSpacing);
    layout->addWidget(new PageHeader(MainSections::title(section()), QString(), this));
    layout->addStretch(1);
}

void HistoryV2View::reload()
{
}
