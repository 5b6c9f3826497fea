// The switch itself, built without ThreadSanitizer's instrumentation (see
// CMakeLists.txt): the sanitizer keeps a call stack per fiber, and a call
// that it saw begin on one fiber and end on another would leave both out
// of step with the real stacks.
#include "treefiber.h"

#if defined(BOUGH_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

boost::context::fiber TreeFiber::switchTo(boost::context::fiber &&to, void *toTsan, void *selfTsan)
{
#if defined(BOUGH_TSAN)
    __tsan_switch_to_fiber(toTsan, 0);
#else
    Q_UNUSED(toTsan);
    Q_UNUSED(selfTsan);
#endif
    boost::context::fiber back = std::move(to).resume();
#if defined(BOUGH_TSAN)
    // A fiber that has ended comes back here without saying so.
    if (__tsan_get_current_fiber() != selfTsan)
        __tsan_switch_to_fiber(selfTsan, 0);
#endif
    return back;
}
