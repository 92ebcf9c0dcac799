#include "Main/FileTranscribe/FileTranscribeWindowController.h"

#include "App/Base/SharedSlot.h"
#include "Data/Store/DictionaryStore.h"
#include "Main/FileTranscribe/FileTranscribeView.h"
#include "Transcription/AppleSpeechEngine.h"

#include <QGuiApplication>
#include <QScreen>

FileTranscribeWindowController &FileTranscribeWindowController::shared()
{
    return SharedSlot<FileTranscribeWindowController>::require("FileTranscribeWindowController");
}

FileTranscribeWindowController::FileTranscribeWindowController(Dialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
{
}

FileTranscribeWindowController::~FileTranscribeWindowController()
{
    // A top-level window has no parent to delete it; it goes with its owner, which goes before the
    // application object.
    delete m_view;
}

QWidget *FileTranscribeWindowController::window() const
{
    return m_view;
}

void FileTranscribeWindowController::show()
{
    if (!m_view) {
        // The dictionary's rules as they are when a run or a reclean needs them.
        FileTranscribeController::RulesSource rules =
            m_rules ? m_rules : [] { return DictionaryStore::shared().rules(); };
        auto *controller =
            new FileTranscribeController(std::make_shared<AppleSpeechEngine>(), std::move(rules), m_dialogs);
        m_view = new FileTranscribeView(controller, m_dialogs);
        controller->setParent(m_view);
        m_view->setWindowTitle(QStringLiteral("Transcribe a File"));
        m_view->resize(640, 620);
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(0, 0), m_view->size());
            frame.moveCenter(screen->availableGeometry().center());
            m_view->move(frame.topLeft());
        }
    }
    m_view->show();
    if (m_view->isMinimized())
        m_view->showNormal();
    m_view->raise();
    m_view->activateWindow();
}
