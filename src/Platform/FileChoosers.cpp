#include "Platform/FileChoosers.h"

#include "App/Base/Settings.h"
#include "Platform/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

/// The chooser's name in the stored map; stored, so never renamed.
QString keyOf(FileChooser chooser)
{
    switch (chooser) {
    case FileChooser::transcribeFile: return QStringLiteral("transcribeFile");
    case FileChooser::saveTranscript: return QStringLiteral("saveTranscript");
    case FileChooser::backUp: return QStringLiteral("backUp");
    case FileChooser::restore: return QStringLiteral("restore");
    case FileChooser::exportHistory: return QStringLiteral("exportHistory");
    }
    return {};
}

QJsonObject stored(const Settings &settings)
{
    return QJsonDocument::fromJson(settings.stringValue(Settings::chooserFolders).toUtf8()).object();
}

void remember(Settings &settings, FileChooser chooser, const QString &chosen)
{
    if (chosen.isEmpty())
        return;
    const QString folder = QFileInfo(chosen).absolutePath();
    QJsonObject folders = stored(settings);
    if (folders.value(keyOf(chooser)).toString() == folder)
        return;
    folders.insert(keyOf(chooser), folder);
    settings.setString(Settings::chooserFolders,
                       QString::fromUtf8(QJsonDocument(folders).toJson(QJsonDocument::Compact)));
}

} // namespace

namespace FileChoosers {

QString folder(const Settings &settings, FileChooser chooser)
{
    // The settings file is the user's to edit: only an absolute path to a folder that is still
    // there counts.
    const QString remembered = stored(settings).value(keyOf(chooser)).toString();
    const QFileInfo info(remembered);
    if (!remembered.isEmpty() && info.isAbsolute() && info.isDir())
        return QDir::cleanPath(remembered);
    return QDir::homePath();
}

QString openFile(Dialogs &dialogs, Settings &settings, FileChooser chooser, const QString &title,
                 const QString &filters)
{
    const QString chosen = dialogs.openFile(title, folder(settings, chooser), filters);
    remember(settings, chooser, chosen);
    return chosen;
}

QString saveFile(Dialogs &dialogs, Settings &settings, FileChooser chooser, const QString &title,
                 const QString &fileName, const QString &filters)
{
    // Only the name is proposed: a name made of another file's name stays inside the folder.
    const QString name = QFileInfo(fileName).fileName();
    const QString chosen = dialogs.saveFile(title, QDir(folder(settings, chooser)).filePath(name), filters);
    remember(settings, chooser, chosen);
    return chosen;
}

} // namespace FileChoosers
