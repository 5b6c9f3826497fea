/*
 * Builds maze worlds in temporary directories and the behaviour-tree XML they can be given. A
 * MazeScene enters its directory first, creates the Game there, and deletes the Game before the
 * old directory comes back. wanderBody() writes one tree's nodes and mazeDocument() wraps such
 * bodies by uid into the bytes a scene takes. The current directory belongs to the whole process,
 * so nested scenes must end in reverse order.
 */
#include "mazescene.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include "game.h"
#include "gameitem.h"
#include "guard.h"
#include "player.h"

MazeDirectory::MazeDirectory(const QByteArray &document)
    : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
    if (!document.isNull()) {
        QFile file(filePath(QStringLiteral("test.osbt.xml")));
        if (file.open(QIODevice::WriteOnly))
            file.write(document);
    }
}

MazeDirectory::~MazeDirectory()
{
    // m_dir is destroyed after this body, so the directory is no longer the current one when it is
    // removed.
    QDir::setCurrent(m_previous);
}

QString MazeDirectory::filePath(const QString &name) const
{
    return m_dir.filePath(name);
}

QByteArray MazeDirectory::read(const QString &name) const
{
    QFile file(filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

MazeScene::MazeScene(const QByteArray &document)
    : directory(document)
{
    // The directory member is already set up here, so relative paths used while the Game is built
    // resolve inside it.
    game = new Game(nullptr);
}

MazeScene::~MazeScene()
{
    delete game;
}

Player *MazeScene::addPlayer(QPoint cell)
{
    return new Player(game, cell);
}

Guard *MazeScene::addGuard(QPoint cell)
{
    return new Guard(game, cell);
}

WalledScene::WalledScene()
{
    // The base constructor has created game by now; the loops cover its 15 by 15 cells.
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y)
            game->board[x][y]->setBlocks(true);
}

void WalledScene::clearGoals()
{
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y)
            game->board[x][y]->setGoal(false);
}

QByteArray mazeDocument(const QMap<int, QString> &trees)
{
    QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<data name=\"maze test\">\n"
        " <nodetypes>\n"
        "  <nodetype classname=\"btLoopNode\" name=\"loop\" category=\"decorator\">\n"
        "   <property name=\"repeat\" datatype=\"int\"/>\n"
        "  </nodetype>\n"
        "  <nodetype classname=\"[selector]\" name=\"selector\" category=\"composite\"/>\n"
        "  <nodetype classname=\"[sequence]\" name=\"sequence\" category=\"composite\"/>\n");
    const QStringList actions = {"goUpNode", "goDownNode", "goLeftNode", "goRightNode", "relativeForward",
                                 "relativeBack", "relativeLeft", "relativeRight", "stopMove",
                                 "moveCloserUpDown", "moveCloserLeftRight"};
    // One arg() call fills both %1, so classname and name are the same.
    for (const QString &action : actions)
        text += QStringLiteral("  <nodetype classname=\"%1\" name=\"%1\" category=\"action\"/>\n").arg(action);
    const QStringList others = {"isCollided", "keepChecking", "btParallelNode", "btProbSelectorNode"};
    for (const QString &other : others)
        text += QStringLiteral("  <nodetype classname=\"%1\" name=\"%1\" category=\"composite\"/>\n").arg(other);
    text += QStringLiteral(" </nodetypes>\n <behaviortrees>\n");
    // QMap iterates by ascending key: uids given as 10, 7, 9 are written as 7, 9, 10. Bodies are
    // appended unescaped, so they must be well-formed XML; a % in one is left alone.
    for (auto tree = trees.cbegin(); tree != trees.cend(); ++tree) {
        text += QStringLiteral("  <behaviortree uid=\"%1\" name=\"tree %1\">\n").arg(tree.key());
        text += tree.value();
        text += QStringLiteral("  </behaviortree>\n");
    }
    text += QStringLiteral(" </behaviortrees>\n</data>\n");
    return text.toUtf8();
}

QString wanderBody(const QStringList &moves)
{
    QString body = QStringLiteral(
        "   <node nodetype=\"[selector]\" name=\"next move\">\n"
        "    <decorator nodetype=\"btLoopNode\" name=\"whole game\">\n"
        "     <property name=\"repeat\" value=\"-1\"/>\n"
        "    </decorator>\n");
    // The children keep the order of moves, and an empty list leaves a selector without children.
    for (const QString &move : moves)
        body += QStringLiteral("    <node nodetype=\"%1\"/>\n").arg(move);
    body += QStringLiteral("   </node>\n");
    return body;
}

QByteArray wanderingDocument()
{
    // The player tries left first and the guards right; both try the relative moves before the
    // absolute ones.
    const QString player = wanderBody({"relativeLeft", "relativeForward", "relativeRight", "relativeBack",
                                       "goLeftNode", "goUpNode", "goRightNode", "goDownNode"});
    const QString guard = wanderBody({"relativeRight", "relativeForward", "relativeLeft", "relativeBack",
                                      "goDownNode", "goRightNode", "goUpNode", "goLeftNode"});
    return mazeDocument({{10, player}, {7, guard}, {9, guard}});
}

HeldFigures::~HeldFigures()
{
    // Deleting needs the complete Agent type, which the header only forward declares.
    qDeleteAll(m_figures);
}
