// Test doubles for both suites.
//
// recordingNode succeeds or fails as told (from any thread), counts its
// runs, can run a hook in the running thread, and writes every
// child hook and childrenAdded() call into one shared log, so that a test can
// assert the order in which a tree was put together. It is registered with
// the factory, so documents can name it as "recordingNode".
//
// noDefaultConstructorNode is registered too but offers the meta-object no
// invokable default constructor, so the factory cannot make one.
#ifndef RECORDINGNODE_H
#define RECORDINGNODE_H

#include <QStringList>
#include <atomic>
#include <functional>

#include "btnodetype.h"

class btNode;

class recordingNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE recordingNode();
    explicit recordingNode(bool result);
    ~recordingNode() override;

    bool run(btCharacter *self) override;
    void appendingChild(int index) override;
    void removingChild(int index) override;
    void childrenAdded() override;

    // What run() returns; it runs no children.
    std::atomic<bool> result{true};
    std::atomic<int> runs{0};
    // Called in the running thread at the start of every run, before the
    // result is returned.
    std::function<void(btCharacter *)> onRun;

    // Entries such as "main appending 1 roam", "main removing 1 roam" and
    // "roam childrenAdded", named after the nodes.
    static QStringList log;
    // recordingNode instances in existence, prototypes included.
    static std::atomic<int> alive;
    // The recordingNode type of node, or null.
    static recordingNode *of(btNode *node);
};

class noDefaultConstructorNode : public btNodeType
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit noDefaultConstructorNode(int value);
};

// Builds a node with a new recordingNode under parent (if any).
btNode *makeRecordingNode(const QString &name, btNode *parent = nullptr, bool result = true);

#endif
