#pragma once

#include "App/Async/LatestRequest.h"
#include "Capture/Hotkey/Hotkey.h"
#include "Main/Page/Page.h"
#include "Refine/CleanupStyle.h"
#include "Transcription/LanguageOption.h"

#include <QList>
#include <QPointer>

class AppRulesView;
class HotkeyRecorder;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SettingBinding;
class SettingsCard;
class SettingsRow;
class SheetOverlay;
class ToggleSwitch;
class AppearanceSwatch;

/// The settings page: every setting of the product, each control bound to its settings key and
/// written only when the user changes it; start at login; the dictation key recorder; the cleanup
/// style editor; the per-application rules; backup, restore and deletion of the stored data; and
/// the About card with the acknowledgements.
///
/// `reload()` runs the page's refresh: microphones, the start-at-login status and the recordings
/// size are read off the GUI thread, then the language list is loaded, for the page's picker and
/// the rules card's alike. Loading never writes a setting.
///
/// "V2" belongs to the page's fixed name: there is no V1, here or anywhere else.
class SettingsV2View : public Page
{
    Q_OBJECT
public:
    explicit SettingsV2View(PageContext &context, QWidget *parent = nullptr);

    /// True while a backup, restore or delete-all runs in the background.
    bool isBusy() const { return m_busy; }
    /// The open sheet (style editor or acknowledgements), or null.
    QWidget *openSheet() const;

    /// The window's reopen runs the page's refresh again: the login item and the recordings on disk
    /// may have changed while it was closed.
    void windowReopened() override { reload(); }

Q_SIGNALS:
    /// A background data action (backup, restore, delete all) finished.
    void dataActionFinished();

protected:
    void startReload() override;
    void changeEvent(QEvent *event) override;

private:
    void followPalette();
    QString trayCaption() const;
    QWidget *buildGeneralCard();
    QWidget *buildAudioCard();
    QWidget *buildPrivacyCard();
    QWidget *buildAppearanceCard();
    QWidget *buildRulesCard();
    QWidget *buildAboutCard();

    void fillLanguages();
    void fillMicrophones(const QList<QPair<QString, QString>> &microphones);
    void fillStyles();
    void refreshSwatches();
    void showLoginStatus(bool enabled);
    void changeLogin(bool enabled);
    void recordHotkey(const Hotkey &hotkey);
    void presentSheet(QWidget *sheet);
    void closeSheet();

    // Privacy and data actions (SettingsV2ViewData.cpp).
    void deleteRecordings();
    void confirmDeleteAll();
    void deleteAll();
    void backupData();
    void restoreData();
    void presentError(const QString &description);
    void setBusy(bool busy, const QString &what = {});
    void refreshRecordingsSize();

    Hotkey m_hotkey;
    QList<LanguageOption> m_languages;
    QList<CleanupStyle> m_styleOptions;
    bool m_launchAtLogin = false;
    bool m_loginShown = false;
    bool m_busy = false;

    LatestRequest m_refresh;
    LatestRequest m_languageLoad;
    LatestRequest m_sizeLoad;

    QComboBox *m_languageBox = nullptr;
    SettingBinding *m_languageBinding = nullptr;
    ToggleSwitch *m_loginSwitch = nullptr;
    QComboBox *m_microphoneBox = nullptr;
    SettingBinding *m_microphoneBinding = nullptr;
    HotkeyRecorder *m_recorder = nullptr;
    QComboBox *m_styleBox = nullptr;
    SettingBinding *m_styleBinding = nullptr;
    QList<AppearanceSwatch *> m_swatches;
    QLabel *m_recordingsSize = nullptr;
    SettingsRow *m_trayRow = nullptr;
    QLabel *m_busyLabel = nullptr;
    QList<QPushButton *> m_dataButtons;
    AppRulesView *m_rules = nullptr;
    QPointer<SheetOverlay> m_sheet;
};
