// The Privacy & Data card of the settings page and the actions behind it.
#include "Main/SettingsPage/SettingsV2View.h"

#include "App/Async/WhenReady.h"
#include "App/Base/Settings.h"
#include "App/Style/QuietButtonStyle.h"
#include "App/Style/Theme.h"
#include "App/Style/Typography.h"
#include "Data/Backup/BackupError.h"
#include "Data/Backup/BackupManager.h"
#include "Data/Recordings/AudioArchive.h"
#include "Data/Recordings/RecordingPlayer.h"
#include "Data/Store/SessionNotifications.h"
#include "Main/Page/PageContext.h"
#include "Main/SettingsPage/AllDataEraser.h"
#include "Main/SettingsPage/ByteCountText.h"
#include "Main/SettingsPage/DeleteAllButton.h"
#include "Main/Widgets/SettingBinding.h"
#include "Main/Widgets/SettingsCard.h"
#include "Main/Widgets/SettingsRow.h"
#include "Main/Widgets/ToggleSwitch.h"
#include "Platform/Dialogs.h"
#include "Platform/FileChoosers.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// Both the backup save chooser and the restore open chooser offer only zip archives.
const QString zipFilter = QStringLiteral("Zip archives (*.zip)");

/// The text of a failed backup or restore, as the error alert shows it.
QString describe(const std::exception &error)
{
    // A BackupError carries a description written for the alert; any other exception falls back to
    // its `what()` text, read as UTF-8.
    if (const auto *backup = dynamic_cast<const BackupError *>(&error))
        return backup->description();
    return QString::fromUtf8(error.what());
}

/// What a backup or restore leaves to report: nothing when it succeeded, else the alert's text.
std::optional<QString> failureOf(const Async::Outcome<void> &outcome)
{
    if (outcome.succeeded())
        return std::nullopt;
    try {
        // Rethrowing the stored failure is how its type is recovered. A thrown value that is not a
        // `std::exception` lands in the empty catch and is reported as "unknown error".
        std::rethrow_exception(outcome.failure());
    } catch (const std::exception &error) {
        return describe(error);
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

} // namespace

// The two switches are bound to their settings keys. Every action button is kept in
// `m_dataButtons` so that `setBusy` can turn them off together. The size row's caption is filled
// in later by the background size load that starts at the end.
QWidget *SettingsV2View::buildPrivacyCard()
{
    auto *card =
        new SettingsCard(QStringLiteral("lock.shield.fill"), Theme::chartPurple(), QStringLiteral("Privacy & Data"),
                         QStringLiteral("Your data stays on your computer."));
    card->setObjectName(QStringLiteral("privacyCard"));
    Settings &settings = context().settings;

    auto *transcripts = new ToggleSwitch(card);
    SettingBinding::bind(transcripts, settings, Settings::saveTranscripts);
    card->content()->addWidget(new SettingsRow(QStringLiteral("Save transcripts"),
                                               QStringLiteral("Off, dictations paste but nothing is stored."),
                                               transcripts, card));
    auto *audio = new ToggleSwitch(card);
    SettingBinding::bind(audio, settings, Settings::keepAudio);
    card->content()->addWidget(new SettingsRow(QStringLiteral("Keep audio recordings"),
                                               QStringLiteral("The sound of each dictation, on this device only."),
                                               audio, card));

    // The card's actions share one look and are switched off together while one runs.
    const auto actionButton = [&](const QString &text, const QString &name, void (SettingsV2View::*action)()) {
        auto *button = new QPushButton(text, card);
        button->setObjectName(name);
        QuietButtonStyle::apply(button);
        connect(button, &QPushButton::clicked, this, action);
        return button;
    };
    QPushButton *deleteRecordings = actionButton(QStringLiteral("Delete recordings"),
                                                 QStringLiteral("deleteRecordings"), &SettingsV2View::deleteRecordings);
    // The caption starts as a single space and is replaced once the recordings size has been read.
    // The row's caption label is kept so that the load and the delete actions can write into it.
    auto *sizeRow = new SettingsRow(QStringLiteral("Recordings on disk"), QStringLiteral(" "), deleteRecordings, card);
    m_recordingsSize = sizeRow->caption();
    m_recordingsSize->setObjectName(QStringLiteral("recordingsSize"));
    card->content()->addWidget(sizeRow);

    QPushButton *backup =
        actionButton(QStringLiteral("Back up…"), QStringLiteral("backUp"), &SettingsV2View::backupData);
    card->content()->addWidget(new SettingsRow(QStringLiteral("Back up all data"),
                                               QStringLiteral("Save your dictations and recordings to one file."),
                                               backup, card));
    QPushButton *restore =
        actionButton(QStringLiteral("Restore…"), QStringLiteral("restore"), &SettingsV2View::restoreData);
    card->content()->addWidget(new SettingsRow(QStringLiteral("Restore from backup"),
                                               QStringLiteral("Replace current data with a backup, then restart."),
                                               restore, card));
    // Delete All has its own button type and is not styled through `actionButton`. A click only
    // asks for confirmation; it does not delete anything by itself.
    auto *deleteAll = new DeleteAllButton(QStringLiteral("Delete All Data…"), card);
    connect(deleteAll, &QPushButton::clicked, this, &SettingsV2View::confirmDeleteAll);
    card->content()->addWidget(new SettingsRow(QStringLiteral("Delete all data"),
                                               QStringLiteral("Every dictation and recording, dictionary stays."),
                                               deleteAll, card));
    // Only these four buttons are disabled while an action runs. The two switches stay usable.
    m_dataButtons = {deleteRecordings, backup, restore, deleteAll};

    // Shown while a backup, restore or deletion runs in the background.
    m_busyLabel = new QLabel(card);
    m_busyLabel->setObjectName(QStringLiteral("dataBusy"));
    m_busyLabel->setFont(Typography::font(TextStyle::caption2));
    Typography::setTextColor(m_busyLabel, Typography::secondaryText());
    m_busyLabel->hide();
    card->content()->addWidget(m_busyLabel);
    // The size load writes into `m_recordingsSize`, so it has to start after that label is
    // assigned above.
    refreshRecordingsSize();
    return card;
}

void SettingsV2View::refreshRecordingsSize()
{
    // The archive's total is read off the GUI thread through `m_sizeLoad`, and the byte count is
    // shown as a file-size text when it comes back.
    load(
        m_sizeLoad, [] { return AudioArchive::totalBytes(); },
        [this](qint64 bytes) { m_recordingsSize->setText(ByteCountText::fileSize(bytes)); });
}

// `m_busy` is what `isBusy()` reports. Called with no text, it hides and empties the label and
// restores the cursor.
void SettingsV2View::setBusy(bool busy, const QString &what)
{
    m_busy = busy;
    for (QPushButton *button : std::as_const(m_dataButtons))
        button->setEnabled(!busy);
    m_busyLabel->setText(what);
    m_busyLabel->setVisible(busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void SettingsV2View::deleteRecordings()
{
    // Playback is stopped before the recordings it may be playing are removed. A context without a
    // player skips this step.
    if (context().player)
        context().player->stop();
    setBusy(true, QStringLiteral("Deleting recordings…"));
    // The background work deletes the recordings and then measures what is left, so the caption
    // shows the real remaining size rather than zero. The busy state ends and the signal is
    // emitted whether or not a size came back.
    runInBackground(
        [] {
            AudioArchive::deleteAll();
            return AudioArchive::totalBytes();
        },
        [this](std::optional<qint64> bytes) {
            if (bytes) {
                // `m_sizeLoad` is invalidated before the new figure is written, so a size request
                // still running on that slot does not replace the figure measured after the
                // deletion.
                m_sizeLoad.invalidate();
                m_recordingsSize->setText(ByteCountText::fileSize(*bytes));
            }
            setBusy(false);
            Q_EMIT dataActionFinished();
        });
}

void SettingsV2View::confirmDeleteAll()
{
    const bool confirmed = context().dialogs.confirm(
        QStringLiteral("Delete all dictation data?"),
        QStringLiteral("Every stored dictation and recording is removed from this computer. Your dictionary and app "
                       "rules stay. This cannot be undone."),
        QStringLiteral("Delete Everything"), true);
    // Nothing is deleted unless the dialog is confirmed; cancelling leaves the page as it was, and
    // it never enters the busy state.
    if (confirmed)
        deleteAll();
}

void SettingsV2View::deleteAll()
{
    if (context().player)
        context().player->stop();
    setBusy(true, QStringLiteral("Deleting all data…"));
    // The store is fetched on the GUI thread before the work starts. It is null when the context
    // provides no store getter, and the eraser is given that null pointer as it is.
    SessionStore *store = context().store ? context().store() : nullptr;
    runInBackground(
        [store] {
            AllDataEraser::eraseAll(store);
            return AudioArchive::totalBytes();
        },
        [this](std::optional<qint64> bytes) {
            if (bytes) {
                m_sizeLoad.invalidate();
                m_recordingsSize->setText(ByteCountText::fileSize(*bytes));
            }
            setBusy(false);
            // Every page reloads: their dictations are gone, or as much of them as could go.
            context().notifications.postSessionSaved();
            Q_EMIT dataActionFinished();
        });
}

void SettingsV2View::backupData()
{
    // An empty path means the chooser was cancelled. In that case the function returns before the
    // busy state is set.
    const QString destination =
        FileChoosers::saveFile(context().dialogs, context().settings, FileChooser::backUp,
                               QStringLiteral("Back up all data"), QStringLiteral("Quillet Backup.zip"), zipFilter);
    if (destination.isEmpty())
        return;
    setBusy(true, QStringLiteral("Backing up…"));
    // Durable work, not the page's: a quit finishes it, saying so, instead of waiting unseen or
    // leaving half an archive.
    Async::whenReady(BackupManager::backupInBackground(destination), this, [this](const Async::Outcome<void> &outcome) {
        // The busy state ends first, so the buttons are enabled again before any error alert
        // appears.
        setBusy(false);
        if (const std::optional<QString> failure = failureOf(outcome))
            presentError(*failure);
        Q_EMIT dataActionFinished();
    });
}

void SettingsV2View::restoreData()
{
    const QString archive = FileChoosers::openFile(context().dialogs, context().settings, FileChooser::restore,
                                                   QStringLiteral("Restore from backup"), zipFilter);
    if (archive.isEmpty())
        return;
    // A restore needs two steps: choosing an archive and then confirming the overwrite. Cancelling
    // either one returns before anything is stopped or marked busy.
    const bool confirmed = context().dialogs.confirm(
        QStringLiteral("Replace all current data?"),
        QStringLiteral("This replaces your dictations and recordings with the backup, then Quillet restarts. Your "
                       "current data is overwritten and cannot be recovered."),
        QStringLiteral("Replace and Restart"), true);
    if (!confirmed)
        return;
    if (context().player)
        context().player->stop();
    setBusy(true, QStringLiteral("Restoring…"));
    // The restore itself stages the archive and swaps it in only once it is whole; nothing is
    // deleted here before it succeeds.
    Async::whenReady(BackupManager::restoreInBackground(archive), this, [this](const Async::Outcome<void> &outcome) {
        setBusy(false);
        if (const std::optional<QString> failure = failureOf(outcome)) {
            presentError(*failure);
        } else if (context().relaunch && !context().relaunch()) {
            presentError(QStringLiteral("Quillet could not restart. Quit and open it again to use the restored data."));
        }
        Q_EMIT dataActionFinished();
    });
}

void SettingsV2View::presentError(const QString &description)
{
    // Every backup, restore and relaunch failure is shown under the same title, with the
    // description as the alert's message.
    context().dialogs.inform(QStringLiteral("Something went wrong"), description);
}
