#include "treefiber.h"

#include <boost/context/protected_fixedsize_stack.hpp>
#include <vector>

#include "btnode.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define TREEFIBER_ASAN 1
#endif
#if defined(BOUGH_TSAN)
#include <sanitizer/tsan_interface.h>
#define TREEFIBER_TSAN 1
#endif

namespace {

thread_local TreeFiber *running = nullptr;

// Stacks given back by ended fibers, for the next ones of this thread.
class StackPool
{
public:
    ~StackPool()
    {
        for (boost::context::stack_context &stack : spare)
            maker.deallocate(stack);
    }

    boost::context::stack_context take()
    {
        if (spare.empty())
            return maker.allocate();
        boost::context::stack_context stack = spare.back();
        spare.pop_back();
#ifdef TREEFIBER_ASAN
        // Frames of the last fiber may have left their redzones marked.
        ASAN_UNPOISON_MEMORY_REGION(static_cast<char *>(stack.sp) - stack.size, stack.size);
#endif
        return stack;
    }

    void giveBack(boost::context::stack_context &stack)
    {
        if (spare.size() < keptStacks)
            spare.push_back(stack);
        else
            maker.deallocate(stack);
    }

private:
    // Enough for the bound on tree threads and every runner.
    static constexpr std::size_t keptStacks = 300;
    boost::context::protected_fixedsize_stack maker{TreeFiber::stackBytes};
    std::vector<boost::context::stack_context> spare;
};

StackPool &pool()
{
    thread_local StackPool stacks;
    return stacks;
}

} // namespace

boost::context::stack_context TreeFiber::StackSource::allocate()
{
    boost::context::stack_context stack = pool().take();
    fiber->stackBottom = static_cast<char *>(stack.sp) - stack.size;
    fiber->stackSize = stack.size;
    return stack;
}

void TreeFiber::StackSource::deallocate(boost::context::stack_context &stack) noexcept
{
    pool().giveBack(stack);
}

// Making the fiber runs a first step on its stack: the thread sanitizer
// sees it on the fiber's own call stack.
TreeFiber::TreeFiber(std::function<void()> body)
    : body(std::move(body))
{
#ifdef TREEFIBER_TSAN
    tsanFiber = __tsan_create_fiber(0);
    void *creator = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(tsanFiber, 0);
#endif
    context = boost::context::fiber(std::allocator_arg, StackSource{this},
                                    [this](boost::context::fiber &&from) { return entered(std::move(from)); });
#ifdef TREEFIBER_TSAN
    __tsan_switch_to_fiber(creator, 0);
#endif
}

TreeFiber::~TreeFiber()
{
#ifdef TREEFIBER_TSAN
    if (tsanFiber)
        __tsan_destroy_fiber(tsanFiber);
#endif
}

TreeFiber *TreeFiber::current()
{
    return running;
}

bool TreeFiber::hasEnded() const
{
    return ended;
}

void TreeFiber::resume()
{
    TreeFiber *outer = running;
    running = this;
    ThreadRandom::State *outerRandom = ThreadRandom::use(&random);
    const int outerDepth = btNode::exchangeRunDepth(runDepth);
#ifdef TREEFIBER_ASAN
    void *fakeStack = nullptr;
    __sanitizer_start_switch_fiber(&fakeStack, stackBottom, stackSize);
#endif
#ifdef TREEFIBER_TSAN
    tsanCaller = __tsan_get_current_fiber();
#endif
    context = switchTo(std::move(context), tsanFiber, tsanCaller);
#ifdef TREEFIBER_ASAN
    __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
#endif
    runDepth = btNode::exchangeRunDepth(outerDepth);
    ThreadRandom::use(outerRandom);
    running = outer;
}

void TreeFiber::suspend()
{
#ifdef TREEFIBER_ASAN
    void *fakeStack = nullptr;
    __sanitizer_start_switch_fiber(&fakeStack, callerBottom, callerSize);
#endif
    caller = switchTo(std::move(caller), tsanCaller, tsanFiber);
#ifdef TREEFIBER_ASAN
    __sanitizer_finish_switch_fiber(fakeStack, &callerBottom, &callerSize);
#endif
}

boost::context::fiber TreeFiber::entered(boost::context::fiber &&from)
{
    caller = std::move(from);
#ifdef TREEFIBER_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &callerBottom, &callerSize);
#endif
    body();
    ended = true;
    // The last switch: the address sanitizer may drop this stack's fake
    // frames; the thread sanitizer is told by switchTo() on the other side.
#ifdef TREEFIBER_ASAN
    __sanitizer_start_switch_fiber(nullptr, callerBottom, callerSize);
#endif
    return std::move(caller);
}
