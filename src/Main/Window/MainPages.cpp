/*
 * Maps each main section to a new page built over the shared context and parented to the caller's
 * widget, which then owns it.
 */
#include "Main/Window/MainPages.h"

#include "Main/Coach/CoachView.h"
#include "Main/Dashboard/DashboardV2View.h"
#include "Main/Dictionary/DictionaryV2View.h"
#include "Main/History/HistoryV2View.h"
#include "Main/SettingsPage/SettingsV2View.h"
#include "Main/Topics/TopicsView.h"

namespace MainPages {

Page *make(MainSection section, PageContext &context, QWidget *parent)
{
    switch (section) {
    case MainSection::dashboard: return new DashboardV2View(context, parent);
    case MainSection::history: return new HistoryV2View(context, parent);
    case MainSection::dictionary: return new DictionaryV2View(context, parent);
    case MainSection::coach: return new CoachView(context, parent);
    case MainSection::topics: return new TopicsView(context, parent);
    case MainSection::settings: return new SettingsV2View(context, parent);
    }
    // Every listed section returns above, so control gets here only for a value outside the
    // enumeration.
    Q_UNREACHABLE();
}

} // namespace MainPages
