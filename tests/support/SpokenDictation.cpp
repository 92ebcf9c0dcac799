/*
 * Drives the running program as a user would and watches its debug log. modelLoaded polls the log
 * for either prewarm message. sayGoForward holds Right Alt through XTest, waits for the log to
 * show a recording, plays silence-padded speech into the test microphone, and then lets the key
 * go.
 */
#include "support/SpokenDictation.h"

#include "support/TestMicrophone.h"
#include "support/XTestKeyboard.h"

#include <QTest>

#include <X11/keysym.h>

namespace SpokenDictation {

bool modelLoaded(const std::function<QString()> &log)
{
    return QTest::qWaitFor(
        [&log] {
            const QString text = log();
            return text.contains(QStringLiteral("engine: prewarm model load finished"))
                   || text.contains(QStringLiteral("engine: prewarm, model already loaded"));
        },
        30000);
}

bool sayGoForward(const std::function<QString()> &log)
{
    XTestKeyboard keyboard;
    if (!keyboard.isOpen())
        return false;
    TestMicrophone mic;
    const QByteArray speech = TestMicrophone::silence(0.3) + TestMicrophone::goForward() + TestMicrophone::silence(0.4);
    keyboard.press(XK_Alt_R);
    if (!QTest::qWaitFor([&log] { return log().contains(QStringLiteral("controller: recording started")); }, 5000)) {
        // The key is let go on failure too, so it does not stay held on the X server for later
        // tests.
        keyboard.release(XK_Alt_R);
        return false;
    }
    mic.play(speech);
    // bytes / 32 is milliseconds at 32000 bytes a second: 1.0 s of audio (32000 bytes) waits 1000
    // ms.
    QTest::qWait(int(speech.size() / 32)); // 16 kHz, two bytes a sample
    mic.wait();
    keyboard.release(XK_Alt_R);
    return true;
}

} // namespace SpokenDictation
