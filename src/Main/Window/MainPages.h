#pragma once

#include "Main/Page/MainSection.h"

class Page;
class QWidget;
struct PageContext;

/// Builds the page of each main-window section over the context the host hands in. Every page is
/// created once and lives as long as the main window.
namespace MainPages {

Page *make(MainSection section, PageContext &context, QWidget *parent);

} // namespace MainPages
