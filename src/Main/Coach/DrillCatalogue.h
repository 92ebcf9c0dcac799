#pragma once

#include "Capture/Practice/PracticeExercise.h"
#include "Data/Insights/CommDimension.h"
#include "Data/Insights/CommunicationScore.h"

#include <QList>

/// The speaking drills the coach knows (one per dimension and a general one) and the practice plan
/// drawn from a score.
namespace DrillCatalogue {

/// The drill of a dimension; concision's has the id "fewerWords".
PracticeExercise drill(CommDimension dimension);
/// The general drill, "summary30".
PracticeExercise summary();

/// Two to four drills, weakest dimensions first: the drills of the two weakest dimensions, then
/// "summary30" and "fewerWords", each id once.
QList<PracticeExercise> plan(const CommunicationScore &score);

} // namespace DrillCatalogue
