// The JSON object chase-interest prints for the rows it read: the number of
// records, the game's own interest figures ("seed", computed by ScenarioSet
// over the records exactly as the game computes them for its log) and the
// published form ("published", with the parameters it was computed with).
#ifndef INTERESTREPORT_H
#define INTERESTREPORT_H

#include <QJsonObject>
#include <QList>

#include "gamelogreader.h"
#include "publishedinterest.h"

namespace InterestReport {

QJsonObject build(const QList<GameLogReader::Row> &rows, const PublishedInterest::Parameters &parameters);
// For run directories: "records" and "seed" over the captures' records,
// "games" and "published" over every game played out, caught or not.
QJsonObject build(const QList<GameLogReader::Row> &records, const QList<PublishedInterest::Hunt> &games,
                  const PublishedInterest::Parameters &parameters);

// The game's figures are floats; JSON carries doubles. This is the double
// with the fewest digits that still reads back as the same float, so that
// 0.527369 does not come out as 0.527368962764740.
double jsonNumber(float value);

} // namespace InterestReport

#endif
