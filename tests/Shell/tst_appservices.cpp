// The services' owner over fake backends: built and torn down many times in one process, every
// shared() answering into the live instance, and the order things go in at teardown.
#include "Shell/AppServices.h"

#include "App/Base/Settings.h"
#include "App/Style/ApplicationAppearance.h"
#include "App/Style/Theme.h"
#include "Capture/Audio/SoundPlayer.h"
#include "Capture/Desktop/IndicatorPanel.h"
#include "Capture/Desktop/IndicatorView.h"
#include "Capture/Desktop/MediaPauser.h"
#include "Capture/Desktop/NowPlayingControl.h"
#include "Capture/Dictation/DictationController.h"
#include "Data/Recordings/RecordingPlayer.h"
#include "Data/Store/AppRuleStore.h"
#include "Data/Store/DictionaryStore.h"
#include "Data/Topics/TopicTagger.h"
#include "Insertion/TextInserter.h"
#include "Main/FileTranscribe/FileTranscribeWindowController.h"
#include "Main/Window/MainWindowController.h"
#include "Onboarding/OnboardingWindowController.h"
#include "Updater/AppUpdater.h"
#include "support/FakeAudioHardware.h"
#include "support/FakeDesktopAppearance.h"
#include "support/FakeDialogs.h"
#include "support/FakeGlobalKeySource.h"
#include "support/FakeInsertionBackends.h"
#include "support/FakePermissionChecks.h"
#include "support/FakeRefiner.h"

#include <QApplication>
#include <QTest>

namespace {

// Builds AppServices repeatedly over fake platform backends and checks what each class's shared()
// accessor answers while the owner lives and after it is torn down. build() fills the Backends
// bundle with fakes and keeps raw pointers to the key source and appearance fakes before handing
// ownership to AppServices, returning both in a Built. The tests compare each shared() address
// with the owner's accessor, drive windows and devices, then reset the owner and inspect what
// remains. Settings::shared() is process-wide, so the appearance test clears its appearance key
// before and after.
struct Built
{
    std::unique_ptr<AppServices> services;
    // Observers only: the fakes they point at are owned by services and dangle once it is reset.
    FakeGlobalKeySource *keys = nullptr;
    FakeDesktopAppearance *appearance = nullptr;
};

// Only the key source and appearance fakes are reachable afterwards; the other fakes are owned
// solely by the returned services.
Built build()
{
    Built built;
    AppServices::Backends backends;
    auto keys = std::make_unique<FakeGlobalKeySource>();
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards.
    built.keys = keys.get();
    backends.globalKeys = std::move(keys);
    auto appearance = std::make_unique<FakeDesktopAppearance>();
    built.appearance = appearance.get();
    backends.desktopAppearance = std::move(appearance);
    backends.keySynthesizer = std::make_unique<FakeKeySynthesizer>();
    backends.clipboard = std::make_unique<FakeClipboard>();
    backends.dialogs = std::make_unique<FakeDialogs>();
    backends.audioHardware = std::make_shared<FakeAudioHardware>();
    backends.permissionChecks = std::make_unique<FakePermissionChecks>();
    backends.refiner = std::make_shared<FakeRefiner>();
    // Moving the backends in is what makes the shared() accessors answer into this instance.
    built.services = std::make_unique<AppServices>(std::move(backends));
    return built;
}

} // namespace

class TestAppServices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void buildsAndTearsDownRepeatedly()
    {
        // Twenty rounds in one process catch shared() accessors left pointing at an earlier
        // instance, and state that cannot be built a second time.
        for (int round = 0; round < 20; ++round) {
            Built built = build();
            AppServices &services = *built.services;
            // Comparing addresses proves shared() forwards into this round's instance, not a copy
            // or one left over from the last round.
            QCOMPARE(&DictationController::shared(), &services.dictation());
            QCOMPARE(&OnboardingWindowController::shared(), &services.onboarding());
            QCOMPARE(&SoundPlayer::shared(), &services.sounds());
            QCOMPARE(&RecordingPlayer::shared(), &services.recordingPlayer());
            QCOMPARE(&IndicatorPanel::shared(), &services.indicator());
            QCOMPARE(&MediaPauser::shared(), &services.mediaPauser());
            QCOMPARE(&TextInserter::shared(), &services.textInserter());
            QCOMPARE(&MainWindowController::shared(), &services.mainWindow());
            QCOMPARE(&FileTranscribeWindowController::shared(), &services.fileWindow());
            QCOMPARE(&AppUpdater::shared(), &services.updater());
            // hasShared() is true only while an owner is alive; the same checks after the reset
            // expect false.
            QVERIFY(DictationController::hasShared());
            QVERIFY(OnboardingWindowController::hasShared());
            QCOMPARE(&NowPlayingControl::shared(), &services.nowPlaying());
            QCOMPARE(&TopicTagger::shared(), &services.topicTagger());
            QCOMPARE(&DictionaryStore::shared(), &services.dictionary());
            QCOMPARE(&AppRuleStore::shared(), &services.appRules());

            // Use what holds devices and windows, so there is something to let go of.
            services.dictation().activate();
            // activate() must reach the fake key source through the backends, so the fake's
            // watching flag shows the wiring works.
            QVERIFY(built.keys->watching);
            services.indicator().show(QStringLiteral("Listening"), Qt::green);
            services.mainWindow().show();
            services.fileWindow().show();
            // Lets queued work from showing the windows run, so the teardown below happens with
            // live windows and state.
            QCoreApplication::processEvents();

            // Destroys the owner while built is still in scope; built.keys and built.appearance
            // must not be used after this.
            built.services.reset();
            QVERIFY(!DictationController::hasShared());
            QVERIFY(!OnboardingWindowController::hasShared());
            // SpeechPlatform::shared() stays callable after teardown, but its speech member must
            // be empty.
            QVERIFY(!SpeechPlatform::shared().speech);
            // The stores answer on without the application (tools, tests), never into the dead one.
            QCOMPARE(DictionaryStore::shared().terms().size(), 0);
            QCOMPARE(AppRuleStore::shared().rules().size(), 0);
        }
    }

    // The services apply the appearance to the whole program: windows they open draw in the
    // choice (dark when it was never made), also those opened before a change.
    void windowsTakeTheChosenAppearance()
    {
        // With the key removed the choice counts as never made, which the services show as dark.
        Settings::shared().remove(Settings::appearanceMode);
        Built built = build();
        AppServices &services = *built.services;
        QVERIFY(services.appearance().isDark());
        services.mainWindow().show();
        services.fileWindow().show();
        services.onboarding().show();
        services.indicator().show(QStringLiteral("Listening"), Qt::green);
        // The indicator's widget comes from view() rather than window(); each must exist now that
        // the windows have been shown.
        const QList<QWidget *> windows{services.mainWindow().window(), services.indicator().view(),
                                       services.fileWindow().window(), services.onboarding().window()};
        for (QWidget *window : windows) {
            QVERIFY(window);
            QVERIFY(Theme::isDark(window->palette()));
        }
        // No call follows the setting change, so the services must notice it themselves and
        // repaint windows that are already open.
        Settings::shared().setString(Settings::appearanceMode, QStringLiteral("light"));
        for (QWidget *window : windows)
            QVERIFY(!Theme::isDark(window->palette()));
        // Cleared again so later tests in this process start with no choice.
        Settings::shared().remove(Settings::appearanceMode);
    }

    void teardownGoesInReverse()
    {
        Built built = build();
        AppServices &services = *built.services;
        QStringList gone;
        const auto note = [&gone](QObject *object, const QString &name) {
            // gone is captured by reference and outlives the reset as a local of this test; name
            // is copied because the parameter refers to a temporary.
            connect(object, &QObject::destroyed, object, [&gone, name] { gone.append(name); });
        };
        services.mainWindow().show();
        note(services.mainWindow().window(), QStringLiteral("main window"));
        note(&services.dictation(), QStringLiteral("dictation"));
        note(&services.indicator(), QStringLiteral("indicator"));
        note(&services.sounds(), QStringLiteral("chimes"));
        note(&services.recordingPlayer(), QStringLiteral("recording player"));
        // The fakes are QObjects, so their destroyed signals show when AppServices frees the
        // backends it was given.
        note(built.keys, QStringLiteral("key source"));
        note(built.appearance, QStringLiteral("appearance"));

        // No events are processed before the comparison, so only objects deleted during the reset
        // itself are counted.
        built.services.reset();
        // Windows and audio go first, each service before the backends it was handed.
        QCOMPARE(gone,
                 QStringList({QStringLiteral("main window"), QStringLiteral("dictation"), QStringLiteral("indicator"),
                              QStringLiteral("chimes"), QStringLiteral("recording player"),
                              QStringLiteral("key source"), QStringLiteral("appearance")}));
    }
};

// QTEST_MAIN provides main(), creating the application object the windows need and running each
// private slot as a test.
QTEST_MAIN(TestAppServices)
#include "tst_appservices.moc"
