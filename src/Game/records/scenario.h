// The record of one hunt of the guard, from the start of a game to the next
// capture: how often the guard entered each cell and how many entries it
// made. The scene connects the guard's enteredNewCell(int,int) to visit();
// everything here runs in the GUI thread and has no lock.
#ifndef SCENARIO_H
#define SCENARIO_H

#include <QObject>
#include <QString>
#include <memory>

#include "board.h"

class Scenario : public QObject
{
    Q_OBJECT
public:
    Scenario();

    int getKillTime();
    int getVisits();

    // Visit entropy over the cells (natural logarithms), normalised by
    // ln(visits): 1 when every visit went to another cell, 0 when all went
    // to one cell or there was at most one visit. Kept until the record
    // changes: every game's figures go over all the closed records again.
    float calculateSpatialDiversity();

    // Per-record interest and challenge are not defined; both are 0.
    float calculateInterest();
    float calculateChallengeLevel();

    // The visit counts as the game log and the record files write them:
    // column by column (x outer, y inner), decimal, joined by ":".
    QString visitCountsText() const;

    // Visit counts indexed board[x][y], x the column and y the row.
    int board[Board::size][Board::size];

    // Adds count entries to cell (x, y) at once, as count calls of visit()
    // would. x and y must lie on the board. A count that is not positive, or
    // that the counters cannot hold on top of what they have, changes
    // nothing.
    void addVisits(int x, int y, int count);

public slots:
    // x and y must lie on the board; the guard clamps them before it emits.
    void visit(int x, int y);
    void killed();

private:
    friend class ScenarioSet;
    // Tells the set whose running figures hold this record that it changed.
    void changed();
    static float visitEntropy(const int (&board)[Board::size][Board::size], int visits);

    // Both advance in visit() only, together, so they are always equal.
    int kill_time = 0;
    int visits = 0;
    // Raised when this record changes: the flag of the set that has folded
    // it into its running figures.
    std::weak_ptr<bool> foldedInto;
    float spatialDiversity = 0.0f;
    bool spatialDiversityKnown = false;
};

#endif
