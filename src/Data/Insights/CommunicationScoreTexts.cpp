// The words of the Quill score: level names, profile titles and the sentences built from a score.
#include "Data/Insights/CommunicationScore.h"

namespace {

QString nameOf(const DimensionScore &d)
{
    return CommDimensions::label(d.dimension).toLower();
}

} // namespace

const QStringList &CommunicationScore::levelNames()
{
    static const QStringList names{
        QStringLiteral("Hesitant Speaker"),        QStringLiteral("Rambling Speaker"),
        QStringLiteral("Developing Communicator"), QStringLiteral("Clear Communicator"),
        QStringLiteral("Persuasive Speaker"),      QStringLiteral("Compelling Communicator"),
        QStringLiteral("Master Communicator"),
    };
    return names;
}

const QStringList &CommunicationScore::archetypes()
{
    static const QStringList titles{
        QStringLiteral("Finding your voice"),      QStringLiteral("Finding your voice"),
        QStringLiteral("Developing Communicator"), QStringLiteral("Clear Explainer"),
        QStringLiteral("Persuasive Presenter"),    QStringLiteral("Compelling Storyteller"),
        QStringLiteral("Master Communicator"),
    };
    return titles;
}

QString CommunicationScore::strengths() const
{
    QStringList names;
    for (const DimensionScore &d : strongest()) {
        if (d.value >= 70 && names.size() < 2)
            names.append(nameOf(d));
    }
    if (names.isEmpty())
        return QStringLiteral("No single area is standing out as a strength yet. Keep dictating and one will.");
    const QString tail = QStringLiteral(" holding up well. That is a real foundation to build on.");
    if (names.size() == 1)
        return QStringLiteral("Your ") + names[0] + QStringLiteral(" is") + tail;
    return QStringLiteral("Your ") + names[0] + QStringLiteral(" and ") + names[1] + QStringLiteral(" are") + tail;
}

QString CommunicationScore::areasToImprove() const
{
    QStringList names;
    for (const DimensionScore &d : weakest()) {
        if (d.value < 70 && names.size() < 2)
            names.append(nameOf(d));
    }
    if (names.isEmpty())
        return QStringLiteral("Nothing is clearly holding you back right now. Your job is to keep every area steady.");
    const QString tail = QStringLiteral(". Small changes there move your whole score.");
    if (names.size() == 1)
        return QStringLiteral("Your biggest room to grow is in ") + names[0] + tail;
    return QStringLiteral("Your biggest room to grow is in ") + names[0] + QStringLiteral(" and ") + names[1] + tail;
}

QString CommunicationScore::overallRead() const
{
    if (dimensions.isEmpty())
        return QStringLiteral("Quillet is still gathering enough of your speech to read you well.");
    return QStringLiteral("You are a ") + levelNames().at(levelIndex() - 1).toLower() + QStringLiteral(". Your ")
           + nameOf(strongest().first()) + QStringLiteral(" is your strongest suit, and your best opportunity is ")
           + nameOf(weakest().first()) + QStringLiteral(". Lifting that one would move you toward the next level.");
}

std::optional<QString> CommunicationScore::evidenceNote() const
{
    if (!evidenceCapped)
        return std::nullopt;
    return QStringLiteral("Scored on ") + QString::number(substantialSessions)
           + QStringLiteral(" sustained dictations, ") + QString::number(substantialWords)
           + QStringLiteral(" words. More sustained speech unlocks the levels above.");
}
