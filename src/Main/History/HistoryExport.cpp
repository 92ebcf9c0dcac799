#include "Main/History/HistoryExport.h"

#include <QSaveFile>
#include <QStringList>

namespace HistoryExport {

QString defaultFileName()
{
    return QStringLiteral("Quillet History.md");
}

QString headingField(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar lineBreak : {QChar(u'\r'), QChar(u'\n'), QChar(0x2028), QChar(0x2029)})
        out.replace(lineBreak, QLatin1Char(' '));
    return out;
}

QByteArray markdown(const QList<DictationSession> &sessions, const std::function<QString(const QDateTime &)> &dateText)
{
    QStringList lines{QStringLiteral("# Quillet History"), QString()};
    for (const DictationSession &s : sessions) {
        QString heading = QStringLiteral("## ") + headingField(dateText(s.createdAt)) + QStringLiteral(", ")
                          + headingField(s.appName.value_or(QStringLiteral("Unknown")));
        if (s.topic)
            heading += QStringLiteral(", ") + headingField(*s.topic);
        lines << heading << QString() << s.cleanedText << QString();
    }
    return lines.join(QLatin1Char('\n')).toUtf8();
}

bool write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Every listed dictation is in it: private like the data folder, also when it replaces a file
    // others could read. Set on the temporary file, before any text lands in it.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace HistoryExport
