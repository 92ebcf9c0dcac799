/*
 * End-to-end tests of TextInserter with the real X11 key synthesizer and Qt clipboard, inserting
 * into a QLineEdit window shown on an X server. initTestCase skips the tests unless the Qt
 * platform is xcb. It then shows and activates the field once and requires the synthesizer to
 * report trusted. init clears and refocuses the field before each test. Each test builds its own
 * inserter over the shared backends and waits with QTRY for the text, since synthesized input
 * arrives through the event loop.
 */
#include "App/Base/Settings.h"
#include "Insertion/TextInserter.h"
#include "Platform/Linux/X11KeySynthesizer.h"
#include "Platform/Qt/QtClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

/// Text reaches a real text field of a real window on a real X server, by typing and by paste.
class TestTextInsertionX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under scripts/with-test-services)");
        // Cleared because the synthesizer reports untrusted when this says "wayland", as the last
        // test shows.
        qunsetenv("XDG_SESSION_TYPE");
        m_settings = std::make_unique<Settings>(m_dir.filePath(QStringLiteral("x11.ini")));
        m_field.setWindowTitle(QStringLiteral("Quillet insertion test"));
        m_field.resize(600, 40);
        m_field.show();
        m_field.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_field));
        // Any test after this point needs a synthesizer that can post events.
        QVERIFY(m_keys.isTrusted());
    }

    void init()
    {
        m_field.clear();
        m_field.setFocus();
    }

    void typedTextArrives_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("Hello, world. 42!");
        // Checks non-ASCII input by typing: accented letters, an en dash and an emoji outside the
        // BMP.
        QTest::newRow("accents dash emoji") << QStringLiteral("Café – naïve Ångström 😀 done");
        // A decomposed "e" followed by a combining acute must arrive as the same two code points.
        QTest::newRow("combining accent") << QStringLiteral("e\u0301 and ü");
    }

    void typedTextArrives()
    {
        QFETCH(QString, text);
        m_settings->setString(Settings::insertionMode, QStringLiteral("type"));
        TextInserter inserter(&m_keys, &m_clipboard, m_settings.get());
        QVERIFY(inserter.insert(text));
        QTRY_COMPARE(m_field.text(), text);
    }

    void pastedTextArrivesAndTheClipboardComesBack()
    {
        // setMimeData takes ownership of the QMimeData, so it is not deleted here.
        auto *old = new QMimeData;
        old->setText(QStringLiteral("the user's own clipboard"));
        old->setHtml(QStringLiteral("<i>the user's own clipboard</i>"));
        QGuiApplication::clipboard()->setMimeData(old);

        m_settings->setString(Settings::insertionMode, QStringLiteral("paste"));
        TextInserter inserter(&m_keys, &m_clipboard, m_settings.get());
        const QString text = QStringLiteral("Pasted – with ü and 😀");
        QVERIFY(inserter.insert(text));
        QTRY_COMPARE(m_field.text(), text);
        QTRY_VERIFY(!inserter.restorePending());
        const QMimeData *now = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(now->text(), QStringLiteral("the user's own clipboard"));
        // Both the plain-text and HTML formats of the user's clipboard must come back.
        QCOMPARE(now->html(), QStringLiteral("<i>the user's own clipboard</i>"));
    }

    void twoQuickPastesKeepTheClipboard()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("keep me"));
        m_settings->setString(Settings::insertionMode, QStringLiteral("paste"));
        TextInserter inserter(&m_keys, &m_clipboard, m_settings.get());
        QVERIFY(inserter.insert(QStringLiteral("one ")));
        QTRY_COMPARE(m_field.text(), QStringLiteral("one "));
        // The second paste comes before the first one's restore, yet the clipboard still ends at
        // "keep me".
        QVERIFY(inserter.insert(QStringLiteral("two")));
        QTRY_COMPARE(m_field.text(), QStringLiteral("one two"));
        QTRY_VERIFY(!inserter.restorePending());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("keep me"));
    }

    void withoutAnXDisplayTheLayerIsNotTrusted()
    {
        // Results are stored and DISPLAY is put back before any QVERIFY. A failed check returns
        // from the test early and would otherwise leave DISPLAY unset for later tests.
        const QByteArray display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        X11KeySynthesizer none;
        const bool trusted = none.isTrusted();
        const QString reason = none.untrustedReason();
        const bool typed = none.typeText(QStringLiteral("x"));
        const bool pasted = none.postPasteChord();
        qputenv("DISPLAY", display);
        QVERIFY(!trusted);
        QVERIFY(!reason.isEmpty());
        QVERIFY(!typed);
        QVERIFY(!pasted);

        // A wayland session type alone makes the synthesizer untrusted, even with DISPLAY set.
        qputenv("XDG_SESSION_TYPE", "wayland");
        X11KeySynthesizer wayland;
        const bool waylandTrusted = wayland.isTrusted();
        qunsetenv("XDG_SESSION_TYPE");
        QVERIFY(!waylandTrusted);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    QLineEdit m_field;
    X11KeySynthesizer m_keys;
    QtClipboard m_clipboard;
};

QTEST_MAIN(TestTextInsertionX11)
#include "tst_textinsertion_x11.moc"
