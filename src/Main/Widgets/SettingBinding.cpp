/*
 * Binds one control to one settings key. Each `bind` creates a binding that is a child of the
 * control, shows the stored value through `sync`, and connects the one control signal that only a
 * user action emits to a write of the key. The constructor connects `Settings::changed` so the
 * control follows later changes of that key. `refill` and `sync` only ever read the key.
 */
#include "Main/Widgets/SettingBinding.h"

#include "App/Base/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLatin1StringView>
#include <QLineEdit>
#include <QSignalBlocker>

SettingBinding::SettingBinding(QWidget *control, Settings &settings, const char *key)
    : QObject(control)
    , m_control(control)
    , m_settings(settings)
    , m_key(key)
{
    // With the binding as context object, the connection ends when the binding is deleted. Every
    // key's change arrives here, and only this binding's key syncs.
    connect(&m_settings, &Settings::changed, this, [this](const QString &changed) {
        if (changed == QLatin1StringView(m_key))
            sync();
    });
}

// Each control writes from the signal only a user's action emits (clicked, activated,
// textEdited), never from the ones a programmatic change emits as well.
SettingBinding *SettingBinding::bind(QCheckBox *box, Settings &settings, const char *key)
{
    auto *binding = new SettingBinding(box, settings, key);
    // Synced before the write is connected, so showing the stored value cannot write it back.
    binding->sync();
    connect(box, &QCheckBox::clicked, binding,
            [binding](bool checked) { binding->m_settings.setBool(binding->m_key, checked); });
    return binding;
}

SettingBinding *SettingBinding::bind(QComboBox *box, Settings &settings, const char *key)
{
    auto *binding = new SettingBinding(box, settings, key);
    binding->sync();
    // `activated` comes only from the user; `setCurrentIndex` in `sync` emits
    // `currentIndexChanged` instead, so syncing never writes.
    connect(box, &QComboBox::activated, binding, [binding, box](int index) {
        const QString value = box->itemData(index).toString();
        // Re-picking the item that already matches the stored value (or the default) writes
        // nothing, so an untouched key stays unset.
        if (index >= 0 && value != binding->m_settings.stringValue(binding->m_key))
            binding->m_settings.setString(binding->m_key, value);
    });
    return binding;
}

SettingBinding *SettingBinding::bind(QLineEdit *edit, Settings &settings, const char *key)
{
    auto *binding = new SettingBinding(edit, settings, key);
    binding->sync();
    connect(edit, &QLineEdit::textEdited, binding,
            [binding](const QString &text) { binding->m_settings.setString(binding->m_key, text); });
    return binding;
}

void SettingBinding::refill(const std::function<void(QComboBox &)> &fill)
{
    // Null when the control is gone or is not a combo box; then there is nothing to refill.
    auto *box = qobject_cast<QComboBox *>(m_control.data());
    if (!box)
        return;
    // Blocks the combo box's own signals while `fill` clears and adds items, so the index changes
    // it causes reach nobody.
    const QSignalBlocker block(box);
    fill(*box);
    // Selects the stored value again among the new items.
    sync();
}

void SettingBinding::sync()
{
    if (auto *box = qobject_cast<QCheckBox *>(m_control.data())) {
        box->setChecked(m_settings.boolValue(m_key));
    } else if (auto *combo = qobject_cast<QComboBox *>(m_control.data())) {
        // -1 when no item's data matches, and setting -1 leaves the combo box with nothing
        // selected.
        const int index = combo->findData(m_settings.stringValue(m_key));
        // Skipping an unchanged index avoids a needless `currentIndexChanged`.
        if (index != combo->currentIndex())
            combo->setCurrentIndex(index);
    } else if (auto *edit = qobject_cast<QLineEdit *>(m_control.data())) {
        const QString text = m_settings.stringValue(m_key);
        // Rewriting the same text would move the cursor under the user's fingers.
        if (edit->text() != text)
            edit->setText(text);
    }
}
