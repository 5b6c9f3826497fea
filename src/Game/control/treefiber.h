// A tree thread of a deterministic run as a stackful fiber of the thread
// that runs the game: resume() runs it on its own stack until it suspends
// itself (a wait) or its body returns, and only then does resume() return.
// Each fiber draws from its own random sequence (ThreadRandom) and counts its
// own open node runs (btNode::exchangeRunDepth()); they are swapped in and
// out at every switch. The sanitizers are told of every switch.
//
// The stack is stackBytes, with a guard page below it, taken from a pool of
// the thread's so that a game's many short-lived workers cost no mapping
// each. btNode::maximumRunDepth refuses a run nested too deep well before
// the stack ends; the guard page is the last resort.
#ifndef TREEFIBER_H
#define TREEFIBER_H

#include <boost/context/fiber.hpp>
#include <cstddef>
#include <QtGlobal>
#include <functional>

#include "threadrandom.h"

class TreeFiber
{
public:
    // A run nested btNode::maximumRunDepth levels deep takes under 1 MiB;
    // the sanitizers' redzones make every frame larger.
#if defined(__SANITIZE_ADDRESS__) || defined(BOUGH_TSAN)
    static constexpr std::size_t stackBytes = 8 * 1024 * 1024;
#else
    static constexpr std::size_t stackBytes = 2 * 1024 * 1024;
#endif

    explicit TreeFiber(std::function<void()> body);
    // Only once it has ended: destroying a suspended fiber would unwind its
    // stack from outside.
    ~TreeFiber();
    TreeFiber(const TreeFiber &) = delete;
    TreeFiber &operator=(const TreeFiber &) = delete;

    // From outside any fiber: runs the fiber until it suspends or ends.
    void resume();
    // From inside this fiber: back to the resume() that runs it.
    void suspend();
    bool hasEnded() const;

    // The fiber running now; null outside every fiber.
    static TreeFiber *current();

    // Where the pool's stacks come from; records the stack of its fiber.
    struct StackSource
    {
        TreeFiber *fiber;
        boost::context::stack_context allocate();
        void deallocate(boost::context::stack_context &stack) noexcept;
    };

private:
    boost::context::fiber entered(boost::context::fiber &&caller);
    // Resumes to and tells ThreadSanitizer of the switch (the fibers are
    // its fibers toTsan and selfTsan; null elsewhere).
    static boost::context::fiber switchTo(boost::context::fiber &&to, void *toTsan, void *selfTsan);

    std::function<void()> body;
    // resume() switches to it; inside the fiber, suspend() to caller.
    boost::context::fiber context;
    boost::context::fiber caller;
    ThreadRandom::State random;
    int runDepth = 0;
    bool ended = false;
    // For the sanitizers: the fiber's stack and the stack that resumed it.
    void *stackBottom = nullptr;
    std::size_t stackSize = 0;
    const void *callerBottom = nullptr;
    std::size_t callerSize = 0;
    void *tsanFiber = nullptr;
    void *tsanCaller = nullptr;
};

#endif
