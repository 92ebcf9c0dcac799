#pragma once

#include "Platform/Dialogs.h"

#include <QList>
#include <QString>

/// Dialogs that answer at once with preset replies and remember every question, so tests of
/// pages and windows never block on a modal window.
class FakeDialogs : public Dialogs
{
public:
    enum class Kind { openFile, saveFile, confirm, inform };

    /// One question as it was asked. `place` is the folder or the suggested path of a chooser,
    /// `text` the message of a confirmation or an alert.
    struct Request
    {
        Kind kind;
        QString title;
        QString place;
        QString filters;
        QString text;
        QString confirmText;
        bool destructive = false;
        QString cancelText;
    };

    // Preset answers; empty paths mean "cancelled".
    QString openAnswer;
    QString saveAnswer;
    bool confirmAnswer = false;

    QList<Request> requests;

    /// The questions of one kind, in the order asked.
    QList<Request> asked(Kind kind) const
    {
        QList<Request> found;
        for (const Request &request : requests) {
            if (request.kind == kind)
                found.append(request);
        }
        return found;
    }

    QString openFile(const QString &title, const QString &folder, const QString &filters) override
    {
        requests.append({Kind::openFile, title, folder, filters, {}, {}, false, {}});
        return openAnswer;
    }

    QString saveFile(const QString &title, const QString &suggestedPath, const QString &filters) override
    {
        requests.append({Kind::saveFile, title, suggestedPath, filters, {}, {}, false, {}});
        return saveAnswer;
    }

    bool confirm(const QString &title, const QString &text, const QString &confirmText, bool destructive,
                 const QString &cancelText = QStringLiteral("Cancel")) override
    {
        requests.append({Kind::confirm, title, {}, {}, text, confirmText, destructive, cancelText});
        return confirmAnswer;
    }

    void inform(const QString &title, const QString &text) override
    {
        requests.append({Kind::inform, title, {}, {}, text, {}, false, {}});
    }
};
