#include "Main/Dictionary/DictionaryV2View.h"

#include "Main/Widgets/PageHeader.h"

#include <QVBoxLayout>

DictionaryV2View::DictionaryV2View(PageContext &context, QWidget *parent)
    : Page(MainSection::dictionary, context, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(contentMargins());
    layout->setSpacing(sectionSpacing);
    layout->addWidget(new PageHeader(MainSections::title(section()), QString(), this));
    layout->addStretch(1);
}

void DictionaryV2View::reload()
{
}
