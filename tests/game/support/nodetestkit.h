// Test helpers for the game's node types.
//
// ChaseLines captures the game's debug lines (category "chase") from every
// thread while it lives, and passes each message on to the handler installed
// before it. TreeRun runs a piece of a tree in a thread of its own while the
// test's thread goes on delivering events, as a runner thread runs beside
// the figures in the GUI thread. recordingNode (tests/support) succeeds or
// fails as told and counts its runs.
#ifndef NODETESTKIT_H
#define NODETESTKIT_H

#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "btnodetype.h"
#include "debuglines.h"
#include "recordingnode.h"

class QThread;
class btNode;

// The game's debug lines.
class ChaseLines : public DebugLines
{
public:
    explicit ChaseLines(PassOn passOn = PassOn::Yes, const QStringList &keep = {})
        : DebugLines("chase", passOn, keep)
    {
    }
};

class TreeRun
{
public:
    // stop, when given, is called by the destructor if the body is still
    // running (a test that failed half-way), so that the thread can end.
    explicit TreeRun(std::function<bool()> body, std::function<void()> stop = {});
    // Waits (delivering events) until the body has returned, at most
    // abandonLimitMs after calling stop. A body that has still not
    // returned (a thread stuck for good: the regression the test was
    // written for) is left running with a warning instead of hanging the
    // test; it can no longer touch this object.
    ~TreeRun();
    TreeRun(const TreeRun &) = delete;
    TreeRun &operator=(const TreeRun &) = delete;

    bool done() const;
    bool result() const;
    // Delivers events until the body has returned or timeoutMs passed;
    // whether it returned.
    bool finish(int timeoutMs = 10000);
    // Delivers events for about ms milliseconds.
    static void deliverEvents(int ms);

    static constexpr int abandonLimitMs = 15000;

private:
    struct State
    {
        std::atomic<bool> done{false};
        std::atomic<bool> result{false};
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::function<void()> m_stop;
    QThread *m_thread = nullptr;
};

#endif
