// The clipboard handed to a clipboard manager on the real X server: the contents go to a manager of
// the test's own, which serves them once the hand-over's connection has closed; without a manager,
// with one that hangs, for a clipboard another program owns and outside X11 nothing waits long.
//
// Nothing here measures time: a busy machine answers late. Each case gets limits that only what it
// checks can reach, and limits no run reaches stand for "never": a hand-over that waited where it
// should not would hang until the test's own timeout.
#include "Platform/Linux/X11ClipboardHandover.h"
#include "Platform/Qt/QtClipboard.h"
#include "support/TestClipboardManager.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QRasterWindow>
#include <QTest>

using Outcome = ClipboardHandover::Outcome;
using Behaviour = TestClipboardManager::Behaviour;
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Behaviour)

namespace {

/// A limit no run reaches: ten minutes, far past the test's own timeout.
constexpr int never = 600'000;
/// A limit the case under test ends by.
constexpr int soon = 200;
/// Limits that leave the outcome to the manager alone.
constexpr X11ClipboardHandover::Limits patient{never, never};

/// A PNG of noise, which no compression makes small: well over what one X request carries.
QByteArray largePng()
{
    QImage image(700, 700, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = noise.generate() | 0xFF000000U;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

/// This process's clipboard as the quit finds it.
ClipboardItem ownedItem()
{
    QtClipboard clipboard;
    const ClipboardSnapshot owned = clipboard.ownedSnapshot();
    return owned.isEmpty() ? ClipboardItem() : owned.first();
}

ClipboardItem dictated()
{
    return {{QStringLiteral("text/plain"), QByteArrayLiteral("dictated")}};
}

/// Qt claims the clipboard with the time of the last event its connection saw, which the server
/// refuses when another program claimed it later. A window coming up gives Qt a time of now, as
/// the indicator does in a dictation before the paste.
void freshenQtTime()
{
    QRasterWindow window;
    window.resize(20, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

} // namespace

class TestX11ClipboardHandover : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (run under scripts/with-test-services)");
    }

    // Text reaches the manager under every name programs ask for it by, and a program pastes it
    // from there once this process's own part has gone.
    void textOutlivesItsOwner_data()
    {
        QTest::addColumn<Behaviour>("behaviour");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("latin1");
        QTest::newRow("one request per type, Latin-1") << Behaviour::saves << QStringLiteral("Café au lait") << true;
        QTest::newRow("one MULTIPLE request, beyond Latin-1")
            << Behaviour::savesThroughMultiple << QStringLiteral("Grüße – dictated 😀") << false;
    }

    void textOutlivesItsOwner()
    {
        QFETCH(Behaviour, behaviour);
        QFETCH(QString, text);
        QFETCH(bool, latin1);
        TestClipboardManager manager(behaviour);
        QVERIFY(manager.isRunning());
        X11ClipboardHandover handover(patient);
        QCOMPARE(toString(handover.handOver({{QStringLiteral("text/plain"), text.toUtf8()}})),
                 toString(Outcome::handedOver));
        QCOMPARE(manager.saveRequests(), 1);
        QVERIFY(manager.ownsClipboard());
        for (const char *name : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "TEXT"})
            QCOMPARE(TestClipboard::read(QString::fromLatin1(name)), text.toUtf8());
        // STRING is Latin-1: offered only for text it can hold.
        QCOMPARE(manager.offeredTargets().contains(QStringLiteral("STRING")), latin1);
        if (latin1)
            QCOMPARE(TestClipboard::read(QStringLiteral("STRING")), text.toLatin1());
        // A Qt program pastes it as well.
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    // Every type the clipboard held is kept byte for byte: rich text, an image far larger than one
    // request (sent in INCR pieces) and a type no program names.
    void everyTypeIsKept_data()
    {
        QTest::addColumn<Behaviour>("behaviour");
        QTest::newRow("one request per type") << Behaviour::saves;
        QTest::newRow("one MULTIPLE request") << Behaviour::savesThroughMultiple;
    }

    void everyTypeIsKept()
    {
        QFETCH(Behaviour, behaviour);
        TestClipboardManager manager(behaviour);
        const QByteArray png = largePng();
        QVERIFY(png.size() > 1024 * 1024);
        const QByteArray html = QByteArrayLiteral("<p>the <b>user's</b> own clipboard</p>");
        const QByteArray own = QByteArrayLiteral("\x00\x01 raw \xff bytes");
        const ClipboardItem item{{QStringLiteral("text/plain"), QByteArrayLiteral("the user's own clipboard")},
                                 {QStringLiteral("text/html"), html},
                                 {QStringLiteral("image/png"), png},
                                 {QStringLiteral("application/x-quillet-test"), own}};

        X11ClipboardHandover handover(patient);
        QCOMPARE(toString(handover.handOver(item)), toString(Outcome::handedOver));
        const QMap<QString, QByteArray> saved = manager.saved();
        QCOMPARE(saved.value(QStringLiteral("UTF8_STRING")), QByteArrayLiteral("the user's own clipboard"));
        QCOMPARE(saved.value(QStringLiteral("text/html")), html);
        QCOMPARE(saved.value(QStringLiteral("application/x-quillet-test")), own);
        QVERIFY(saved.value(QStringLiteral("image/png")) == png);
        QVERIFY(TestClipboard::read(QStringLiteral("image/png")) == png);
        QCOMPARE(TestClipboard::read(QStringLiteral("text/html")), html);
    }

    // No manager: the clipboard is left as it is, and the quit does not wait (with limits no run
    // reaches, returning at all shows that).
    void withoutAManagerNothingWaits()
    {
        TestClipboardOwner owner({{QStringLiteral("UTF8_STRING"), QByteArrayLiteral("stays with its owner")}});
        X11ClipboardHandover handover(patient);
        QCOMPARE(toString(handover.handOver(dictated())), toString(Outcome::noManager));
        QVERIFY(owner.ownsClipboard());
        QCOMPARE(TestClipboard::read(QStringLiteral("UTF8_STRING")), QByteArrayLiteral("stays with its owner"));
    }

    // A manager that hangs, keeps asking or says no cannot hold the quit past the limits. Each row
    // leaves only one way out: the limit it names, or the manager's answer.
    void aManagerCannotHoldTheQuit_data()
    {
        QTest::addColumn<Behaviour>("behaviour");
        QTest::addColumn<int>("silenceMs");
        QTest::addColumn<int>("wholeMs");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("never answers: its silence ends the wait")
            << Behaviour::neverAnswers << soon << never << Outcome::noAnswer;
        QTest::newRow("keeps asking: the whole limit ends the wait")
            << Behaviour::keepsAsking << never << soon << Outcome::noAnswer;
        QTest::newRow("refuses: its answer ends the wait") << Behaviour::refuses << never << never << Outcome::refused;
    }

    void aManagerCannotHoldTheQuit()
    {
        QFETCH(Behaviour, behaviour);
        QFETCH(int, silenceMs);
        QFETCH(int, wholeMs);
        QFETCH(Outcome, outcome);
        TestClipboardManager manager(behaviour);
        X11ClipboardHandover handover({silenceMs, wholeMs});
        QCOMPARE(toString(handover.handOver(dictated())), toString(outcome));
        // A limit can end the wait before the manager's thread has taken the request in.
        QTRY_COMPARE(manager.saveRequests(), 1);
    }

    // Once another program has copied, the clipboard is not ours to give: nothing reaches the
    // manager and the program keeps its clipboard. Nor does anything happen without an X11 display.
    void nothingOfOursOrNoDisplayDoesNothing()
    {
        TestClipboardManager manager;
        freshenQtTime();
        QGuiApplication::clipboard()->setText(QStringLiteral("ours until the user copies"));
        QVERIFY(QGuiApplication::clipboard()->ownsClipboard());
        TestClipboardOwner other({{QStringLiteral("UTF8_STRING"), QByteArrayLiteral("another program's")}});
        QVERIFY(other.ownsClipboard());
        QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard());
        QtClipboard clipboard;
        QVERIFY(clipboard.ownedSnapshot().isEmpty());
        QCOMPARE(clipboard.snapshot().value(0).value(QStringLiteral("text/plain")),
                 QByteArrayLiteral("another program's"));
        X11ClipboardHandover handover(patient);
        QCOMPARE(toString(handover.handOver(ownedItem())), toString(Outcome::nothingToHand));

        const QByteArray display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        const Outcome withoutDisplay = handover.handOver(dictated());
        qputenv("DISPLAY", display);
        QCOMPARE(toString(withoutDisplay), toString(Outcome::unavailable));

        QCOMPARE(manager.saveRequests(), 0);
        QVERIFY(other.ownsClipboard());
        QCOMPARE(TestClipboard::read(QStringLiteral("UTF8_STRING")), QByteArrayLiteral("another program's"));
    }
};

QTEST_MAIN(TestX11ClipboardHandover)
#include "tst_x11clipboardhandover.moc"
