#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;
class Settings;

/// Keeps one control and one settings key in step: a check box with a boolean key, a combo box
/// with a text key (matched against the items' data) or a line edit with a text key.
///
/// The control shows the stored value (the key's default while it was never set) from the start,
/// and follows every later change of the key. Only a change the user makes writes the key:
/// creating the binding, showing the control, refilling the combo box or an outside change of the
/// key never write, so a key the user never touched stays unset. The binding is a child of its
/// control and ends with it.
class SettingBinding : public QObject
{
    Q_OBJECT
public:
    static SettingBinding *bind(QCheckBox *box, Settings &settings, const char *key);
    /// A stored value that no item carries selects nothing (index -1).
    static SettingBinding *bind(QComboBox *box, Settings &settings, const char *key);
    /// Writes on every edit the user makes.
    static SettingBinding *bind(QLineEdit *edit, Settings &settings, const char *key);

    const char *key() const { return m_key; }

    /// For a combo box: replaces its items through `fill` without a signal of the combo box
    /// reaching anyone, then selects the stored value again. Writes nothing.
    void refill(const std::function<void(QComboBox &)> &fill);

    /// Shows the stored value in the control again.
    void sync();

private:
    SettingBinding(QWidget *control, Settings &settings, const char *key);

    QPointer<QWidget> m_control;
    Settings &m_settings;
    const char *m_key;
};
