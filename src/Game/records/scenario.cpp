#include "scenario.h"

#include <QStringList>
#include <cmath>
#include <limits>

#include "board.h"

Scenario::Scenario()
    : board{}
{
}

int Scenario::getKillTime()
{
    return kill_time;
}

int Scenario::getVisits()
{
    return visits;
}

QString Scenario::visitCountsText() const
{
    QStringList counts;
    counts.reserve(Board::cellCount);
    for (int x = 0; x < Board::size; ++x)
        for (int y = 0; y < Board::size; ++y)
            counts << QString::number(board[x][y]);
    return counts.join(':');
}

float Scenario::calculateSpatialDiversity()
{
    if (!spatialDiversityKnown) {
        spatialDiversity = visitEntropy(board, visits);
        spatialDiversityKnown = true;
    }
    return spatialDiversity;
}

float Scenario::visitEntropy(const int (&board)[Board::size][Board::size], int visits)
{
    const int v_n = visits;
    if (v_n <= 1)
        return 0.0f;

    // The running sum is single precision and is rounded after every cell,
    // while each term is double: the game log's figures depend on it.
    float sum = 0.0f;
    for (int x = 0; x < Board::size; ++x) {
        for (int y = 0; y < Board::size; ++y) {
            if (board[x][y] > 0) {
                const double p = double(board[x][y]) / v_n;
                sum = float(double(sum) + p * std::log(p));
            }
        }
    }
    // Adding +0 turns the -0 of a single visited cell into 0, which the log
    // and the panel would otherwise print as "-0".
    return float((-1.0 / std::log(double(v_n))) * double(sum)) + 0.0f;
}

float Scenario::calculateInterest()
{
    return 0.0f;
}

float Scenario::calculateChallengeLevel()
{
    return 0.0f;
}

void Scenario::visit(int x, int y)
{
    kill_time += 1;
    board[x][y] += 1;
    visits += 1;
    changed();
}

void Scenario::addVisits(int x, int y, int count)
{
    // A cell's count never exceeds the counters, so checking them suffices.
    if (count <= 0 || kill_time > std::numeric_limits<int>::max() - count
        || visits > std::numeric_limits<int>::max() - count)
        return;
    kill_time += count;
    board[x][y] += count;
    visits += count;
    changed();
}

void Scenario::changed()
{
    spatialDiversityKnown = false;
    if (const std::shared_ptr<bool> stale = foldedInto.lock())
        *stale = true;
}

void Scenario::killed()
{
}
