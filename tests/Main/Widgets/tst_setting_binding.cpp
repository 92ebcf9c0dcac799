/*
 * Checks that SettingBinding keeps a check box, combo box or line edit in step with a Settings key
 * without writing the key until the user acts. Each build creates a fresh Settings file in a
 * temporary directory and a fresh control. The test then counts Settings::changed emissions and
 * checks whether the key is present. Helpers express both the control's state and the stored value
 * as text, so the three kinds compare alike.
 */
#include "App/Base/Settings.h"
#include "Main/Widgets/SettingBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Each item's data is the stored value and differs from its shown text. Clearing first makes a
// refill replace the items instead of appending.
void fillModes(QComboBox &box)
{
    box.clear();
    box.addItem(QStringLiteral("Light"), QStringLiteral("light"));
    box.addItem(QStringLiteral("Dark"), QStringLiteral("dark"));
    box.addItem(QStringLiteral("System"), QStringLiteral("system"));
}

} // namespace

class TestSettingBinding : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<QWidget> m_control;
    // Returned by bind and used here only for its key and for refill.
    SettingBinding *m_binding = nullptr;
    // Numbers each settings file, so every build starts from a file no earlier row has written.
    int m_file = 0;

    // One control of `kind` bound to a key of its kind: "check" playSounds (never set reads
    // true), "combo" appearanceMode ("dark"), "edit" dictationLanguage ("en-US").
    void build(const QString &kind)
    {
        m_settings = std::make_unique<Settings>(m_dir.filePath(QString::number(++m_file) + QStringLiteral(".conf")));
        if (kind == QLatin1String("check")) {
            auto *box = new QCheckBox(QStringLiteral("Play sounds"));
            m_control.reset(box);
            m_binding = SettingBinding::bind(box, *m_settings, Settings::playSounds);
        } else if (kind == QLatin1String("combo")) {
            auto *box = new QComboBox;
            fillModes(*box);
            // Index 0 selects "light", so seeing "dark" afterwards shows the binding set the
            // control from the key.
            box->setCurrentIndex(0);
            m_control.reset(box);
            m_binding = SettingBinding::bind(box, *m_settings, Settings::appearanceMode);
        } else {
            auto *edit = new QLineEdit;
            m_control.reset(edit);
            m_binding = SettingBinding::bind(edit, *m_settings, Settings::dictationLanguage);
        }
    }

    // What the control shows, as the key's text.
    QString shown() const
    {
        // The check state is turned into "true" or "false" so it compares with the string
        // expectations.
        if (auto *box = qobject_cast<QCheckBox *>(m_control.get()))
            return box->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
        if (auto *box = qobject_cast<QComboBox *>(m_control.get()))
            return box->currentData().toString();
        return qobject_cast<QLineEdit *>(m_control.get())->text();
    }

    QString stored() const
    {
        // A bool key is read through boolValue and others through stringValue, giving the same
        // text form as shown().
        if (qobject_cast<QCheckBox *>(m_control.get()))
            return m_settings->boolValue(m_binding->key()) ? QStringLiteral("true") : QStringLiteral("false");
        return m_settings->stringValue(m_binding->key());
    }

    // What the user does to change the control.
    void userChanges()
    {
        if (auto *box = qobject_cast<QCheckBox *>(m_control.get())) {
            // Clicking toggles the unset-reads-true check box to false.
            box->click();
        } else if (auto *box = qobject_cast<QComboBox *>(m_control.get())) {
            QTest::keyClick(box, Qt::Key_Down); // "dark" -> "system"
        } else {
            auto *edit = qobject_cast<QLineEdit *>(m_control.get());
            // Selecting all first makes the typing replace "en-US" instead of appending to it.
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("es-ES"));
        }
    }

private Q_SLOTS:
    // Every build writes its settings file into this directory, so stop early if it could not be
    // made.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void bindsWithoutWritingUntilTheUserActs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expectShown");
        QTest::addColumn<bool>("expectWritten"); // the key was written through the binding

        // Each tuple gives a kind, the value shown on creation, after a user change and after an
        // outside write. Each tuple yields three rows.
        for (const auto &[kind, initial, changed, external] :
             {std::tuple{"check", "true", "false", "false"}, std::tuple{"combo", "dark", "system", "light"},
              std::tuple{"edit", "en-US", "es-ES", "fr-FR"}}) {
            const QString k = QString::fromLatin1(kind);
            QTest::addRow("%s created and shown", kind) << k << "show" << QString::fromLatin1(initial) << false;
            QTest::addRow("%s changed by the user", kind) << k << "user" << QString::fromLatin1(changed) << true;
            QTest::addRow("%s changed elsewhere", kind) << k << "external" << QString::fromLatin1(external) << false;
        }
        QTest::newRow("combo refilled") << "combo"
                                        << "refill"
                                        << "dark" << false;
        // With "dark" removed, the refilled box has no item for the stored value and shows no
        // data, an empty string.
        QTest::newRow("combo refilled without the stored value") << "combo"
                                                                 << "refill-missing" << QString() << false;
    }

    void bindsWithoutWritingUntilTheUserActs()
    {
        QFETCH(QString, kind);
        QFETCH(QString, action);
        QFETCH(QString, expectShown);
        QFETCH(bool, expectWritten);
        build(kind);
        // Only writes made after this point are counted; build itself must not write.
        QSignalSpy writes(m_settings.get(), &Settings::changed);

        if (action == QLatin1String("show")) {
            m_control->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_control.get()));
        } else if (action == QLatin1String("user")) {
            m_control->show();
            userChanges();
        } else if (action == QLatin1String("external")) {
            // The outside write goes straight to Settings; the binding must update the control
            // without writing back.
            if (kind == QLatin1String("check"))
                m_settings->setBool(m_binding->key(), false);
            else
                m_settings->setString(m_binding->key(), expectShown);
            writes.clear(); // the outside write itself
        } else {
            // Nobody hears the combo box change while it is refilled.
            auto *box = qobject_cast<QComboBox *>(m_control.get());
            // Refilling must happen with the box's index signals silent, so no index change is
            // seen and nothing is written.
            QSignalSpy indexChanges(box, &QComboBox::currentIndexChanged);
            m_binding->refill([action](QComboBox &box) {
                fillModes(box);
                if (action == QLatin1String("refill-missing"))
                    box.removeItem(box.findData(QStringLiteral("dark")));
            });
            QCOMPARE(indexChanges.count(), 0);
        }

        QCOMPARE(shown(), expectShown);
        // The key exists only after a user write or an outside write; showing and refilling leave
        // it unset.
        QCOMPARE(m_settings->contains(m_binding->key()), expectWritten || action == QLatin1String("external"));
        if (expectWritten) {
            QVERIFY(writes.count() >= 1);
            QCOMPARE(stored(), expectShown);
        } else {
            QCOMPARE(writes.count(), 0);
        }
    }

    // Choosing the value that is already stored writes nothing, so an untouched key stays unset.
    void choosingTheStoredValueWritesNothing()
    {
        build(QStringLiteral("combo"));
        auto *box = qobject_cast<QComboBox *>(m_control.get());
        QSignalSpy writes(m_settings.get(), &Settings::changed);
        // Emitting activated directly acts as the user picking the item already shown, without
        // moving the index.
        Q_EMIT box->activated(box->currentIndex());
        QCOMPARE(writes.count(), 0);
        QVERIFY(!m_settings->contains(Settings::appearanceMode));
    }
};

QTEST_MAIN(TestSettingBinding)
#include "tst_setting_binding.moc"
