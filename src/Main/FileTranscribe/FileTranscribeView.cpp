/*
 * Builds the file-transcription window's widgets and keeps them in step with the controller. User
 * actions call the controller's setters or run, and every changed signal runs sync, which rewrites
 * the widgets from the controller's state. Signal blockers in sync and fillLanguages stop these
 * writes from firing the widgets' own handlers back into the controller. The language picker
 * starts with just the controller's current language. On every show it is replaced by the
 * asynchronously loaded list of supported languages, without "auto".
 */
#include "Main/FileTranscribe/FileTranscribeView.h"

#include "App/Base/Settings.h"
#include "App/Style/Typography.h"
#include "Main/FileTranscribe/FileDropZone.h"
#include "Main/FileTranscribe/FileTranscribeController.h"
#include "Platform/FileChoosers.h"
#include "Transcription/SupportedLanguages.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>

FileTranscribeView::FileTranscribeView(FileTranscribeController *controller, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("fileTranscribeView"));
    setMinimumSize(560, 520);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 20);
    root->setSpacing(16);

    auto *header = new QVBoxLayout;
    header->setSpacing(4);
    auto *title = new QLabel(QStringLiteral("Transcribe a File"), this);
    title->setFont(Typography::font(TextStyle::title2, QFont::Bold));
    auto *subtitle = new QLabel(
        QStringLiteral("Drop an audio or video file, or choose one. It is transcribed on your computer."), this);
    subtitle->setFont(Typography::font(TextStyle::callout));
    Typography::setTextColor(subtitle, Typography::secondaryText());
    header->addWidget(title);
    header->addWidget(subtitle);
    root->addLayout(header);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(16);
    auto *languageLabel = new QLabel(QStringLiteral("Language"), this);
    m_language = new QComboBox(this);
    m_language->setMaximumWidth(260);
    languageLabel->setBuddy(m_language);
    m_cleanup = new QCheckBox(QStringLiteral("Clean up"), this);
    m_choose = new QPushButton(QStringLiteral("Choose File\u2026"), this);
    controls->addWidget(languageLabel);
    controls->addWidget(m_language);
    controls->addWidget(m_cleanup);
    controls->addStretch(1);
    controls->addWidget(m_choose);
    root->addLayout(controls);

    m_dropZone = new FileDropZone(this);
    root->addWidget(m_dropZone);

    m_progressRow = new QWidget(this);
    auto *progressColumn = new QVBoxLayout(m_progressRow);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(6);
    m_progress = new QProgressBar(m_progressRow);
    // Progress is counted in thousandths of the 0 to 1 fraction; sync scales by 1000 to match.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progressText = new QLabel(m_progressRow);
    m_progressText->setFont(Typography::font(TextStyle::caption));
    progressColumn->addWidget(m_progress);
    progressColumn->addWidget(m_progressText);
    root->addWidget(m_progressRow);

    m_failure = new QLabel(this);
    m_failure->setObjectName(QStringLiteral("failure"));
    m_failure->setFont(Typography::font(TextStyle::callout));
    Typography::setTextColor(m_failure, Typography::failureText());
    m_failure->setWordWrap(true);
    root->addWidget(m_failure);

    m_result = new QWidget(this);
    auto *resultColumn = new QVBoxLayout(m_result);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    resultColumn->setSpacing(10);
    auto *resultRow = new QHBoxLayout;
    m_words = new QLabel(m_result);
    m_words->setFont(Typography::font(TextStyle::caption));
    auto *copy = new QPushButton(QStringLiteral("Copy"), m_result);
    auto *save = new QPushButton(QStringLiteral("Save as Text\u2026"), m_result);
    resultRow->addWidget(m_words);
    resultRow->addStretch(1);
    resultRow->addWidget(copy);
    resultRow->addWidget(save);
    resultColumn->addLayout(resultRow);
    m_editor = new QPlainTextEdit(m_result);
    m_editor->setMinimumHeight(200);
    resultColumn->addWidget(m_editor, 1);
    root->addWidget(m_result, 1);
    root->addStretch(0);

    // activated fires only on a user's choice, not on setCurrentIndex, so the picker's own updates
    // never write back to the controller.
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        // The combo's items mirror m_languages in order, so the index picks the id directly; an
        // index out of range is ignored.
        if (index >= 0 && index < m_languages.size())
            m_controller->setLanguage(m_languages.at(index).id);
    });
    connect(m_cleanup, &QCheckBox::toggled, this, [this](bool on) {
        // sync sets the box under a blocker, but this guard still keeps a no-op toggle from
        // replacing edited text through recleanFromRaw.
        if (on == m_controller->cleanup())
            return;
        m_controller->setCleanup(on);
        // Switching cleanup after a finished run recomputes the shown text at once, so any edits
        // are lost.
        m_controller->recleanFromRaw();
    });
    connect(m_choose, &QPushButton::clicked, this, &FileTranscribeView::choose);
    connect(m_dropZone, &FileDropZone::fileDropped, m_controller, &FileTranscribeController::run);
    connect(copy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(m_controller->text()); });
    connect(save, &QPushButton::clicked, m_controller, &FileTranscribeController::saveToFile);
    // Every keystroke goes to the controller. setText emits only on a real change, and sync skips
    // setPlainText when the editor already matches, so the cursor stays where it is.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { m_controller->setText(m_editor->toPlainText()); });
    connect(m_controller, &FileTranscribeController::changed, this, &FileTranscribeView::sync);
    sync();
}

QString FileTranscribeView::wordCountText(const QString &text)
{
    // Static, so the pattern is compiled once; the Unicode option makes \s match non-ASCII spaces
    // as well.
    static const QRegularExpression whitespace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // Empty parts are skipped, so "" gives "0 words" and "  a  b " gives "2 words".
    return QString::number(text.split(whitespace, Qt::SkipEmptyParts).size()) + QStringLiteral(" words");
}

QString FileTranscribeView::progressText(double fraction)
{
    // A non-finite fraction reads as 0, and any other is clamped to 0..1 and truncated, so 0.999
    // shows 99 and only 1.0 shows 100.
    const double percent = std::isfinite(fraction) ? std::trunc(qBound(0.0, fraction, 1.0) * 100) : 0;
    return QStringLiteral("Transcribing, ") + QString::number(int(percent)) + QStringLiteral(" percent");
}

void FileTranscribeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The list is requested on every show, not just the first.
    loadLanguages();
}

void FileTranscribeView::loadLanguages()
{
    // Until the real list arrives, the combo holds just the current language, so it never shows
    // empty.
    if (m_languages.isEmpty()) {
        m_languages.append({m_controller->language(), SupportedLanguages::label(m_controller->language())});
        fillLanguages();
    }
    auto *watcher = new QFutureWatcher<QList<LanguageOption>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        QList<LanguageOption> options;
        for (const LanguageOption &option : watcher->result()) {
            // "auto" is left out, since the controller turns it into en-US for files.
            if (option.id != QLatin1String("auto"))
                options.append(option);
        }
        // An empty result, or one with only "auto", keeps the previous list instead of emptying
        // the picker.
        if (options.isEmpty())
            return;
        m_languages = options;
        fillLanguages();
    });
    watcher->setFuture(SupportedLanguages::available());
}

void FileTranscribeView::fillLanguages()
{
    // Blocked so that clearing, refilling and reselecting emit no index signals.
    const QSignalBlocker block(m_language);
    m_language->clear();
    int selected = -1;
    for (const LanguageOption &option : std::as_const(m_languages)) {
        if (option.id == m_controller->language())
            selected = m_language->count();
        m_language->addItem(option.label, option.id);
    }
    // When the controller's language is not in the list, selected stays -1 and nothing is
    // selected.
    m_language->setCurrentIndex(selected);
}

void FileTranscribeView::choose()
{
    const QString path = FileChoosers::openFile(
        m_dialogs, Settings::shared(), FileChooser::transcribeFile, QStringLiteral("Choose a File"),
        QStringLiteral("Audio and video (*.wav *.mp3 *.m4a *.aac *.aif *.aiff *.flac *.ogg *.opus *.caf *.mp4 *.m4v "
                       "*.mov *.mkv *.webm *.avi)"));
    if (!path.isEmpty())
        m_controller->run(path);
}

void FileTranscribeView::sync()
{
    using Phase = FileTranscribeController::Phase;
    const Phase phase = m_controller->phase();
    const bool working = phase == Phase::working;
    // Controls that would change a running job are disabled while working; the drop zone stays
    // enabled, but run ignores a drop while working.
    m_language->setEnabled(!working);
    m_cleanup->setEnabled(!working);
    m_choose->setEnabled(!working);
    {
        const QSignalBlocker block(m_cleanup);
        // Blocked so that this programmatic check does not call setCleanup and recleanFromRaw
        // through the toggled handler.
        m_cleanup->setChecked(m_controller->cleanup());
    }
    m_dropZone->setFileName(m_controller->fileName());
    m_progressRow->setVisible(working);
    // The fraction is clamped, then scaled: 0.4567 shows as 456 of 1000.
    m_progress->setValue(int(qBound(0.0, m_controller->progress(), 1.0) * 1000));
    m_progressText->setText(progressText(m_controller->progress()));
    m_failure->setVisible(phase == Phase::failed);
    m_failure->setText(m_controller->failureMessage());
    m_result->setVisible(phase == Phase::done);
    // The text is replaced only when it differs, so typing keeps the cursor, because the
    // controller already holds the same text.
    if (m_editor->toPlainText() != m_controller->text()) {
        const QSignalBlocker block(m_editor);
        m_editor->setPlainText(m_controller->text());
    }
    m_words->setText(wordCountText(m_controller->text()));
    // findData gives -1 when the language is missing from the list, which clears the selection.
    const int index = m_language->findData(m_controller->language());
    if (index != m_language->currentIndex()) {
        const QSignalBlocker block(m_language);
        m_language->setCurrentIndex(index);
    }
}
