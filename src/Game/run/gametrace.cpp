/*
 * Gathers what happens during a game from signals and turns it into one JSON line as each traced
 * tick ends. Requests pile up in a list: one signal adds an entry, the controller's signal then
 * names it, and a later one fills in the answer. Answered entries are written and removed at the
 * tick's end, while open ones wait for a later line. Tree activity is found by comparing each
 * node's counts with those of the previous look. The end of a game writes what requests are left
 * and starts the tick count again.
 */
#include "gametrace.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "agent.h"
#include "btnode.h"
#include "enemy.h"
#include "gameevents.h"

namespace {

QString headingName(GameItem::Direction heading)
{
    switch (heading) {
    case GameItem::Up:
        return QStringLiteral("up");
    case GameItem::Down:
        return QStringLiteral("down");
    case GameItem::Left:
        return QStringLiteral("left");
    case GameItem::Right:
        return QStringLiteral("right");
    case GameItem::None:
        break;
    }
    return QStringLiteral("none");
}

// The nodes of the tree below root, depth first, each once.
QList<btNode *> nodesOf(btNode *root)
{
    QList<btNode *> found;
    QList<btNode *> pending{root};
    while (!pending.isEmpty()) {
        btNode *node = pending.takeLast();
        if (!node || found.contains(node))
            continue;
        found << node;
        const QList<btNode *> children = node->children();
        // Children go on in reverse because the last one added is taken first: for children A and
        // B the list gets B, A, so A and what lies below it come before B. A node reached twice
        // keeps its first place.
        for (auto child = children.crbegin(); child != children.crend(); ++child)
            pending.append(*child);
    }
    return found;
}

} // namespace

GameTrace::GameTrace(Game *game, const QString &fileName, const QList<int> &traced, QObject *parent)
    : QObject(parent), game(game), file(fileName), games(traced.cbegin(), traced.cend())
{
    for (const Game::DrivenFigure &figure : game->drivenFigures())
        watch(figure);
    connect(game->events(), &GameEvents::tickEnded, this, &GameTrace::tickEnded);
    connect(game->events(), &GameEvents::gameEnded, this, &GameTrace::gameEnded);
}

bool GameTrace::open()
{
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return true;
    error = QStringLiteral("could not write %1: %2").arg(file.fileName(), file.errorString());
    return false;
}

QString GameTrace::errorString() const
{
    return error;
}

bool GameTrace::ok() const
{
    return !failed;
}

void GameTrace::watch(const Game::DrivenFigure &driven)
{
    Agent *figure = driven.figure;
    if (!figure)
        return;
    figures << figure;
    names.insert(figure, driven.name);
    connect(figure, &Agent::requestTaken, this, [this, figure] { requestTaken(figure); });
    connect(figure, &Agent::answered, this, [this, figure](bool value) { answered(figure, value); });
    // The figure's own slot runs first and may answer at once; the name
    // follows.
    const QList<QPair<void (Enemy::*)(), const char *>> signalsByName{
        {&Enemy::goUpSignal, "goUp"},       {&Enemy::goDownSignal, "goDown"},
        {&Enemy::goLeftSignal, "goLeft"},   {&Enemy::goRightSignal, "goRight"},
        {&Enemy::forwardSignal, "forward"}, {&Enemy::backSignal, "back"},
        {&Enemy::relativeLeftSignal, "relativeLeft"}, {&Enemy::relativeRightSignal, "relativeRight"},
        {&Enemy::stopMoveSignal, "stopMove"}};
    if (driven.controller) {
        // name is copied in the capture because before C++20 a lambda cannot capture a structured
        // binding directly. A figure without a controller still has its requests traced, with an
        // empty name.
        for (const auto &[signal, name] : signalsByName)
            connect(driven.controller, signal, this, [this, figure, name = name] { requestNamed(figure, name); });
    }
    // From nothing: the trees of the first game may have run before the
    // trace was made, and their counts start at 0 with the run.
    int index = 0;
    for (btNode *node : nodesOf(driven.tree))
        nodes.append(TracedNode{driven.uid, index++, node, btNodeStatistics()});
}

bool GameTrace::tracing(int number) const
{
    return games.isEmpty() || games.contains(number);
}

void GameTrace::requestTaken(Agent *figure)
{
    // The request's place in the list is kept so that requestNamed() can find it. tick counts the
    // ticks already ended, so a request made after tick 16 belongs to 17.
    unnamed.insert(figure, int(requests.size()));
    requests.append(Request{figure, QString(), tick + 1, -1});
}

void GameTrace::requestNamed(Agent *figure, const char *name)
{
    const int at = unnamed.take(figure);
    // take() gives 0 for a figure with no entry, so the figure at that place is compared first and
    // another figure's request is never renamed.
    if (at >= 0 && at < requests.size() && requests.at(at).figure == figure)
        requests[at].name = QLatin1String(name);
}

void GameTrace::answered(Agent *figure, bool value)
{
    // One answer settles every request of the figure that is still open, not just the newest.
    for (Request &request : requests) {
        if (request.figure == figure && request.answer < 0)
            request.answer = value ? 1 : 0;
    }
}

QJsonArray GameTrace::figureStates() const
{
    QJsonArray states;
    for (Agent *figure : figures) {
        const QPoint cell = figure->currentSquare();
        states.append(QJsonObject{{"name", names.value(figure)},
                                  {"cell", QJsonArray{cell.x(), cell.y()}},
                                  {"heading", headingName(figure->direction())}});
    }
    return states;
}

QJsonArray GameTrace::answeredRequests(bool endOfGame)
{
    QJsonArray answered;
    QList<Request> waiting;
    for (const Request &request : std::as_const(requests)) {
        if (request.answer < 0 && !endOfGame) {
            waiting << request;
            continue;
        }
        answered.append(QJsonObject{{"figure", names.value(request.figure)},
                                    {"request", request.name},
                                    {"asked", qint64(request.asked)},
                                    {"answer", request.answer < 0 ? QJsonValue() : QJsonValue(request.answer == 1)}});
    }
    requests = waiting;
    // Removing answered requests shifts the others, so their places are worked out again: when the
    // first of two is written, the second moves from 1 to 0. For a figure with several waiting,
    // the last one's place is kept.
    unnamed.clear();
    for (int i = 0; i < requests.size(); ++i)
        unnamed.insert(requests.at(i).figure, i);
    return answered;
}

QJsonArray GameTrace::nodesEntered()
{
    QJsonArray trees;
    QJsonArray entered;
    int tree = -1;
    auto closeTree = [&] {
        if (!entered.isEmpty())
            trees.append(QJsonObject{{"tree", tree}, {"nodes", entered}});
        entered = QJsonArray();
    };
    for (TracedNode &traced : nodes) {
        // watch() appends a tree's nodes in one stretch, so a change of tree number closes the
        // group. A tree in which nothing happened gets no entry.
        if (traced.tree != tree) {
            closeTree();
            tree = traced.tree;
        }
        const btNodeStatistics now = traced.node->statistics();
        const btNodeStatistics change = now.since(traced.last);
        traced.last = now;
        // A change in any one count is enough: a node with entered 0 and succeeded 1 is still
        // listed.
        if (change.runs == 0 && change.successes == 0 && change.failures == 0)
            continue;
        entered.append(QJsonObject{{"node", traced.node->name()},
                                   {"index", traced.index},
                                   {"entered", qint64(change.runs)},
                                   {"succeeded", qint64(change.successes)},
                                   {"failed", qint64(change.failures)}});
    }
    closeTree();
    return trees;
}

void GameTrace::tickEnded()
{
    ++tick;
    // The game under way is the one after those ended.
    if (!tracing(game->gameCounter + 1)) {
        // The result is dropped; the call only moves each node's baseline on, so runs in an
        // untraced game are not carried into a later line.
        nodesEntered();
        requests.clear();
        unnamed.clear();
        return;
    }
    writeLine(QJsonObject{{"game", game->gameCounter + 1},
                          {"tick", qint64(tick)},
                          {"figures", figureStates()},
                          {"requests", answeredRequests(false)},
                          {"trees", nodesEntered()}});
}

void GameTrace::gameEnded(const GameResult &result)
{
    // What the trees did as the game unwound belongs to no tick.
    nodesEntered();
    // By now the game counter counts this game as ended.
    if (!requests.isEmpty() && tracing(result.game))
        writeLine(QJsonObject{{"game", result.game}, {"tick", qint64(tick)}, {"requests", answeredRequests(true)}});
    requests.clear();
    unnamed.clear();
    // The next tickEnded() makes this 1, so each game's ticks are numbered from 1.
    tick = 0;
}

void GameTrace::writeLine(const QJsonObject &line)
{
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    // Only the first failure sets the error text; later lines are still tried, but ok() stays
    // false.
    if (file.write(bytes) != bytes.size() && !failed) {
        failed = true;
        error = QStringLiteral("could not write %1: %2").arg(file.fileName(), file.errorString());
    }
}
