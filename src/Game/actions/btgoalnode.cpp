/*
 * Hands the shared event watcher a test that looks up the board cell under the figure and tries to
 * take its goal.
 */
#include "btgoalnode.h"

#include "agent.h"
#include "btfactory.h"
#include "enemy.h"
#include "eventwatch.h"
#include "maze.h"

Registration<btGoalNode> btGoalNode_registration_(new btGoalNode);

btGoalNode::btGoalNode()
    : btNodeType()
{
}

bool btGoalNode::run(btCharacter *self)
{
    Enemy *controller = controllerOf(self);
    Agent *figure = figureOf(self);
    return watchMoveEvents(this, controller, [figure] {
        // Read inside the test, since the figure moves between events.
        const QPoint here = figure->currentSquare();
        // The board is indexed column first; an empty slot counts as no goal.
        GameItem *cell = figure->game ? figure->game->board[here.x()][here.y()] : nullptr;
        return cell && cell->takeGoal();
    });
}
