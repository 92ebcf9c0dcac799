#pragma once

#include "Main/SettingsPage/Acknowledgement.h"

#include <QWidget>

#include <functional>

class QKeyEvent;

/// The sheet that names the open-source components Quillet is built with: for each, what it is
/// used for, its licence and its copyright line, then a closing note that everything runs on this
/// computer. "Done" hands control back through `onClose`, and so does Escape.
class AcknowledgementsView : public QWidget
{
    Q_OBJECT
public:
    AcknowledgementsView(std::function<void()> onClose, const QList<Acknowledgement> &components,
                         QWidget *parent = nullptr);

    static constexpr int sheetWidth = 420;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onClose;
};
