#pragma once

#include "Main/Window/MainSection.h"

class QWidget;

/// Builds the view of each main-window page. Every page is created once, with no arguments from
/// the host, and lives as long as the main window.
namespace MainPages {

QWidget *make(MainSection section, QWidget *parent);

} // namespace MainPages
