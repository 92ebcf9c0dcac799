#pragma once

#include <QWidget>

class QLabel;

/// One line of a settings card: the setting's name, an optional caption under it that wraps onto
/// as many lines as it needs, and the control at the right end, vertically centred.
class SettingsRow : public QWidget
{
    Q_OBJECT
public:
    /// An empty `caption` shows none; a null `control` leaves the right end empty. The row takes
    /// ownership of the control.
    SettingsRow(const QString &label, const QString &caption, QWidget *control, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    /// Null when the row has no caption.
    QLabel *caption() const { return m_caption; }
    QWidget *control() const { return m_control; }

    /// The least room between the texts and the control.
    static constexpr int minimumGap = 10;

private:
    QLabel *m_label = nullptr;
    QLabel *m_caption = nullptr;
    QWidget *m_control = nullptr;
};
