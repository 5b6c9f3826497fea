// Test helpers for the maze world.
//
// MazeDirectory makes a temporary working directory the current one while
// it lives, optionally holding a "test.osbt.xml"; MazeScene builds a Game
// in one, WalledScene one whose cells are all walls. mazeDocument() writes a behaviour-tree document that declares the
// movement node types, the loop and the composites, with the given trees.
#ifndef MAZESCENE_H
#define MAZESCENE_H

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>

class Agent;
class Game;
class Guard;
class Player;

class MazeDirectory
{
public:
    // No document: the directory holds no "test.osbt.xml".
    explicit MazeDirectory(const QByteArray &document = QByteArray());
    ~MazeDirectory();
    MazeDirectory(const MazeDirectory &) = delete;
    MazeDirectory &operator=(const MazeDirectory &) = delete;

    QString filePath(const QString &name) const;
    QByteArray read(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

class MazeScene
{
public:
    explicit MazeScene(const QByteArray &document = QByteArray());
    ~MazeScene();
    MazeScene(const MazeScene &) = delete;
    MazeScene &operator=(const MazeScene &) = delete;

    // Figures without controllers, added to the scene.
    Player *addPlayer(QPoint cell);
    Guard *addGuard(QPoint cell);

    MazeDirectory directory;
    Game *game = nullptr;
};

// A scene without a document whose every cell is a wall, for node tests that
// open exactly the cells they need.
class WalledScene : public MazeScene
{
public:
    WalledScene();
    // Clears every cell's goal flag.
    void clearGoals();
};

// Figures a test adds to a scene that outlives it (one scene for a whole
// test case): deleted when the holder goes, so that a check that fails
// half-way leaves no figure behind for the next test. Declare it before the
// controllers and tree runs that use the figures.
class HeldFigures
{
public:
    HeldFigures() = default;
    ~HeldFigures();
    HeldFigures(const HeldFigures &) = delete;
    HeldFigures &operator=(const HeldFigures &) = delete;

    template <class Figure>
    Figure *operator()(Figure *figure)
    {
        m_figures.append(figure);
        return figure;
    }

private:
    QList<Agent *> m_figures;
};

// Tree bodies by uid; each body is the XML of the tree's top-level nodes.
// The document declares the loop (with "repeat"), the composites, the
// movement and pursuit actions, isCollided, keepChecking, the parallel node
// and the probabilistic selector.
QByteArray mazeDocument(const QMap<int, QString> &trees);

// A tree body that wanders for the whole game, trying the moves in order.
QString wanderBody(const QStringList &moves);
// The wanderers the repository's document gives the player and the guards.
QByteArray wanderingDocument();

#endif
