#include "Main/History/HistoryExport.h"

#include "Data/Backup/AtomicFile.h"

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
    // Written as a backup is: every listed dictation is in it, so it is private like the data
    // folder from its first byte on, and a link at the chosen path is replaced, not written through
    // to wherever it points.
    return AtomicFile::write(path, bytes);
}

} // namespace HistoryExport
