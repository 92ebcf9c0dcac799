#pragma once

#include "Transcription/LanguageOption.h"

#include <QList>
#include <QWidget>

class Dialogs;
class FileDropZone;
class FileTranscribeController;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

/// The whole content of the file-transcription window: header, language and cleanup controls, the
/// drop zone, then progress, the failure text or the editable result, following the controller.
class FileTranscribeView : public QWidget
{
    Q_OBJECT
public:
    /// `dialogs` offers the file chooser of "Choose File…".
    FileTranscribeView(FileTranscribeController *controller, Dialogs &dialogs, QWidget *parent = nullptr);

    FileTranscribeController *controller() const { return m_controller; }
    QComboBox *languagePicker() const { return m_language; }
    QLabel *failureLabel() const { return m_failure; }
    QLabel *progressLabel() const { return m_progressText; }
    QLabel *wordCountLabel() const { return m_words; }
    QPushButton *chooseButton() const { return m_choose; }
    QPlainTextEdit *editor() const { return m_editor; }

    /// "N words": whitespace-separated pieces of the text.
    static QString wordCountText(const QString &text);
    /// "Transcribing, N percent", the fraction truncated to whole percent.
    static QString progressText(double fraction);

    /// Shows the current language at once and asks for the list (without "auto").
    void loadLanguages();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void choose();
    void sync();
    void fillLanguages();

    FileTranscribeController *m_controller;
    Dialogs &m_dialogs;
    QList<LanguageOption> m_languages;
    QComboBox *m_language = nullptr;
    QCheckBox *m_cleanup = nullptr;
    QPushButton *m_choose = nullptr;
    FileDropZone *m_dropZone = nullptr;
    QWidget *m_progressRow = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_progressText = nullptr;
    QLabel *m_failure = nullptr;
    QWidget *m_result = nullptr;
    QLabel *m_words = nullptr;
    QPlainTextEdit *m_editor = nullptr;
};
