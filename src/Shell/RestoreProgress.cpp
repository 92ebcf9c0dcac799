/*
 * Builds the restart notice, showing text(), named restoreProgress.
 */
#include "Shell/RestoreProgress.h"

RestoreProgress::RestoreProgress(QWidget *parent)
    : ProgressNotice(text(), parent)
{
    setObjectName(QStringLiteral("restoreProgress"));
}
