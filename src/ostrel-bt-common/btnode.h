// A place in a behaviour tree: a parent, ordered children, a name and a
// description, and exactly one node type that it owns. Running a node hands
// the run to its type while the character still thinks, and counts the run
// and its result.
#ifndef BTNODE_H
#define BTNODE_H

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <atomic>

#include "btglobal.h"
#include "btnodestatistics.h"

class btNodeType;
class btCharacter;
class btBrain;

class BOUGH_EXPORT btNode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName)
    Q_PROPERTY(QString description READ description WRITE setDescription)

public:
    btNode(btNodeType *type = nullptr, btNode *parent = nullptr);
    // Deletes the children in list order, then the node type.
    ~btNode() override;

    virtual void appendChild(btNode *child);
    virtual void insertChild(int pos, btNode *child);
    virtual void removeChild(int row);
    virtual void removeChild(btNode *child);
    virtual void doneParsingChildren();
    virtual btNode *child(int row);
    virtual QList<btNode *> children();
    virtual int childCount() const;
    virtual btNode *parentNode();
    virtual void setParentNode(btNode *node);
    virtual int columnCount() const;
    virtual int row() const;
    virtual void setName(QString name);
    virtual QString name() const;
    virtual void setDescription(QString description);
    virtual QString description() const;
    // Deletes the present type; type must not be null.
    virtual void setType(btNodeType *type);
    virtual btNodeType *type() const;

    // Runs the node for self: fails at once when self has stopped
    // thinking, or when this thread already runs maximumRunDepth nodes
    // inside one another (trees referencing trees can chain without end).
    bool runBehavior(btCharacter *self);
    static constexpr int maximumRunDepth = 4000;
    // Sets the calling thread's count of open runs and returns the count
    // before: trees that run as fibers of one thread each keep their own.
    static int exchangeRunDepth(int depth);

    // The node's runs since it was made or last reset; readable from any
    // thread while the tree runs, without a lock. Each run is counted by
    // the thread that runs it with plain atomic loads and stores, which
    // cost next to nothing: should two threads run the same node at the
    // same moment (a shared tree run by two characters), a count can be
    // lost. A run refused because the character stopped thinking or the
    // run nests too deep is not counted.
    btNodeStatistics statistics() const;
    void resetStatistics();

private:
    bool run(btCharacter *self);

    // A brain detaches shared trees from the nodes that reference them
    // before it deletes its roots, so that each tree is deleted once.
    friend class btBrain;

    btNodeType *m_type = nullptr;
    // Next to m_type, which every run reads, so that counting touches no
    // further cache line. A run is on the path while runs exceeds
    // successes + failures. Each result is stored with release after the
    // run's count, and read with acquire before it, so a reader never sees
    // more ended runs than runs.
    std::atomic<quint64> m_runs{0};
    std::atomic<quint64> m_successes{0};
    std::atomic<quint64> m_failures{0};
    std::atomic<quint8> m_lastResult{btNodeStatistics::NoResult};
    btNode *m_parent = nullptr;
    QList<btNode *> m_children;
    QString m_name;
    QString m_description;
    QList<QVariant> nodeData;

};

#endif
