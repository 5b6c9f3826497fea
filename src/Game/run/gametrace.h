// trace.jsonl: what a lockstep game did, tick by tick, for analysis outside
// the program. One JSON object a line per tick of a traced game:
//
//   {"game": 3, "tick": 17,
//    "figures": [{"name": "mr. tellman", "cell": [8, 11], "heading": "up"}, ...],
//    "requests": [{"figure": "mr. brack 0", "request": "goLeft", "asked": 17, "answer": false}, ...],
//    "trees": [{"tree": 7, "nodes": [{"node": "strategy", "index": 2,
//               "entered": 1, "succeeded": 0, "failed": 1}, ...]}, ...]}
//
// figures: every figure's cell (column, row) and heading after the tick's
// step; requests: those answered since the last line, each with the tick it
// reached the figure in (a request still unanswered when its game ends is
// listed with "answer": null); trees: every node of each figure's tree that
// was entered since the last line, with how many of its runs ended in
// success or failure (index: the node's place in its tree, depth first).
//
// Made only when the run traces; a run that does not costs nothing here.
#ifndef GAMETRACE_H
#define GAMETRACE_H

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QSet>

#include "btnodestatistics.h"
#include "game.h"
#include "gameresult.h"

class GameTrace : public QObject
{
    Q_OBJECT
public:
    // games: the games to trace, by number; empty: every game.
    GameTrace(Game *game, const QString &fileName, const QList<int> &games, QObject *parent = nullptr);

    // Creates the file; false, with errorString(), when it cannot.
    bool open();
    QString errorString() const;
    // false once a line could not be written.
    bool ok() const;

private:
    struct Request
    {
        Agent *figure = nullptr;
        QString name;
        quint64 asked = 0;
        int answer = -1;
    };
    struct TracedNode
    {
        int tree = 0;
        int index = 0;
        btNode *node = nullptr;
        btNodeStatistics last;
    };

    void watch(const Game::DrivenFigure &figure);
    void requestTaken(Agent *figure);
    void requestNamed(Agent *figure, const char *name);
    void answered(Agent *figure, bool value);
    void tickEnded();
    void gameEnded(const GameResult &result);
    // Whether game number is traced.
    bool tracing(int number) const;
    QJsonArray figureStates() const;
    QJsonArray answeredRequests(bool endOfGame);
    // The nodes entered since the last call; takes the counts as the new
    // baseline.
    QJsonArray nodesEntered();
    void writeLine(const QJsonObject &line);

    Game *game = nullptr;
    QFile file;
    QSet<int> games;
    QList<Agent *> figures;
    QHash<Agent *, QString> names;
    QList<TracedNode> nodes;
    QList<Request> requests;
    // The request each figure took last, still waiting for its name.
    QHash<Agent *, int> unnamed;
    quint64 tick = 0;
    bool failed = false;
    QString error;
};

#endif
